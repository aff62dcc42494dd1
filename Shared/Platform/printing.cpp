#include "Platform/Printing.h"
#include "Platform/Application.h"
#include "Platform/OwnLibrary.h"
#include "pdf_printer.h"
#include "print_support.h"
#include "Platform/UserFolder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace detail {

const PrintSupport* print_support() {
  static const PrintSupport* const table =
      own_library_table<PrintSupport>("libKeruPrinting.so", KERU_PRINT_SUPPORT_ENTRY, "Printing is unavailable");
  return table;
}

}  // namespace detail

namespace {

std::string& chosen_print_folder() {
  static std::string folder;
  return folder;
}

}  // namespace

void set_print_folder(const std::string& folder) { chosen_print_folder() = folder; }

std::string print_folder() {
  if (!chosen_print_folder().empty()) return chosen_print_folder();
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  // Qt reads the home folder's name as text, where a byte that is no UTF-8 becomes another
  // character and the name another folder: the part of the home folder is taken byte for
  // byte from the environment.
  const QString home = QDir::homePath();
  const char* home_bytes = std::getenv("HOME");
  if (home_bytes && *home_bytes && documents.startsWith(home) &&
      (documents.size() == home.size() || documents[home.size()] == '/'))
    return std::string(home_bytes) + QFile::encodeName(documents.mid(home.size())).toStdString() + "/keru-prints";
  return QFile::encodeName(documents + "/keru-prints").toStdString();
}

std::string new_print_file(std::string& problem) {
  const std::string folder = print_folder();
  if (!writable_user_folder(folder, "print folder", problem)) return {};
  // Made here, exclusively and without following a link, so that the printer writes into
  // a file that is the job's own.
  for (int n = 1; n < 100000; ++n) {
    const std::string file = folder + "/print-" + std::to_string(n) + ".pdf";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return file;
    }
    if (errno != EEXIST) {
      problem = "The print file " + file + " cannot be made: " + std::strerror(errno) + ".";
      return {};
    }
  }
  problem = "The print folder " + folder + " holds too many prints.";
  return {};
}

PrintJob::PrintJob(const PrintSetup& setup, const std::string& document_name) {
  PrintSetup s = setup;
  const detail::PrintSupport* support = detail::print_support();
  // With nothing to print on, the job becomes a PDF file that the user can print later.
  const bool without_printer =
      s.output_file.empty() && !is_headless() && support && s.printer.empty() && !support->has_printer();
  into_new_file_ = s.output_file.empty() && (is_headless() || without_printer);
  if (into_new_file_) s.output_file = new_print_file(problem_);
  if (!s.output_file.empty()) {
    auto pdf = detail::make_pdf_printer(s, document_name);
    pdf_ = pdf.get();
    printer_ = std::move(pdf);
  } else if (support && !into_new_file_) {
    printer_ = support->make_printer(s, document_name);
  }
  painter_ = std::make_unique<QPainter>();
  started_ = printer_ && printer_->is_valid() && painter_->begin(printer_->device());
  dc_ = std::make_unique<DeviceContext>(started_ ? printer_->device() : nullptr);
  if (started_) dc_->set_painter(painter_.get());
  // A file made for a job that could not start is no print.
  if (!started_ && into_new_file_ && !s.output_file.empty()) QFile::remove(QString::fromStdString(s.output_file));
}

PrintJob::~PrintJob() {
  if (started_ && !ended_ && !aborted_) end();
}

void PrintJob::use_screen_units(int screen_dots_per_inch) {
  if (!started_ || screen_dots_per_inch <= 0) return;
  scale_ = static_cast<double>(printer_->resolution()) / screen_dots_per_inch;
  painter_->resetTransform();
  painter_->scale(scale_, scale_);
}

Rect PrintJob::page_rect() const {
  if (!printer_) return Rect{};
  const QRect r = printer_->paint_rect();
  return Rect{0, 0, static_cast<int>(r.width() / scale_), static_cast<int>(r.height() / scale_)};
}

int PrintJob::dots_per_inch() const { return printer_ ? printer_->resolution() : 0; }

std::string PrintJob::output_file() const { return printer_ ? printer_->output_file() : std::string(); }

bool PrintJob::check_abort() {
  if (!aborted_ && started_ && !ended_ && abort_check_ && abort_check_()) abort();
  return aborted_;
}

bool PrintJob::new_page() {
  if (!started_ || ended_ || check_abort()) return false;
  return printer_->new_page();
}

// The context keeps the ended painter, so that drawing after the end goes nowhere
// instead of starting a new document over the finished one.
bool PrintJob::end() {
  if (!started_ || ended_ || aborted_) return false;
  ended_ = true;
  if (!painter_->end()) return false;
  if (!pdf_ || pdf_->save()) return true;
  error_ = errno;
  // A print file made for this job and never filled is no print.
  if (into_new_file_) QFile::remove(QString::fromStdString(pdf_->output_file()));
  return false;
}

void PrintJob::abort() {
  if (!started_ || ended_ || aborted_) return;
  aborted_ = true;
  printer_->abort();
  painter_->end();
  // A PDF that was aborted is not a document: the file made for it must not be left behind,
  // and a file it was to replace stays as it was.
  if (into_new_file_) QFile::remove(QString::fromStdString(printer_->output_file()));
}

}  // namespace platform

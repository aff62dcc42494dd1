#include "Platform/Printing.h"
#include "Platform/Application.h"
#include "Platform/OwnLibrary.h"
#include "print_support.h"

#include <QFile>
#include <QPainter>

#include <filesystem>

namespace platform {

namespace detail {

const PrintSupport* print_support() {
  static const PrintSupport* const table =
      own_library_table<PrintSupport>("libKeruPrinting.so", KERU_PRINT_SUPPORT_ENTRY, "Printing is unavailable");
  return table;
}

}  // namespace detail

namespace {

std::string& headless_file() {
  static std::string file;
  return file;
}

}  // namespace

void set_headless_print_file(const std::string& path) { headless_file() = path; }

std::string headless_print_file() {
  if (!headless_file().empty()) return headless_file();
  return (std::filesystem::temp_directory_path() / "keru-print.pdf").string();
}

PrintJob::PrintJob(const PrintSetup& setup, const std::string& document_name) {
  PrintSetup s = setup;
  const detail::PrintSupport* support = detail::print_support();
  // With nothing to print on, the job becomes a PDF file that the user can print later.
  without_printer_ = s.output_file.empty() && !is_headless() && support && s.printer.empty() && !support->has_printer();
  if (s.output_file.empty() && (is_headless() || without_printer_)) s.output_file = headless_print_file();
  if (support) printer_ = support->make_printer(s, document_name);
  painter_ = std::make_unique<QPainter>();
  started_ = printer_ && printer_->is_valid() && painter_->begin(printer_->device());
  dc_ = std::make_unique<DeviceContext>(started_ ? printer_->device() : nullptr);
  if (started_) dc_->set_painter(painter_.get());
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
  return painter_->end();
}

void PrintJob::abort() {
  if (!started_ || ended_ || aborted_) return;
  aborted_ = true;
  printer_->abort();
  painter_->end();
  // A PDF that was aborted is not a document: it must not be left behind.
  if (printer_->prints_pdf()) QFile::remove(QString::fromStdString(printer_->output_file()));
}

}  // namespace platform

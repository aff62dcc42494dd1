#include "Platform/Printing.h"
#include "Platform/Application.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <filesystem>

namespace platform {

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

PrintJob::PrintJob(const PrintSetup& setup, const std::string& document_name)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  std::string file = setup.output_file;
  if (file.empty() && is_headless()) file = headless_print_file();
  if (!file.empty()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(file));
  } else if (!setup.printer.empty()) {
    printer_->setPrinterName(QString::fromStdString(setup.printer));
  }
  printer_->setDocName(QString::fromStdString(document_name));
  printer_->setCreator(QString::fromStdString(document_name));
  printer_->setPageOrientation(setup.orientation == Orientation::landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
  printer_->setCopyCount(std::max(setup.copies, 1));
  const Rect& m = setup.margins;
  printer_->setPageMargins(QMarginsF(m.left / 100.0, m.top / 100.0, m.right / 100.0, m.bottom / 100.0),
                           QPageLayout::Millimeter);
  painter_ = std::make_unique<QPainter>();
  started_ = printer_->isValid() && painter_->begin(printer_.get());
  dc_ = std::make_unique<DeviceContext>(started_ ? printer_.get() : nullptr);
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
  const QRect r = printer_->pageLayout().paintRectPixels(printer_->resolution());
  return Rect{0, 0, static_cast<int>(r.width() / scale_), static_cast<int>(r.height() / scale_)};
}

int PrintJob::dots_per_inch() const { return printer_->resolution(); }

std::string PrintJob::output_file() const { return printer_->outputFileName().toStdString(); }

bool PrintJob::check_abort() {
  if (!aborted_ && started_ && !ended_ && abort_check_ && abort_check_()) abort();
  return aborted_;
}

bool PrintJob::new_page() {
  if (!started_ || ended_ || check_abort()) return false;
  return printer_->newPage();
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
  if (printer_->outputFormat() == QPrinter::PdfFormat) QFile::remove(printer_->outputFileName());
}

}  // namespace platform

#include "print_support.h"

#include "page_layout.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace platform::detail {

namespace {

void to_printer(const PrintSetup& s, QPrinter& p) {
  if (!s.output_file.empty()) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(s.output_file));
  } else if (!s.printer.empty()) {
    p.setPrinterName(QString::fromStdString(s.printer));
  }
  // The printer keeps the paper it was set up with.
  const QPageLayout layout = page_layout(s, p.pageLayout().pageSize());
  p.setPageOrientation(layout.orientation());
  p.setCopyCount(s.copies);
  p.setPageMargins(layout.margins(), layout.units());
}

PrintSetup from_printer(PrintSetup s, const QPrinter& p) {
  s.printer = p.outputFormat() == QPrinter::PdfFormat ? std::string() : p.printerName().toStdString();
  s.output_file = p.outputFileName().toStdString();
  s.orientation =
      p.pageLayout().orientation() == QPageLayout::Landscape ? Orientation::landscape : Orientation::portrait;
  s.copies = p.copyCount();
  s.selection_only = p.printRange() == QPrinter::Selection;
  const QMarginsF m = p.pageLayout().margins(QPageLayout::Millimeter);
  s.margins = {static_cast<int>(m.left() * 100 + 0.5), static_cast<int>(m.top() * 100 + 0.5),
               static_cast<int>(m.right() * 100 + 0.5), static_cast<int>(m.bottom() * 100 + 0.5)};
  return s;
}

class QtPrinter : public Printer {
 public:
  QtPrinter(const PrintSetup& setup, const std::string& document_name) : printer_(QPrinter::HighResolution) {
    PrintSetup s = setup;
    s.copies = std::max(s.copies, 1);
    to_printer(s, printer_);
    printer_.setDocName(QString::fromStdString(document_name));
    printer_.setCreator(QString::fromStdString(document_name));
  }
  QPaintDevice* device() override { return &printer_; }
  bool is_valid() const override { return printer_.isValid(); }
  int resolution() const override { return printer_.resolution(); }
  QRect paint_rect() const override { return printer_.pageLayout().paintRectPixels(printer_.resolution()); }
  std::string output_file() const override { return printer_.outputFileName().toStdString(); }
  bool prints_pdf() const override { return printer_.outputFormat() == QPrinter::PdfFormat; }
  bool new_page() override { return printer_.newPage(); }
  void abort() override { printer_.abort(); }

 private:
  QPrinter printer_;
};

std::unique_ptr<Printer> make_printer(const PrintSetup& setup, const std::string& document_name) {
  return std::make_unique<QtPrinter>(setup, document_name);
}

std::optional<PrintSetup> print_dialog(QWidget* owner, const PrintSetup& setup, const DialogDecoration& decorate) {
  QPrinter printer;
  to_printer(setup, printer);
  QPrintDialog dialog(&printer, owner);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, setup.selection_allowed);
  if (setup.selection_only && setup.selection_allowed) dialog.setPrintRange(QAbstractPrintDialog::Selection);
  decorate(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return from_printer(setup, printer);
}

std::optional<PrintSetup> page_setup_dialog(QWidget* owner, const PrintSetup& setup, const DialogDecoration& decorate) {
  QPrinter printer;
  to_printer(setup, printer);
  QPageSetupDialog dialog(&printer, owner);
  decorate(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return from_printer(setup, printer);
}

bool has_printer() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

constexpr PrintSupport table{make_printer, has_printer, print_dialog, page_setup_dialog};

}  // namespace

}  // namespace platform::detail

extern "C" __attribute__((visibility("default"))) const platform::detail::PrintSupport* keru_print_support() {
  return &platform::detail::table;
}

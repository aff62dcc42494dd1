#include "pdf_printer.h"

#include "Platform/SaveFile.h"
#include "page_layout.h"

#include <QBuffer>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>

namespace platform::detail {

namespace {

// The paper a printer set up for this system would take.
QPageSize local_paper() {
  return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                      : QPageSize::A4);
}

class MemoryPdfPrinter : public PdfPrinter {
 public:
  MemoryPdfPrinter(const PrintSetup& setup, const std::string& document_name)
      : file_(setup.output_file), writer_(&buffer_) {
    buffer_.open(QIODevice::WriteOnly);
    writer_.setPageLayout(page_layout(setup, local_paper()));
    writer_.setTitle(QString::fromStdString(document_name));
    writer_.setCreator(QString::fromStdString(document_name));
  }
  QPaintDevice* device() override { return &writer_; }
  bool is_valid() const override { return buffer_.isOpen(); }
  int resolution() const override { return writer_.resolution(); }
  QRect paint_rect() const override { return writer_.pageLayout().paintRectPixels(writer_.resolution()); }
  std::string output_file() const override { return file_; }
  bool prints_pdf() const override { return true; }
  bool new_page() override { return writer_.newPage(); }
  void abort() override { buffer_.buffer().clear(); }
  bool save() override {
    const QByteArray& bytes = buffer_.data();
    return save_file(file_, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }

 private:
  std::string file_;
  QBuffer buffer_;
  QPdfWriter writer_;
};

}  // namespace

std::unique_ptr<PdfPrinter> make_pdf_printer(const PrintSetup& setup, const std::string& document_name) {
  return std::make_unique<MemoryPdfPrinter>(setup, document_name);
}

}  // namespace platform::detail

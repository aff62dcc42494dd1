// A print job that goes into a PDF file: the pages are made in memory and saved whole at the
// end, as every other file the program writes is, so that a print the disk cannot hold is a
// failure the user is told of and a file that was there before stays.
// Nothing outside Shared/Platform includes this.
#pragma once

#include "print_support.h"

#include <memory>
#include <string>

namespace platform::detail {

class PdfPrinter : public Printer {
 public:
  virtual ~PdfPrinter() = default;
  // Saves the finished document as the file; false with errno set when it could not be.
  virtual bool save() = 0;
};

std::unique_ptr<PdfPrinter> make_pdf_printer(const PrintSetup& setup, const std::string& document_name);

}  // namespace platform::detail

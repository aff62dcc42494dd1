// A print job: a device context over the printer, pages, and a check between pages that
// lets the user stop the job. Headless, or with an output file in the set-up, the pages
// go to a PDF file.
#pragma once

#include "Platform/CommonDialogs.h"
#include "Platform/DeviceContext.h"
#include "Platform/Geometry.h"

#include <functional>
#include <memory>
#include <string>

class QPainter;

namespace platform {

namespace detail {
class Printer;
class PdfPrinter;
}

// Jobs without an output file print, when headless or when the system knows no printer,
// into a new file "print-<n>.pdf" of the print folder, the lowest n not taken: each print
// keeps its own file. The folder is "keru-prints" in the user's documents folder unless
// set; it is made for the user alone, and one that another user could write to is
// refused. The file is created for the job alone and never through a symbolic link.
// PrintJob::output_file names it.
void set_print_folder(const std::string& folder);  // empty: the default again
std::string print_folder();
// The new file, made empty; on failure an empty name and the reason in problem.
std::string new_print_file(std::string& problem);

class PrintJob {
 public:
  // Starts the document; started() says whether it could be.
  PrintJob(const PrintSetup& setup, const std::string& document_name);
  ~PrintJob();  // ends a document that was neither ended nor aborted
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  bool started() const { return started_; }
  // Drawing in printer pixels, from the top left corner inside the margins.
  DeviceContext& dc() { return *dc_; }
  // From now on drawing is in pixels of a screen of this many dots per inch, scaled to
  // the printer's: what looks right on screen keeps its size on paper.
  void use_screen_units(int screen_dots_per_inch);
  Rect page_rect() const;           // the area inside the margins, in the units of drawing
  int dots_per_inch() const;        // the printer's
  std::string output_file() const;  // the PDF file, empty when printing on a printer
  // Headless, or on a display whose system knew no printer: the job went to a new print
  // file, which the user must be told of.
  bool into_new_file() const { return into_new_file_; }
  // Why the job could not start, when the reason is known.
  const std::string& problem() const { return problem_; }

  // Asked before every page and by check_abort; answering true stops the job.
  void set_abort_check(std::function<bool()> check) { abort_check_ = std::move(check); }
  bool check_abort();
  // Starts the next page (the first page needs none); false when the job was aborted.
  bool new_page();
  // Finishes the document; false when it was aborted, never started or, for a PDF file,
  // could not be written (write_error() then says why and a file that was there stays).
  bool end();
  int write_error() const { return error_; }
  // Throws the document away.
  void abort();
  bool aborted() const { return aborted_; }

 private:
  std::unique_ptr<detail::Printer> printer_;  // null when the print library is missing
  detail::PdfPrinter* pdf_ = nullptr;         // the printer when the job goes into a file
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<DeviceContext> dc_;
  std::function<bool()> abort_check_;
  double scale_ = 1.0;  // printer pixels per unit of drawing
  bool started_ = false;
  bool ended_ = false;
  bool aborted_ = false;
  bool into_new_file_ = false;
  int error_ = 0;
  std::string problem_;
};

}  // namespace platform

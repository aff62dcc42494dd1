// Qt's print support, kept in a library of its own (libKeruPrinting.so) that the platform
// layer opens when the program first prints or shows a print dialog: loading and relocating
// Qt's print library cost every start, printing or not.
// Nothing outside Shared/Platform includes this.
#pragma once

#include "Platform/CommonDialogs.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QPaintDevice;
class QWidget;

namespace platform::detail {

// A printer, or a PDF file when the set-up names an output file.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual QPaintDevice* device() = 0;
  virtual bool is_valid() const = 0;
  virtual int resolution() const = 0;
  virtual QRect paint_rect() const = 0;  // inside the margins, in printer pixels
  virtual std::string output_file() const = 0;
  virtual bool prints_pdf() const = 0;
  virtual bool new_page() = 0;
  virtual void abort() = 0;
};

// Decorate adds to a print dialog what the layer adds to every dialog of its own (a Help
// button).
using DialogDecoration = std::function<void(QDialog&)>;

struct PrintSupport {
  // A printer set up as the set-up says, at its high resolution, for the document of that
  // name.
  std::unique_ptr<Printer> (*make_printer)(const PrintSetup& setup, const std::string& document_name);
  // Whether the system knows a printer to print to.
  bool (*has_printer)();
  // The dialogs over owner; nothing when cancelled.
  std::optional<PrintSetup> (*print_dialog)(QWidget* owner, const PrintSetup& setup, const DialogDecoration& decorate);
  std::optional<PrintSetup> (*page_setup_dialog)(QWidget* owner, const PrintSetup& setup,
                                                 const DialogDecoration& decorate);
};

// The library's one exported function: const PrintSupport* keru_print_support().
#define KERU_PRINT_SUPPORT_ENTRY "keru_print_support"

// Null when the library is missing, which has then been reported once.
const PrintSupport* print_support();

}  // namespace platform::detail

#include "shell/printer_setup.h"

#include <optional>
#include <string>

#include "Platform/CommonDialogs.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

int printer_setup_command() {
  platform::PrintSetup& setup = argument_int(0) != 0 ? gfx_print_setup() : text_print_setup();
  const std::optional<platform::PrintSetup> chosen = ask_page_setup(setup);
  if (!chosen) return 0;
  // The choice of pages and of the selection belongs to each print, not to the printer.
  const bool selection_allowed = setup.selection_allowed;
  const bool selection_only = setup.selection_only;
  setup = *chosen;
  setup.selection_allowed = selection_allowed;
  setup.selection_only = selection_only;
  if (pref_bool(pref_debug_mode)) {
    const std::string device = !setup.output_file.empty() ? setup.output_file
                               : setup.printer.empty()    ? "default printer"
                                                          : setup.printer;
    print_formatted("Device name: '%s'\n", device.c_str());
  }
  return 0;
}

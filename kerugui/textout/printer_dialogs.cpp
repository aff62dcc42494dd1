#include "textout/printer_dialogs.h"

#include "ccl/ccl.h"
#include "textout/textout.h"

namespace {

constexpr int help_context_kind = 1;
constexpr int help_context_print = 510;
constexpr int help_context_page_setup = 511;

// A page the help folder lacks is reported; the dialog stays open all the same.
std::function<void()> help_of(int context) {
  return [context] {
    if (const int status = ccl_show_help_topic(help_context_kind, context); status != 0) msg_report_error(status);
  };
}

}  // namespace

std::optional<platform::PrintSetup> ask_print(const platform::PrintSetup& setup) {
  return platform::print_dialog(platform::no_window, setup, help_of(help_context_print));
}

std::optional<platform::PrintSetup> ask_page_setup(const platform::PrintSetup& setup) {
  return platform::page_setup_dialog(platform::no_window, setup, help_of(help_context_page_setup));
}

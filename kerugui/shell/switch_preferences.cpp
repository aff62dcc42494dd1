#include "shell/switch_preferences.h"

#include <cstdio>

#include "ccl/messages.h"
#include "lens/lens_services.h"
#include "shell/main_loop.h"
#include "shell/program_folders.h"
#include "shell/slot_windows.h"
#include "textout/textout.h"

std::string default_log_file_name;
int log_file_opened = 0;

namespace {

constexpr int kind_output_log = 2;
constexpr int kind_menu_bar = 6;
constexpr int kind_graphics_toolbar = 20;
constexpr int message_next_start = -154;

// Kind 2: the log follows the switch; the first opening of a run starts the file afresh,
// later ones append to it.
void manage_log_file(bool on) {
  const std::string wanted = make_log_file_path(default_log_file_name, private_directory);
  if (wanted != log_file_name) {
    close_output_file();
    log_file_name = wanted;
  }
  if (!on) {
    close_output_file();
    return;
  }
  if (log_file_name.empty() || output_file) return;
  if (open_output_file(log_file_opened == 0)) log_file_opened = 1;
}

}  // namespace

std::string make_log_file_path(const std::string& name, const std::string& private_folder) {
  if (name.empty() || name.front() == '/') return name;
  return private_folder + "/" + name;
}

void apply_switch_preference(int, int kind, int value) {
  switch (kind) {
    case kind_output_log: manage_log_file(value != 0); break;
    case kind_menu_bar:
    case kind_graphics_toolbar:
      // The bars are built once at start: a change waits for the next start.
      if (main_loop_running) show_message_line(0, msg_text(message_next_start));
      break;
    default: break;
  }
}

void reset_switch_preferences() {
  default_log_file_name.clear();
  log_file_opened = 0;
}

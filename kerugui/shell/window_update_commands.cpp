// A graphics window keeps the command line that redraws it. These built-ins set that line and
// run it again, with program-state flag 7 up so that what it runs neither stores a new redraw
// line nor prints into the text window, and the reference-ray commands of the line give the
// user's reference ray back afterwards.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "graphics/whole_window.h"
#include "lensfiles/lensfiles.h"
#include "shell/shell_builtins.h"
#include "shell/slot_windows.h"
#include "textout/textout.h"

namespace {

constexpr int slot_window_update = 22;
constexpr int slot_window_update_all = 23;
constexpr int last_updated_window = 32;
constexpr std::size_t max_stored_arguments = 24;  // as many as a command takes

// n 0 is the current graphics window, or window 1 when none is.
int window_number(int n) {
  if (n != 0) return n;
  return gfx_output_window >= 1 ? gfx_output_window : 1;
}

int run_update(int n) {
  if (n < 1 || n >= gfx_window_count - 1) return status_no_stored_command;
  graphics_window_record& w = gfx_windows[static_cast<std::size_t>(n)];
  if (w.held) return status_window_held;
  if (w.redraw_command.empty()) return 0;
  const int slot = gfx_select_window(n, 0, 0, 0, 0);
  if (slot < 0) return slot;
  const bool was_redrawing = ccl_flag_test(flag_window_rerun) != 0;
  ccl_flag_set(flag_window_rerun);
  if (slot > 0) activate_window_slot(slot);
  text_window_mark(0);
  // The line may replace the window's own record (a closed and reopened window): run a copy.
  const std::string line = w.redraw_command;
  const int status = ccl_execute_string(line.c_str(), 0);
  if (!was_redrawing) ccl_flag_clear(flag_window_rerun);
  text_window_mark(1);
  return status;
}

// "off" in any letter case empties the line. A word after a ':' (name or name*i1*i2...)
// names a drawing command and its integer arguments, kept with the window for re-running it;
// the ':' and the word leave the line.
void set_update_line(int n, std::string text) {
  graphics_window_record& w = gfx_windows[static_cast<std::size_t>(n)];
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "off") text.clear();
  w.stored_command = -1;
  w.stored_arg_count = 0;
  w.stored_args.clear();
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    const std::size_t end = std::min(text.find_first_of("; ,", colon + 1), text.size());
    const std::string word = text.substr(colon + 1, end - colon - 1);
    const std::size_t star = word.find('*');
    w.stored_command = ccl_find_command(word.substr(0, star).c_str());
    for (std::size_t at = star; at != std::string::npos && w.stored_args.size() < max_stored_arguments;
         at = word.find('*', at + 1)) {
      ccl_value v{};
      v.type = ccl_type_int;
      v.value.i = std::atoi(word.c_str() + at + 1);
      v.origin = 1;
      w.stored_args.push_back(v);
    }
    if (w.stored_command < 0) w.stored_args.clear();
    w.stored_arg_count = static_cast<int>(w.stored_args.size());
    text = text.substr(0, colon) + text.substr(end);
  }
  gfx_store_redraw_command(w, text);
  if (text.empty() && gfx_set_title_hook) gfx_set_title_hook(n, "");
  gfx_update_ui_state();
}

int window_update_commands() {
  switch (ccl_command) {
    case 77: {
      const int n = window_number(argument_int(0));
      if (n < 1 || n >= gfx_window_count - 1) return status_no_stored_command;
      if (gfx_windows[static_cast<std::size_t>(n)].held) return status_window_held;
      set_update_line(n, text_of(builtin_argument(1)));
      return run_update(n);
    }
    case 78: {
      // A window that is not on screen has nothing to redraw: say so rather than do nothing.
      const int n = window_number(argument_int(0));
      if (!gfx_window_open(n)) return status_no_stored_command;
      return run_update(n);
    }
    case 111: return execute_line(text_of(builtin_argument(0)));
    default: return 0;
  }
}

// Every window with a line that is not held, in turn (window 33 and the preview never); a
// failure does not stop the others, and the last status is the result.
int window_update_all_commands() {
  const ccl_call_scope caller;
  const int current = gfx_output_window;
  int status = 0;
  for (int n = 1; n <= last_updated_window; ++n) {
    const graphics_window_record& w = gfx_windows[static_cast<std::size_t>(n)];
    if (w.redraw_command.empty() || w.held) continue;
    status = run_update(n);
  }
  if (status == 0 && current >= 1) {
    const int slot = gfx_select_window(current, 0, 0, 0, 0);
    if (slot > 0) activate_window_slot(slot);
  }
  return status;
}

}  // namespace

int run_window_update(int n) { return run_update(n); }

void register_window_update_builtins() {
  ccl_builtin_table[slot_window_update] = window_update_commands;
  ccl_builtin_table[slot_window_update_all] = window_update_all_commands;
}

#include "shell/switch_preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "shell/main_loop.h"
#include "shell/program_folders.h"
#include "shell/slot_windows.h"
#include "shell/status_bar.h"
#include "shell/tool_buttons.h"
#include "textout/textout.h"

std::string default_log_file_name;
int log_file_opened = 0;

namespace {

constexpr int kind_output_log = 2;
constexpr int message_cannot_write = -1502;
constexpr int kind_status_bar = 21;
constexpr int kind_menu_bar = 6;
constexpr int kind_toolbar = 7;
constexpr int kind_white_background = 8;
constexpr int kind_graphics_toolbar = 20;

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
  if (log_file_name.empty() || output_file_open()) return;
  if (open_output_file(log_file_opened == 0 ? log_opening::afresh : log_opening::continued)) log_file_opened = 1;
  else msg_box(message_cannot_write, {log_file_name, write_failure_reason(log_file_name, errno)});
}

// The menu holding the switch items, and the guard a toggle sets while the preference
// setter runs, so that the entry is not set a second time.
platform::Menu switch_menu;
int switch_reentry_guard = 0;

void show_check(int entry) {
  const bool on = text_menu_items[static_cast<std::size_t>(entry)].checked != 0;
  if (switch_menu)
    platform::check_item(switch_menu, static_cast<std::uint32_t>(switch_item_base + entry), platform::By::command, on);
}

}  // namespace

void add_switch_menu_items(platform::Menu menu) {
  switch_menu = menu;
  if (!menu || text_menu_item_count <= 0) return;
  platform::append_separator(menu);
  for (int i = 0; i < text_menu_item_count; ++i) {
    text_menu_item& item = text_menu_items[static_cast<std::size_t>(i)];
    item.checked = pref_bool(item.code) ? 1 : 0;
    platform::append_item(menu, static_cast<std::uint32_t>(switch_item_base + i), item.name,
                          item.checked ? static_cast<std::uint32_t>(platform::item_checked) : 0u);
  }
}

void toggle_switch_entry(int entry) {
  if (entry < 0 || entry >= text_menu_item_count) return;
  text_menu_item& item = text_menu_items[static_cast<std::size_t>(entry)];
  item.checked = item.checked ? 0 : 1;
  switch_reentry_guard = 1;
  set_pref_bool(item.code, item.checked);
  switch_reentry_guard = 0;
  show_check(entry);
}

bool run_switch_menu_item(int id) {
  const int entry = id - switch_item_base;
  if (entry < 0 || entry >= text_menu_item_count) return false;
  toggle_switch_entry(entry);
  return true;
}

void set_switch_menu_checks(int guard, int preference, int state) {
  if (guard) return;
  for (int i = 0; i < text_menu_item_count; ++i) {
    text_menu_item& item = text_menu_items[static_cast<std::size_t>(i)];
    if (item.code != preference) continue;
    item.checked = state ? 1 : 0;
    if (main_loop_running) show_check(i);
  }
}

void show_status_bar() {
  if (!status_bar) return;
  platform::show_window(status_bar, pref_bool(pref_show_status_bar) ? platform::show_normal : platform::show_hide);
}

std::string make_log_file_path(const std::string& name, const std::string& private_folder) {
  if (name.empty() || name.front() == '/') return name;
  return private_folder + "/" + name;
}

void apply_switch_preference(int preference, int kind, int value) {
  set_switch_menu_checks(switch_reentry_guard, preference, value);
  switch (kind) {
    case kind_output_log: manage_log_file(value != 0); break;
    case kind_menu_bar:
    case kind_graphics_toolbar:
      // The bars are built once at start: a change waits for the next start.
      if (main_loop_running) show_message_line(0, msg_text(msg_next_start));
      break;
    case kind_status_bar: show_status_bar(); break;
    // Before the main loop the start-up applies every display setting once.
    case kind_white_background:
      if (main_loop_running) gfx_change_background(public_directory, value != 0);
      break;
    // The frame's strip comes and goes with the switch at once.
    case kind_toolbar:
      if (build_tool_buttons(0) != 0) msg_report_error(status_no_room);
      break;
    default: break;
  }
}

void reset_switch_preferences() {
  default_log_file_name.clear();
  log_file_opened = 0;
  switch_menu = platform::no_menu;
  switch_reentry_guard = 0;
}

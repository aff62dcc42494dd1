// The keys that act on the spreadsheet while a level is open: the arrows and Tab move the
// cell cursor (or step the digit under the caret while a cell is edited in place), Enter
// commits, Escape ends an edit (Shift+Escape cancels the level), Shift+Page Up on a number
// starts or ends in-place editing, and Space activates a cell that holds no value (on a row number
// it starts picking a range of rows). Insert, Delete and their Shift/Ctrl forms act on rows.
// Page Up and Page Down page through the sheet. Without a level, Up, Down and the page keys
// scroll the current text window.

#include <string>

#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/main_loop.h"
#include "shell/pending_actions.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

std::string command_line() {
  return textout_hooks.command_edit_text ? textout_hooks.command_edit_text(nullptr, nullptr) : "";
}

int arrow_code(int key) {
  switch (key) {
    case platform::key_left: return vk_left;
    case platform::key_up: return vk_up;
    case platform::key_right: return vk_right;
    case platform::key_down: return vk_down;
    default: return 0;
  }
}

// While a row range is picked the arrows size it (Shift) or end it, and Space with Shift
// hands the range to the level as a row command; the row keys below act on the whole range.
bool route_range_key(int key, bool shift, bool control) {
  if (control || ccl_flag_test(flag_range_pick) == 0) return false;
  if (const int code = arrow_code(key); code != 0) {
    shift_key_down = shift ? 1 : 0;
    text_area_nav_key(code, active_area);
    shift_key_down = 0;
    return true;
  }
  if (key == platform::key_space) {
    commit_cell_edit(shift ? 1 : 0);
    return true;
  }
  return false;
}

// Row keys of a level: Insert adds a row above, Delete removes the rows, Shift+Delete cuts,
// Ctrl+Insert copies, Shift+Insert pastes and Ctrl+Shift+R reverses them; 0 for other keys.
int row_action(int key, bool shift, bool control) {
  if (key == platform::key_insert) return control ? (shift ? 0 : 14) : shift ? 15 : 1;
  if (key == platform::key_delete) return control ? 0 : shift ? 13 : 2;
  if (key == 'R' && control && shift) return 12;
  return 0;
}

// A graphics window or the preview window (its picture, its browse list, its sheet pane),
// or a control in one: they do nothing with the sheet's keys.
bool in_picture(platform::Window w) {
  int slot = -1;
  for (; w && slot < 0; w = platform::parent_window(w)) slot = slot_of_window(w);
  return (slot >= first_graphics_slot && slot <= last_graphics_slot) || slot == preview_slot;
}

}  // namespace

bool route_sheet_key(const platform::Message& m) {
  if (m.code != platform::msg_key_down || !sheet_has_keyboard() || interaction_active != 0) return false;
  const bool shift = (m.modifiers & platform::modifier_shift) != 0;
  const bool control = (m.modifiers & platform::modifier_control) != 0;
  if (m.modifiers & platform::modifier_alt) return false;
  const int key = static_cast<int>(m.param);
  if (route_range_key(key, shift, control)) return true;
  const bool cell = current_cell.field_code != 0;
  if (const int code = arrow_code(key); code != 0 && !control) {
    // While a value is typed in the command line the arrows edit it there, but for the
    // browse list's up and down.
    const bool list_key = (code == vk_up || code == vk_down) && browse_list_has_keyboard();
    if (cell_edit_active < 0 && !list_key) return false;
    sheet_navigate_key(code);
    return true;
  }
  if (const int action = row_action(key, shift, control); action != 0) {
    // While a value is being typed or edited the keys edit it.
    if (cell_edit_active != 0 || !command_line().empty()) return false;
    request_cell_action(action, 0);
    return true;
  }
  switch (key) {
    case platform::key_tab:
      if (cell_edit_active < 0 || control) return false;
      sheet_navigate_key(shift ? vk_left : vk_right);
      return true;
    case platform::key_enter:
      if ((shift || control) && cell_edit_active == 0) {
        pending_action = action_close_level;
        return true;
      }
      // An edit in place or a spin goes to the level as it stands.
      if (cell && cell_edit_active > 0) {
        pending_action = action_sheet_event;
        return true;
      }
      return false;
    case platform::key_escape:
      // On a cell Esc only ends an edit; with no cell it cancels the level (Shift+Esc always
      // does, before any window's keys).
      if (!cell) return false;
      clear_message_line(0);
      if (cell_edit_active != 0) cell_edit_state(0);
      return true;
    case platform::key_page_up:
    case platform::key_page_down:
      // Ctrl alone with the page keys is the history's, whatever is open.
      if (control && !shift) return false;
      if (key == platform::key_page_up && shift && cell &&
          (current_cell.value_type == 1 || current_cell.value_type == 2)) {
        cell_edit_state(1);
        return true;
      }
      // Otherwise they page through the sheet, the cell cursor carried along, so that a
      // value typed next still goes into a cell.
      text_area_nav_key(key, active_area);
      return true;
    case platform::key_space:
      if (control || !cell || cell_edit_active != 0 || !(command_line().empty() || shift)) return false;
      commit_cell_edit(shift ? 1 : 0);
      return true;
    default: return false;
  }
}

bool sheet_key_in_picture(const platform::Message& m) {
  if (m.code != platform::msg_key_down || !sheet_has_keyboard() || interaction_active != 0) return false;
  if (m.modifiers & platform::modifier_alt) return false;
  // A text window, the preview window and the dialogs use these keys themselves.
  if (!in_picture(m.window)) return false;
  switch (m.param) {
    case platform::key_left:
    case platform::key_right:
    case platform::key_up:
    case platform::key_down:
    case platform::key_tab:
    case platform::key_page_up:
    case platform::key_page_down:
    case platform::key_home:
    case platform::key_end:
    case platform::key_insert:
    case platform::key_delete: return true;
    default: return false;
  }
}

bool route_sheet_cancel_key(const platform::Message& m) {
  if (m.code != platform::msg_key_down || m.param != platform::key_escape || m.modifiers != platform::modifier_shift)
    return false;
  if (sheet_level == 0 || interaction_active != 0) return false;
  const platform::Window sheet = window_table[command_slot].window;
  platform::Window w = m.window;
  // A picture clicked last hands the sheet's keys on, this one too.
  if (w != main_window && !in_picture(w)) {
    while (w && w != sheet) w = platform::parent_window(w);
    if (!w) return false;
  }
  clear_message_line(0);
  if (cell_edit_active != 0) cell_edit_state(0);
  pending_action = action_cancel_level;
  return true;
}

bool text_window_end_key(int n, int key) {
  if ((n != first_text_slot && n != second_text_slot) || (key != platform::key_home && key != platform::key_end))
    return false;
  text_area_scroll_msg(n, true, key == platform::key_home ? platform::scroll_top : platform::scroll_bottom);
  return true;
}

bool route_area_key(const platform::Message& m) {
  if (m.code != platform::msg_key_down || sheet_has_keyboard() || interaction_active != 0) return false;
  const int key = static_cast<int>(m.param);
  if (m.modifiers == platform::modifier_control && text_window_end_key(current_text_window, key)) return true;
  if (m.modifiers & (platform::modifier_control | platform::modifier_alt)) return false;
  if (key != platform::key_up && key != platform::key_down && key != platform::key_page_up &&
      key != platform::key_page_down)
    return false;
  shift_key_down = (m.modifiers & platform::modifier_shift) != 0 ? 1 : 0;
  text_area_nav_key(key, current_text_window);
  shift_key_down = 0;
  return true;
}

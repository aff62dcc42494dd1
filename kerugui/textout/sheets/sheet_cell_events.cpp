// Cell events: entering a cell (with its delayed notification), the arrow keys moving the
// cursor, and the one procedure that turns every key, typed value and timer into the
// event record handed to the current level's callback.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Timers.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/browse_list.h"
#include "textout/database/cdb_sheet.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"

sheet_cell current_cell;
sheet_cell cursor_cell;
std::array<char, 160> cell_command_text{};
std::array<char, 128> cell_saved_text{};
int cell_edit_active = 0;
int pending_cell_action = 0;
int requested_cell_action = 0;
int requested_cell_sub_code = 0;
int activate_on_arrival = 0;
int arg_dialog_open = 0;
int sheet_refresh_state = 0;
int range_field_code = 0;
int range_anchor = 0;
int range_extent = 0;
int range_extra_rows = 0;

namespace {

constexpr int kind_selector = 13;
constexpr int kind_plain_row = 10;
constexpr int kind_button = 4;
constexpr int kind_command = 8;
constexpr int kind_done_button = 6;
constexpr int kind_bits = 0x7800;
constexpr int mode_activation = 3;
constexpr int mode_silent = 4;

std::uintptr_t entered_timer = 0;

bool range_pick() { return ccl_flag_test(flag_range_pick) != 0; }

void clear_message() {
  if (sheet_hooks.clear_message_line) sheet_hooks.clear_message_line();
}

int pending() { return sheet_hooks.pending_action ? sheet_hooks.pending_action() : 0; }

int call_level(cell_event_record& event) {
  return sheet_hooks.run_level_command ? sheet_hooks.run_level_command(event) : 0;
}

void select_active_area() { select_text_area(current_cell.in_heading ? heading_area_number : active_area); }

void stop_entered_timer() {
  if (entered_timer) platform::kill_thread_timer(entered_timer);
  entered_timer = 0;
}

void entered_timer_proc(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
  stop_entered_timer();
  // The notice waits for a box and for a question: its callback would load lists of its own
  // over the choices the question's answer is matched against.
  const bool question = sheet_hooks.interaction_active && sheet_hooks.interaction_active();
  if (message_box_active || question) {
    entered_timer = platform::set_thread_timer(cell_entered_delay_ms, entered_timer_proc);
    return;
  }
  if (!arg_dialog_open && !cell_callback_running) sheet_key_event(sheet_code_entered);
}

// Sideways the spreadsheet shows the cell's columns, its heading rows moved with it: in a
// window narrower than its rows the cursor otherwise stands on a cell nobody sees. The
// database sheet moves by whole columns of its own instead.
void scroll_sideways_into_view(text_area& a, const sheet_cell& c) {
  if (a.number != command_slot || cdb_sheet_open() || a.visible_columns <= 0) return;
  int first = a.first_column;
  if (c.end_column > first + a.visible_columns) first = c.end_column - a.visible_columns;
  first = std::max(std::min(first, c.start_column), 0);
  // Going left, a cell that fits from the left edge brings the rows' first columns back.
  if (first < a.first_column && c.end_column <= a.visible_columns) first = 0;
  if (first == a.first_column && first == heading_area.first_column) return;
  a.first_column = first;
  heading_area.first_column = first;
  if (a.window == platform::no_window) return;
  current_area = &a;
  repaint_area_rows(a.top_line, 0, 0, 1);
  paint_header_rows(0, nullptr);
}

void scroll_into_view(sheet_cell& c) {
  if (c.in_heading) return;
  text_area& a = *area_record(active_area);
  scroll_sideways_into_view(a, c);
  int rows = a.visible_rows;
  if (rows * a.row_height > a.area_height_px + 4 - a.top_margin) --rows;
  if (rows <= 0 || a.capacity <= 0) return;
  int shift = 0;
  if (c.screen_row >= rows) shift = c.screen_row - rows + 1;
  else if (c.screen_row < 0) shift = c.screen_row;
  if (shift == 0) return;
  c.screen_row -= shift;
  move_view_by(a, shift);
  update_scroll_bars(active_area);
}

// The steps every entry runs after the cell became current (mode 1, 2 or the activation
// sequence 3), or stores while a callback runs.
void announce_entry(int mode) {
  if (cell_callback_running) {
    pending_cell_action = mode;
    return;
  }
  pending_cell_action = 0;
  if (mode == 1) {
    entered_timer = platform::set_thread_timer(cell_entered_delay_ms, entered_timer_proc);
  } else if (mode == 2) {
    sheet_key_event_2(sheet_code_entered);
  } else if (mode == mode_activation) {
    sheet_key_event_2(sheet_code_entered);
    range_extent = range_extra_rows = 0;
    range_anchor = current_cell.id;
    requested_cell_action = 17;
    requested_cell_sub_code = 0;
    current_cell.activation_flag = 1;
    sheet_key_event_2(sheet_code_activate);
  }
}

// The event's position from the current cell (step 5) and, during a range pick, the range.
void fill_position(cell_event_record& e) {
  e.field_code = current_cell.field_code & ~kind_bits;
  if (current_cell.id < argument_id_first) {
    e.argument = -1;
    e.row = current_cell.id;
  } else {
    e.argument = current_cell.id / 0x400 - 16;
    e.row = current_cell.id & 0x3FF;
  }
  e.column = e.row;
  e.sub_code = 0;
  e.row_count = 0;
  e.value_type = current_cell.value_type == 0 ? 3 : current_cell.value_type;
}

void fill_range(cell_event_record& e) {
  e.argument = -1;
  const int extent = range_extent;
  if (extent < 0) {
    e.row_count = -extent;
    e.row = range_anchor;
    e.column = current_cell.id;
  } else {
    e.row_count = extent;
    e.row = current_cell.id;
    e.column = range_anchor;
  }
  if (range_extra_rows == 0) return;
  text_area& a = *area_record(active_area);
  const int last = (extent < 0 ? current_cell.line : current_cell.line + extent) + range_extra_rows + 1;
  e.column = -1;
  if (last < a.line_count - 1) {
    const unsigned char* map = a.field_map(last);
    if (map[0] >= 6 && (map[1] << 8 | map[2]) == range_field_code) e.column = (map[3] << 8 | map[4]) - 1;
  }
}

// Kind 3: the callback may put a text for the command line into cell_command_text.
void send_entered(cell_event_record& e) {
  if (range_pick()) fill_range(e);
  // The level's text for the command line comes a moment after the cursor reached the cell
  // (the entered timer): what the user has begun to type there since stays, and only an
  // empty line or the level's own earlier text is replaced.
  const std::string shown = textout_hooks.command_edit_text ? textout_hooks.command_edit_text(nullptr, nullptr) : "";
  const bool typed = !shown.empty() && shown != cell_command_text.data();
  cell_command_text[0] = '\0';
  e.value.p = cell_command_text.data();
  call_level(e);
  if (cell_command_text[0] && !typed) offer_cell_value();
}

bool is_row_selector(const sheet_cell& c) {
  const int kind = field_kind(c.field_code);
  return kind == kind_selector || (kind == kind_plain_row && c.start_column == 0);
}

// The menu's requests that any cell takes, a row number or not: those that act on the cell's
// row (insert, the stock lens, a lens file) and scaling, which scales the whole lens by focal
// length or the cell's row by a factor.
bool menu_request() {
  const int k = requested_cell_action;
  return k == 1 || k == 17 || k == 18 || k == 23;
}

// Step 12 for cells without a value and menu requests. False when the event is not sent.
bool prepare_value_event(cell_event_record& e) {
  if (is_row_selector(current_cell) || menu_request()) {
    if (requested_cell_action == 0) {
      e.sub_code = current_cell.activation_flag;
      if (current_cell.activation_flag == 0) {
        const int code = current_cell.field_code;
        unfocus_current_cell();
        ccl_flag_set(flag_range_pick);
        range_extra_rows = range_extent = 0;
        range_anchor = current_cell.id;
        range_field_code = code;
        // The frame takes in the continuation rows below the picked one.
        show_range_frame(0);
        if (range_extra_rows != 0) {
          e.kind = cell_kind_entered;
          send_entered(e);
        }
        return false;
      }
      e.kind = 1;
    } else {
      e.kind = requested_cell_action;
      const int k = requested_cell_action;
      e.sub_code = k == 1 || k == 20 || k == 23 ? requested_cell_sub_code : current_cell.activation_flag;
      e.argument = -1;
      // A performed request ended the pick but carries its range.
      if (range_pick() || range_extent != 0 || range_extra_rows != 0) {
        fill_range(e);
        if (!range_pick()) range_extent = range_extra_rows = 0;
      } else {
        e.row = e.column = current_cell.id < 0 ? 0 : current_cell.id;
        e.row_count = 0;
        range_anchor = current_cell.id;
        range_field_code = current_cell.field_code;
      }
      requested_cell_action = requested_cell_sub_code = 0;
    }
  } else {
    e.sub_code = current_cell.activation_flag;
  }
  return true;
}

// Step 14: the callback runs with the cell detached; afterwards the cursor finds its field
// in the sheet the callback may have printed anew.
void call_with_relocation(cell_event_record& e) {
  const int started_kind = field_kind(current_cell.field_code);
  draw_current_cell(1);
  cell_edit_active = -1;
  detached_cell_code = current_cell.field_code;
  current_cell.field_code = 0;
  const bool scroll_after = e.kind == 1 || e.kind == 15;
  const int status = call_level(e);
  bool remember_scroll = scroll_after;
  // A value the level refused without printing its sheet again: the cell shows what it
  // holds, not what was typed, as though the value had been taken.
  if (status != 0 && e.kind == cell_kind_value && detached_cell_code != 0) {
    current_cell.field_code = detached_cell_code;
    restore_entry_value();
    show_entry_value();
  }
  if (detached_cell_code == 0) {
    ccl_change_mask = 1;
  } else {
    current_cell.field_code = detached_cell_code;
    detached_cell_code = 0;
    remember_scroll = false;
    if (status != 0) ccl_change_mask = 0;
  }
  current_cell.width = current_cell.end_column - current_cell.start_column;
  if (status != 0) msg_report_error(status);
  bool enter = true;
  if (ccl_change_mask == 0) {
    if (find_field()) {
      ccl_change_mask = 1;
    } else {
      enter = false;
      if (current_cell.field_code == 0 && range_pick()) {
        cancel_range_pick();
      } else if (current_cell.field_code != 0) {
        settle_unchanged();
      }
    }
  }
  const int waiting = pending();
  if (enter && waiting != pending_open_level && waiting != pending_redraw_level && waiting != 110) {
    if (cursor_cell.field_code == current_cell.field_code && cursor_cell.id == current_cell.id &&
        field_kind(cursor_cell.field_code) == kind_button) {
      cursor_cell.field_code = (cursor_cell.field_code & ~kind_bits) + (kind_done_button << 11);
    }
    bool found = find_field() || find_field_on_row_above();
    if (!found) found = area_cursor_key(vk_right);
    if (found) {
      enter_cursor_cell(2);
      text_area& a = *area_record(active_area);
      if (remember_scroll && current_cell.screen_row >= a.visible_rows - 2 && a.capacity > 0) {
        a.top_line = (a.top_line + 1) % a.capacity;
        --current_cell.screen_row;
      }
    }
  }
  if (started_kind == kind_command && e.kind == cell_kind_activated && cursor_cell.field_code != 0) {
    unfocus_current_cell();
    enter_cursor_cell(1);
  }
  ccl_change_mask = 0;
}

void finish_event() {
  if (pending_cell_action != 0 && !cell_callback_running) {
    const int mode = pending_cell_action;
    pending_cell_action = 0;
    announce_entry(mode);
  }
}

}  // namespace

bool cursor_on_row_number() { return current_cell.field_code != 0 && is_row_selector(current_cell); }

void stop_cell_timers() { stop_entered_timer(); }

bool cell_entered_timer_running() { return entered_timer != 0; }

void forget_sheet_cells() {
  stop_entered_timer();
  stop_held_key();
  current_cell = {};
  cursor_cell = {};
  cell_command_text = {};
  cell_saved_text = {};
  cell_edit_active = pending_cell_action = requested_cell_action = requested_cell_sub_code = 0;
  activate_on_arrival = arg_dialog_open = sheet_refresh_state = 0;
  range_field_code = range_anchor = range_extent = range_extra_rows = 0;
  spin_int_step = 1;
  spin_real_step = 0;
  spin_exponent = spin_snap = caret_placement = key_busy = 0;
}

void enter_cursor_cell(int mode) {
  select_text_area(cursor_cell.in_heading ? heading_area_number : active_area);
  scroll_into_view(cursor_cell);
  current_cell = cursor_cell;
  if (mode == 0) {
    draw_current_cell(1);
    return;
  }
  current_cell.decimals = 0;
  spin_snap = 0;
  cell_edit_active = 0;
  classify_cell_value();
  if (current_cell.value_type == 1 || current_cell.value_type == 2) {
    current_cell.entry_value = current_cell.value;
    current_cell.entry_text = {};
    if (current_cell.text && current_cell.width > 0 && current_cell.width < static_cast<int>(current_cell.entry_text.size()))
      std::memcpy(current_cell.entry_text.data(), current_cell.text, static_cast<std::size_t>(current_cell.width));
  } else {
    const int n = std::min<int>(current_cell.width, static_cast<int>(cell_saved_text.size()) - 1);
    std::memcpy(cell_saved_text.data(), current_cell.text, static_cast<std::size_t>(std::max(n, 0)));
    cell_saved_text[static_cast<std::size_t>(std::max(n, 0))] = '\0';
  }
  cell_command_text[0] = '\0';
  clear_command_line();
  stop_cell_timers();
  if (activate_on_arrival) {
    activate_on_arrival = 0;
    if (field_kind(current_cell.field_code) == kind_selector) mode = mode_activation;
  }
  if (mode != mode_activation) draw_current_cell(1);
  if (mode != mode_silent) announce_entry(mode);
}

void sheet_cursor_show(int clear_message_first) {
  if (clear_message_first) clear_message();
  if (cursor_cell.field_code == 0) return;
  enter_cursor_cell(1);
}

void unfocus_current_cell() {
  if (current_cell.field_code == 0) return;
  select_active_area();
  current_cell.field_code = 0;
  detached_cell_code = 0;
  // Its row again without the cursor.
  draw_current_cell(0);
}

void sheet_key_event_2(int code) {
  if (arg_dialog_open || cell_callback_running) return;
  sheet_key_event(code);
}

void sheet_key_event(int code) {
  ccl_current_call = -1;
  cell_event_record& e = cell_event;
  e.kind = code;
  const bool spin = code == sheet_code_spin_down || code == sheet_code_spin_up || code == sheet_code_spin_start;
  if (code != sheet_code_entered && !spin) {
    stop_held_key();
    if (code != sheet_code_shown) clear_message();
  }
  if (code == sheet_code_shown || (code & sheet_code_close)) {
    stop_cell_timers();
    if (code == sheet_code_shown) {
      e.sub_code = 0;
      if (sheet_hooks.focus_command_line) sheet_hooks.focus_command_line();
    } else {
      e.kind = cell_kind_close;
      e.sub_code = (code & 3) - 1;
    }
    if (const int status = call_level(e); status != 0) {
      activate_on_arrival = 0;
      msg_report_error(status);
    }
    finish_event();
    return;
  }
  if (current_cell.field_code == 0 && !range_pick() && !menu_request()) {
    if (cursor_cell.field_code != 0) enter_cursor_cell(2);
    finish_event();
    return;
  }
  fill_position(e);
  if (code == sheet_code_entered) {
    const int kind_bits_low = (current_cell.field_code >> 11) & 7;
    const bool plain_argument = e.argument >= 0 && (kind_bits_low == 0 || field_kind(current_cell.field_code) == 9);
    if (!plain_argument) send_entered(e);
    finish_event();
    return;
  }
  e.value.p = entered_text.data();
  e.kind = cell_kind_activated;
  bool text_event = false;
  // A line typed while rows are picked, or on a cell without a value (a row number, a
  // button), is the level's to run: activating the cell instead would drop the line. On a
  // value cell only a changed proposal is; the proposal itself just activates the cell.
  if (code == sheet_code_text && (range_pick() || current_cell.value_type == 0 ||
                                  std::strcmp(entered_text.data(), cell_command_text.data()) != 0)) {
    e.kind = cell_kind_text;
    text_event = true;
  }
  if (!text_event) {
    if (current_cell.value_type == 1) {
      e.value.i = current_cell.value.i;
    } else if (current_cell.value_type == 2) {
      e.value.d = current_cell.value.d;
    } else {
      int n = std::min<int>(current_cell.width, static_cast<int>(entered_text.size()) - 1);
      if (current_cell.text && n > 0) std::memcpy(entered_text.data(), current_cell.text, static_cast<std::size_t>(n));
      n = std::max(n, 0);
      while (n > 0 && entered_text[static_cast<std::size_t>(n - 1)] == ' ') --n;
      entered_text[static_cast<std::size_t>(n)] = '\0';
    }
  }
  if (spin) {
    e.kind = code;
    if (call_level(e) == 0) {
      if (current_cell.value_type == 1) current_cell.value.i = e.value.i;
      else if (current_cell.value_type == 2) current_cell.value.d = e.value.d;
      format_cell_value();
      current_cell.value_changed = 2;
    }
    finish_event();
    return;
  }
  if (text_event) {
    ccl_change_mask = 0;
    if (range_pick()) {
      detached_cell_code = 0;
      if (const int status = call_level(e); status != 0) msg_report_error(status);
      if (!range_pick()) {
        // The level ended the pick, usually by printing its sheet again: the cursor goes on
        // to the next field after the picked row's number, as found in the new print.
        cursor_cell = current_cell;
        cursor_cell.field_code = range_field_code;
        if (find_field()) current_cell = cursor_cell;
        if (area_cursor_key(vk_right)) enter_cursor_cell(2);
      }
    } else {
      call_with_relocation(e);
    }
    finish_event();
    return;
  }
  bool send = true;
  if (code != sheet_code_text && current_cell.value_type != 0 && current_cell.value_changed != 0) {
    e.kind = cell_kind_value;
    e.sub_code = current_cell.value_changed == 2 ? 1 : 0;
  } else if (current_cell.value_type != 0 && !menu_request()) {
    send = false;
    const bool same_field = cursor_cell.field_code == current_cell.field_code && cursor_cell.id == current_cell.id;
    if (!same_field) {
      clear_message();
      if (cursor_cell.field_code != 0) {
        unfocus_current_cell();
        enter_cursor_cell(1);
      }
    } else if (field_kind(current_cell.field_code) == kind_command && cell_edit_active == 0) {
      send = true;
    } else if (current_cell.field_code != 0) {
      settle_unchanged();
    } else if (range_pick()) {
      cancel_range_pick();
    }
  }
  if (send) {
    ccl_change_mask = 1;
    if (e.kind != cell_kind_value && !prepare_value_event(e)) {
      finish_event();
      return;
    }
    if (e.kind == cell_kind_value) e.sub_code = current_cell.value_changed == 2 ? 1 : 0;
    cell_edit_active = -1;
    call_with_relocation(e);
  }
  finish_event();
}

void sheet_navigate_key(int key) {
  if (cell_edit_active > 0) {
    cell_edit_key(key);
    return;
  }
  // While the browse list is open its rows take the up and down keys.
  if ((key == vk_up || key == vk_down) && browse_list_has_keyboard()) {
    browse_list_key(key);
    return;
  }
  if (cell_edit_active < 0 || key_busy) return;
  key_busy = 1;
  if (area_cursor_key(key)) {
    clear_message();
    if (cursor_cell.field_code != 0) {
      unfocus_current_cell();
      enter_cursor_cell(1);
    }
  } else {
    if (current_cell.field_code != 0 && current_cell.value_type != 0) cursor_cell = current_cell;
    // No field that way: the area scrolls by the key instead, so that the lines before the
    // first field and after the last can be read. Sideways only the database sheet scrolls
    // (by a column, reaching the columns beyond its 74 characters); any other sheet has no
    // columns to move to and would only lose its cell cursor.
    const bool sideways = key == vk_left || key == vk_right;
    const bool database = active_area == command_slot && cdb_sheet_open();
    const bool scrolls = !sideways || active_area != command_slot || database;
    if (scrolls && !current_cell.in_heading) {
      text_area_nav_key(key, active_area);
      // The database sheet prints itself anew when it moves sideways: its current cell stays
      // current, so that the next key moves on from it and a typed value goes into it.
      if (sideways && database && cursor_cell.field_code != 0 && find_field()) enter_cursor_cell(1);
    }
  }
  key_busy = 0;
}

void refresh_sheet_cursor() {
  const int state = sheet_refresh_state;
  sheet_refresh_state = 0;
  // A sheet printed again keeps its cursor: the event that caused it finds the field.
  if (state != 1 || sheet_level == 0) return;
  cursor_cell = {};
  cursor_cell.field_code = sheet_levels[sheet_level].cursor_code;
  cursor_cell.id = sheet_levels[sheet_level].cursor_id;
  current_cell = {};
  if (!find_field() && !find_field_on_row_above()) {
    cursor_cell.field_code = 0;
    area_cursor_key(vk_right);
  }
  if (cursor_cell.field_code != 0) sheet_cursor_show(0);
}

void cancel_range_pick() {
  if (!range_pick()) return;
  ccl_end_interaction();
  requested_cell_action = 0;
  show_range_frame(1);
  cursor_cell = current_cell;
  cursor_cell.field_code = range_field_code;
  ccl_flag_clear(flag_range_pick);
  enter_cursor_cell(2);
}

bool sheet_has_keyboard() {
  return sheet_level > 0 && (active_area == command_slot || active_area == list_window_slot);
}

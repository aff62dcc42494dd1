// The mouse in the spreadsheet: a click settles an edit in progress, makes the clicked cell
// current and hands it to the cell engine as a key would; a click on the current cell
// edits or activates it, Shift or Ctrl stretch a picked row range to the clicked row, and
// dragging over row numbers sizes the range, scrolling on while the mouse is held past the
// top or bottom of the shown rows.

#include "Platform/Messages.h"
#include "Platform/Timers.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/sheets/sheet_mouse.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

constexpr int kind_choice = 10;
constexpr int kind_push_button = 12;
constexpr int kind_row_number = 13;
constexpr int kind_command_button = 14;
// The shift code a cell activated by the right button carries.
constexpr int right_button_code = 3;
constexpr unsigned autoscroll_step_ms = 50;
constexpr int key_up = 38;
constexpr int key_down = 40;

sheet_cell hit_cell;
// While rows are picked by dragging past the top or bottom of the shown rows, the range
// grows a row at a time towards the mouse: 38 up, 40 down, 0 none.
int autoscroll_direction = 0;
std::uintptr_t autoscroll_timer = 0;

bool range_pick() { return ccl_flag_test(flag_range_pick) != 0; }
bool holds_value(const sheet_cell& c) { return c.value_type != 0; }
bool same_cell(const sheet_cell& a, const sheet_cell& b) { return a.field_code == b.field_code && a.id == b.id; }

void request(int action) {
  if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(action);
}

void stop_autoscroll() {
  if (autoscroll_timer) platform::kill_thread_timer(autoscroll_timer);
  autoscroll_timer = 0;
  autoscroll_direction = 0;
}

// One row further; at the table's end, or when the pick ended meanwhile, it stops.
void autoscroll_tick(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
  if (!range_pick() || !extend_range(autoscroll_direction == key_up ? -1 : 1)) stop_autoscroll();
}

// The direction a dragged pick grows in with the mouse at client height y: up above the
// scrolling rows (over the heading lines), down below the last shown row, else 0.
int autoscroll_towards(int y) {
  const text_area* a = area_record(active_area);
  if (!a || a->row_height <= 0) return 0;
  if (y < a->top_margin) return key_up;
  int rows = a->visible_rows;
  if (rows * a->row_height > a->area_height_px + 4 - a->top_margin) --rows;
  return y >= a->top_margin + rows * a->row_height ? key_down : 0;
}

void start_autoscroll(int direction) {
  if (direction == autoscroll_direction) return;
  stop_autoscroll();
  autoscroll_direction = direction;
  autoscroll_tick(platform::Window{}, 0, 0, 0);
  if (autoscroll_direction) autoscroll_timer = platform::set_thread_timer(autoscroll_step_ms, autoscroll_tick);
}

// An edit in place ends before the cursor moves: a changed value goes to the level first
// and the click ends there (false), an unchanged one simply ends. Then the clicked cell
// becomes current.
bool settle_and_move() {
  if (current_cell.field_code != 0 && cell_edit_active > 0) {
    if (current_cell.value_changed != 0) {
      request(pending_cell_activation);
      return false;
    }
    cell_edit_state(0);
  }
  if (sheet_hooks.clear_message_line) sheet_hooks.clear_message_line();
  unfocus_current_cell();
  cursor_cell = hit_cell;
  enter_cursor_cell(2);
  return true;
}

// After the move: cells without a value (buttons, commands, row numbers) act at once.
void move_and_act(int shift) {
  if (!settle_and_move()) return;
  const bool choice_with_start = field_kind(current_cell.field_code) == kind_choice && current_cell.start_column > 0;
  if (!holds_value(current_cell) && !choice_with_start) commit_cell_edit(shift);
}

// The caret goes to the clicked character and the value is edited in place there.
void edit_at_click() {
  stop_cell_timers();
  current_cell.caret_column = hit_cell.caret_column;
  if (cell_edit_active > 0) {
    spin_snap = 1;
    draw_current_cell(-1);
    return;
  }
  // Kept where the click put it, off a decimal point.
  caret_placement = -1;
  cell_edit_state(1);
}

// The row distance of the clicked row number from the current cell's row.
int row_distance() {
  text_area* a = area_record(active_area);
  if (!a || a->capacity <= 0) return 0;
  return ((hit_cell.line - current_cell.line) % a->capacity + a->capacity + a->capacity / 2) % a->capacity -
         a->capacity / 2;
}

void left_press(bool modified, bool second_click) {
  const bool on_current = current_cell.field_code != 0 && same_cell(hit_cell, current_cell);
  if ((modified || second_click) && current_cell.field_code != 0 && holds_value(current_cell) && !range_pick()) {
    if (on_current) {
      edit_at_click();
      return;
    }
    if (cell_edit_active > 0 || hit_cell.field_code == 0) return;
    move_and_act(1);
    return;
  }
  if (hit_cell.field_code == 0) return;
  if (on_current) {
    stop_cell_timers();
    if (holds_value(current_cell)) {
      if (cell_edit_active > 0) request(pending_cell_activation);
      return;
    }
    commit_cell_edit(modified ? 1 : 0);
    return;
  }
  if (range_pick()) {
    if (hit_cell.in_heading) {
      cell_edit_state(0);
      return;
    }
    if (modified && field_kind(hit_cell.field_code) == kind_row_number && stretch_range_to(row_distance())) return;
    cell_edit_state(0);
    if (field_kind(hit_cell.field_code) == kind_row_number) move_and_act(modified ? 1 : 0);
    return;
  }
  move_and_act(modified ? 1 : 0);
}

// The right button: a button cell acts (with the code of the right button); at a level
// whose mode gives the right button its menu, the clicked cell becomes current and the
// menu opens there. A row number only becomes current, so that the menu's row commands
// act on the clicked row. Elsewhere the click only moves the cursor.
void right_press(int n, int x, int y) {
  const int kind = field_kind(hit_cell.field_code);
  const bool range = range_pick();
  if ((kind == kind_push_button || kind == kind_command_button) && !range) {
    move_and_act(right_button_code);
    return;
  }
  if (n == 3 && sheet_levels[sheet_level].mode == 1) {
    if (hit_cell.field_code != 0 && !range && !same_cell(hit_cell, current_cell)) {
      if (kind == kind_row_number) {
        if (!settle_and_move()) return;
      } else {
        move_and_act(right_button_code);
      }
    }
    if (sheet_hooks.sheet_menu) sheet_hooks.sheet_menu(x, y);
    return;
  }
  if (hit_cell.field_code != 0 && !range && !same_cell(hit_cell, current_cell)) settle_and_move();
}

}  // namespace

void sheet_mouse(int n, std::uintptr_t flags, std::intptr_t point, std::uint32_t message) {
  if (message == platform::msg_left_up) stop_autoscroll();
  if (mouse_busy || sheet_level == 0 || (n != 3 && n != 4) || n != active_area) return;
  const bool left_press_message = message == platform::msg_left_down || message == platform::msg_left_double;
  const bool right_press_message = message == platform::msg_right_down;
  if (!left_press_message && !right_press_message && message != platform::msg_mouse_move) return;
  // Moving over row numbers with the button held sizes a picked range.
  if (message == platform::msg_mouse_move && !((flags & platform::mouse_left) && range_pick())) return;
  if (cell_callback_running || arg_dialog_open || (left_press_message && autoscroll_direction)) return;
  select_text_area(n);
  if (message == platform::msg_mouse_move) {
    if (const int direction = autoscroll_towards(platform::point_y(point))) {
      start_autoscroll(direction);
      return;
    }
    stop_autoscroll();
  }
  hit_test_field(platform::point_x(point), platform::point_y(point), hit_cell);
  if (right_press_message) {
    right_press(n, platform::point_x(point), platform::point_y(point));
    return;
  }
  if (message == platform::msg_mouse_move) {
    if (field_kind(hit_cell.field_code) != kind_row_number || hit_cell.in_heading) return;
    if (const int d = row_distance(); d != range_extent) stretch_range_to(d);
    return;
  }
  const bool modified = (flags & (platform::mouse_shift | platform::mouse_control)) != 0;
  left_press(modified, message == platform::msg_left_double);
}

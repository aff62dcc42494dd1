// The mouse in the two text windows: dragging selects whole lines, Shift with a release
// on the pressed line selects up to it, a click on a link opens its help page, a click on
// a printed number shows the value behind it (and with Ctrl copies it), and the right
// button opens the window's pop-up menu. A selection dragged to the top or bottom row and
// held still there scrolls the window a line at a time on a timer, so other messages keep
// flowing while it runs.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/Messages.h"
#include "Platform/Timers.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_mouse.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

void (*text_window_menu_hook)(int n, int x, int y) = nullptr;

namespace {

constexpr int link_bit = 0x4000;
constexpr unsigned value_click_ms = 200;
// A press becomes a drag only past this many pixels.
constexpr int drag_threshold = 2;
constexpr unsigned autoscroll_step_ms = 100;

int pressed_line = -1;
int press_x = 0;
int press_y = 0;
sheet_cell clicked_field;
std::uintptr_t click_timer = 0;
bool click_copy = false;
int clicked_window = 1;
// The held-still scrolling: its window, vk_up or vk_down (0 none) and its timer.
int autoscroll_window = 0;
int autoscroll_direction = 0;
std::uintptr_t autoscroll_timer = 0;

int ring(const text_area& a, int slot) { return ((slot % a.capacity) + a.capacity) % a.capacity; }

// The ring slot of the line at text height y (from the top margin), limited to lines in use.
int line_at(const text_area& a, int y) {
  const int rows = std::max(lines_from_top(a) - 1, 0);
  return ring(a, a.top_line + std::min(y / std::max(a.row_height, 1), rows));
}

// The rows of a's window painted again; the area that takes output stays current.
void repaint(text_area& a) {
  if (a.window == platform::no_window || a.line_count == 0) return;
  text_area* const output_area = current_area;
  current_area = &a;
  repaint_area_rows(a.top_line, 0, 0, 1);
  current_area = output_area;
}

void set_selection_flag(const text_area& a) {
  if (a.sel_anchor >= 0 && a.sel_end >= 0) ccl_flag_set(flag_text_has_selection);
  else ccl_flag_clear(flag_text_has_selection);
}

// The value behind the clicked number, 200 ms after the click: "a12 = value" in the
// message line, the letter naming its place on the line and the number its value row
// counted from the window's first.
void show_clicked_value(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
  platform::kill_thread_timer(click_timer);
  click_timer = 0;
  const int row = clicked_field.field_code - 1;
  const double value = text_window_value(clicked_window, row, clicked_field.id);
  const std::string shown = format_number(value, 2, 0);
  const int line =
      ((row - first_value_row(clicked_window)) % text_window_capacity + text_window_capacity) % text_window_capacity +
      1;
  char text[96];
  std::snprintf(text, sizeof text, "%c%d = %s", 'a' + clicked_field.id, line, shown.c_str());
  if (main_loop_running() && ccl_host.show_message_line) ccl_host.show_message_line(0, text);
  mouse_busy = false;
  if (click_copy) copy_text_to_clipboard(shown);
  click_copy = false;
}

void stop_autoscroll() {
  if (autoscroll_timer) platform::kill_thread_timer(autoscroll_timer);
  autoscroll_timer = 0;
  autoscroll_direction = autoscroll_window = 0;
}

// One line further: the view scrolls and the selection's end follows it into the row that
// came in. At the first or newest line there is nothing more to scroll.
void autoscroll_tick(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
  text_area& a = text_areas[autoscroll_window];
  if (a.sel_anchor < 0 || a.sel_end < 0) {
    stop_autoscroll();
    return;
  }
  const bool down = autoscroll_direction == vk_down;
  text_area* const output_area = current_area;
  current_area = &a;
  const int moved = down ? scroll_area_down(1) : scroll_area_up(1);
  current_area = output_area;
  if (moved <= 0) {
    stop_autoscroll();
    return;
  }
  update_scroll_bars(autoscroll_window);
  a.sel_end = ring(a, a.sel_end + (down ? 1 : -1));
  repaint(a);
}

void start_autoscroll(int n, int direction) {
  autoscroll_window = n;
  autoscroll_direction = direction;
  autoscroll_timer = platform::set_thread_timer(autoscroll_step_ms, autoscroll_tick);
}

void left_press(int n, text_area& a, int x, int y, std::uintptr_t flags) {
  press_x = x - a.left_margin + a.first_column * a.char_width;
  press_y = y - a.top_margin;
  if (press_x < 0 || press_y < 0 || a.capacity <= 0) return;
  if (!(flags & platform::mouse_shift) && a.sel_anchor >= 0) {
    a.sel_anchor = a.sel_end = -1;
    set_selection_flag(a);
    repaint(a);
  }
  pressed_line = line_at(a, press_y);
  // The field is looked up in this window's area; the area that takes output stays.
  text_area* const output_area = current_area;
  current_area = &a;
  const bool on_field = hit_test_field(x, y, clicked_field);
  current_area = output_area;
  if (!on_field) return;
  if (clicked_field.field_code & link_bit) {
    ccl_show_help_topic(clicked_field.field_code & 1 ? 4 : 3, clicked_field.id);
    return;
  }
  // While the value waits to be shown, other clicks and the printing into this window wait.
  mouse_busy = true;
  clicked_window = n;
  click_copy = (flags & platform::mouse_control) != 0;
  click_timer = platform::set_thread_timer(value_click_ms, show_clicked_value);
}

void left_release(text_area& a, int y) {
  if (pressed_line >= 0 && a.capacity > 0 && y - a.top_margin >= 0 && line_at(a, y - a.top_margin) == pressed_line) {
    if (a.sel_anchor < 0 || a.sel_end < 0) a.sel_anchor = a.top_line;
    a.sel_end = pressed_line;
    set_selection_flag(a);
    repaint(a);
  }
  pressed_line = -1;
}

void drag_to(int n, text_area& a, int x, int y) {
  // Moving ends the scrolling of a mouse held still; the new place may start it again.
  stop_autoscroll();
  const int tx = x - a.left_margin + a.first_column * a.char_width;
  const int ty = y - a.top_margin;
  if (tx < 0 || ty < 0 || a.capacity <= 0 || a.line_count == 0) return;
  const int line = line_at(a, ty);
  bool changed = true;
  if (a.sel_anchor < 0 || a.sel_end < 0) {
    if (pressed_line < 0 || (std::abs(tx - press_x) <= drag_threshold && std::abs(ty - press_y) <= drag_threshold))
      return;
    a.sel_anchor = pressed_line;
    a.sel_end = line;
    pressed_line = -1;
  } else if (line != a.sel_end) {
    a.sel_end = line;
  } else {
    changed = false;
  }
  if (changed) {
    set_selection_flag(a);
    repaint(a);
  }
  const int row = ty / std::max(a.row_height, 1);
  const int last_row = std::min(a.visible_rows, lines_from_top(a)) - 1;
  if (row >= last_row) start_autoscroll(n, vk_down);
  else if (row == 0) start_autoscroll(n, vk_up);
}

// A wheel notch (a delta of 120) scrolls the window by the wheel's lines a notch, one line
// with Slow_mouse_wheel on; up shows earlier lines.
void wheel_scroll(int n, std::uintptr_t flags) {
  const int lines = pref_bool(pref_slow_mouse_wheel) ? 1 : std::max(1, platform::wheel_scroll_lines());
  const int step = 120 / lines;
  if (step <= 0) return;
  const int delta = static_cast<std::int16_t>((flags >> 16) & 0xFFFF);
  for (int rest = delta; rest >= step || rest <= -step; rest += rest > 0 ? -step : step)
    text_area_scroll_msg(n, true, rest > 0 ? platform::scroll_line_up : platform::scroll_line_down);
}

}  // namespace

void text_window_mouse(int n, std::uintptr_t flags, std::intptr_t point, std::uint32_t message) {
  if (mouse_busy || (n != 1 && n != 2)) return;
  if (message == platform::msg_wheel) {
    wheel_scroll(n, flags);
    return;
  }
  if (message == platform::msg_right_up) {
    stop_autoscroll();
    return;
  }
  const bool shift = (flags & platform::mouse_shift) != 0;
  switch (message) {
    case platform::msg_mouse_move:
    case platform::msg_left_down:
    case platform::msg_left_double:
    case platform::msg_right_down: break;
    case platform::msg_left_up:
      stop_autoscroll();
      if (shift) break;
      pressed_line = -1;
      return;
    default: return;
  }
  if (n != current_text_window) select_text_window(n);
  menu_text_window = n;
  text_area& a = text_areas[n];
  const int x = platform::point_x(point);
  const int y = platform::point_y(point);
  switch (message) {
    case platform::msg_left_down:
    case platform::msg_left_double:
      if (!autoscroll_direction) left_press(n, a, x, y, flags);
      return;
    case platform::msg_left_up: left_release(a, y); return;
    case platform::msg_mouse_move:
      // Only a held left button selects.
      if (flags & platform::mouse_left) drag_to(n, a, x, y);
      return;
    case platform::msg_right_down:
      if (text_window_menu_hook && !autoscroll_direction) text_window_menu_hook(n, x, y);
      return;
    default: return;
  }
}

std::array<unsigned, 2> text_window_revisions() { return {text_areas[1].lines_revision, text_areas[2].lines_revision}; }

// A click into a text window while a command runs waits until the command has ended, and by
// then the lines it was aimed at may have given way to the command's output: taken then, it
// would land on a number of the new lines and show its value, or follow their link, though
// the user never pointed at it.
void drop_mouse_over_changed_lines(const std::array<unsigned, 2>& before) {
  for (const int n : {1, 2}) {
    const text_area& a = text_areas[n];
    if (a.lines_revision == before[n - 1] || a.window == platform::no_window) continue;
    // Each look takes in first what the hand did up to now, also what the command gave no
    // chance to reach the queue.
    platform::Message m;
    while (platform::peek_message(m, a.window, platform::msg_mouse_first, platform::msg_mouse_last, true)) {
    }
  }
}

void reset_text_window_mouse() {
  stop_autoscroll();
  if (click_timer) platform::kill_thread_timer(click_timer);
  click_timer = 0;
  click_copy = false;
  pressed_line = -1;
  mouse_busy = false;
}

// The browse list of the preview window: its rows in text area 0, the highlighted row, the
// keys and the dragging mouse that move it, and the debounced report of the row where they
// stop; the preview window's status line.

#include "textout/browse_list.h"

#include <algorithm>

#include "Platform/Timers.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"

browse_callback_fn browse_callback = nullptr;
int browse_active = 0;
int list_row = -1;
std::string status_text;
void (*preview_end_hook)() = nullptr;

namespace {

constexpr int list_area = 0;

std::uintptr_t row_timer = 0;
// The row reported last by the mouse: a double click on it chooses it.
int last_reported_row = -1;
// A press in the list came before the release that reports.
bool list_pressed = false;

text_area& list() { return text_areas[list_area]; }

const char* row_text(int row) {
  text_area& a = list();
  if (row < 0 || row >= a.line_count || a.capacity <= 0) return nullptr;
  return a.line(row);
}

void repaint_row(int row) {
  text_area& a = list();
  const int offset = row - a.top_line;
  if (row < 0 || offset < 0 || offset >= a.visible_rows || row >= a.line_count) return;
  select_text_area(list_area);
  paint_text_row(a.top_margin + offset * a.row_height, row, 1);
}

void stop_row_timer() {
  if (row_timer) platform::kill_thread_timer(row_timer);
  row_timer = 0;
}

void list_row_timer_proc(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
  stop_row_timer();
  if (list_row < 0) return;
  browse_event event;
  event.kind = browse_kind_selected;
  event.row = list_row;
  event.text = row_text(list_row);
  // The keys only choose what is previewed; a refusal has nobody to tell.
  send_browse_event(event);
  draw_current_cell(-1);
}

void restart_row_timer() {
  stop_row_timer();
  row_timer = platform::set_thread_timer(list_row_delay_ms, list_row_timer_proc);
}

void list_drag_scroll_timer_proc(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
  stop_held_key_timer();
  const text_area& a = list();
  int target = -1;
  if (held_key == held_up && a.top_line > 0) target = a.top_line - 1;
  else if (held_key == held_down && a.top_line + a.visible_rows < a.line_count) target = a.top_line + a.visible_rows;
  if (target < 0) {
    held_key = 0;
    return;
  }
  highlight_list_row(target);
  start_held_key_timer(list_drag_step_ms, list_drag_scroll_timer_proc);
}

void start_drag_scroll(char direction) {
  if (held_key == direction && held_key_timer_running()) return;
  stop_held_key();
  held_key = direction;
  list_drag_scroll_timer_proc(platform::no_window, 0, 0, 0);
}

void report_mouse_row(bool double_click) {
  if (list_row < 0) return;
  browse_event event;
  event.row = list_row;
  event.text = row_text(list_row);
  if (double_click && list_row == last_reported_row) {
    event.kind = browse_kind_chosen;
    last_reported_row = -1;
  } else {
    event.kind = browse_kind_selected;
    last_reported_row = list_row;
  }
  const int status = send_browse_event(event);
  if (status != 0) msg_report_error(status);
  else if (event.kind == browse_kind_selected) draw_current_cell(-1);
}

}  // namespace

void msg_status(int n, message_args args) {
  status_text = n == 0 ? std::string() : format_message(msg_lookup(n, nullptr), args);
  if (status_text.size() > status_text_limit) status_text.resize(status_text_limit);
  if (textout_hooks.show_status_text) textout_hooks.show_status_text(status_text.c_str());
}

void select_list_row(int count, int row) {
  text_area& a = list();
  if (row < 0) {
    const int old = list_row;
    list_row = -1;
    repaint_row(old);
    return;
  }
  // Clearing the pane makes it the output target, where the caller prints the rows.
  clear_text_area(list_area, 0);
  list_row = row;
  last_reported_row = -1;
  if (count != 0) a.top_line = std::max(0, std::min(row - (a.visible_rows - 1) / 2, count - a.visible_rows));
}

void highlight_list_row(int n) {
  text_area& a = list();
  if (n == list_row || a.line_count == 0) return;
  const int old = list_row;
  list_row = n;
  repaint_row(old);
  if (n < 0) return;
  select_text_area(list_area);
  if (n < a.top_line) scroll_area_up(a.top_line - n);
  else if (n >= a.top_line + a.visible_rows) scroll_area_down(n - a.top_line - a.visible_rows + 1);
  else repaint_row(n);
  update_scroll_bars(list_area);
}

bool browse_list_has_keyboard() { return browse_active != 0 && sheet_level > 0 && active_area == list_window_slot; }

void browse_list_key(int key) {
  if (key_busy || held_key_timer_running() || cell_entered_timer_running()) return;
  if (cell_edit_active != 0 && cell_edit_active != -1) return;
  int row = 0;
  if (key == vk_up) row = list_row < 0 ? 0 : list_row - 1;
  else if (key == vk_down) row = list_row < 0 ? 0 : list_row + 1;
  else return;
  if (row < 0) return;
  if (row < list().line_count) {
    key_busy = 1;
    highlight_list_row(row);
  }
  restart_row_timer();
  key_busy = 0;
}

void browse_list_mouse(std::uintptr_t, std::intptr_t point, std::uint32_t message) {
  text_area& a = list();
  if (a.capacity <= 0) return;
  const bool left_held = message == platform::msg_left_down || message == platform::msg_mouse_move;
  if (message == platform::msg_mouse_move && !list_pressed) return;
  if (left_held) {
    if (message == platform::msg_left_down) {
      list_pressed = true;
      if (a.window != platform::no_window) platform::set_capture(a.window);
    }
    const int y = platform::point_y(point) - a.top_margin;
    if (y < 1) {
      start_drag_scroll(held_up);
      return;
    }
    int row = y / std::max(1, a.row_height);
    const int lines = a.line_count - a.top_line;
    if (lines <= a.visible_rows) row = std::min(row, lines - 1);
    if (row >= a.visible_rows) {
      start_drag_scroll(held_down);
      return;
    }
    stop_held_key();
    if (row >= 0) highlight_list_row(a.top_line + row);
    return;
  }
  if (message != platform::msg_left_up && message != platform::msg_left_double) return;
  const bool pressed = list_pressed || message == platform::msg_left_double;
  list_pressed = false;
  platform::release_capture();
  stop_held_key();
  if (pressed) report_mouse_row(message == platform::msg_left_double);
}

int send_browse_event(browse_event event) { return browse_callback ? browse_callback(event) : 0; }

void end_browse_list() {
  if (!browse_active) return;
  browse_active = 0;
  stop_row_timer();
  if (preview_end_hook) preview_end_hook();
  const browse_callback_fn callback = browse_callback;
  browse_callback = nullptr;
  if (callback) {
    browse_event event;
    event.kind = browse_kind_closed;
    callback(event);
  }
  msg_status(0);
  if (textout_hooks.hide_window_slot) textout_hooks.hide_window_slot(preview_slot);
}

void reset_browse_list() {
  stop_row_timer();
  browse_callback = nullptr;
  browse_active = 0;
  list_row = -1;
  last_reported_row = -1;
  list_pressed = false;
  status_text.clear();
  preview_end_hook = nullptr;
}

// Procedures save and restore a screen layout: the screen metrics, the placement of every
// slot's window and the button sets named by each slot's option bytes, and which slot the
// frame's, the current text window's and the current graphics window's sets belong to.

#include <cstdint>

#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "shell/shell_builtins.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/tool_buttons.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

constexpr int slot_window_placement = 51;
constexpr int metric_count = 11;
constexpr int metric_and_layout_count = 17;
constexpr int placement_columns = 5;
constexpr int option_rows = 39;
constexpr int option_columns = 9;
// An iconic window's size: what a minimized MDI child shrinks to.
constexpr int minimized_width = 160;
constexpr int minimized_height = 28;

// An int array of at least rows x columns, or null. Procedures have no two-dimensional
// locals: a vector is taken as consecutive rows of the least width.
std::int32_t* int_table(int i, int rows, int columns, int& stride) {
  const ccl_value* v = builtin_argument(i);
  if (!v || v->type != ccl_type_int || !v->value.p || v->dim1 <= 0) return nullptr;
  const bool vector = v->dim2 == 0;
  stride = vector ? (rows == 1 ? v->dim1 : columns) : v->dim2;
  const int have_rows = vector ? v->dim1 / stride : v->dim1;
  if (have_rows < rows || stride < columns) return nullptr;
  return static_cast<std::int32_t*>(v->value.p);
}

int screen_metrics() {
  int stride = 0;
  std::int32_t* a = int_table(0, 1, metric_count, stride);
  if (!a) {
    ccl_return_int(0);
    return 0;
  }
  const platform::Rect mdi = platform::mdi_client_rect(main_window);
  const platform::Rect screen = platform::screen_rect();
  const int bar = platform::system_metric(platform::SystemMetric::scroll_bar_width);
  const int caption = platform::system_metric(platform::SystemMetric::caption);
  const std::int32_t values[metric_count] = {mdi.width(),
                                             mdi.height(),
                                             screen.width(),
                                             screen.height(),
                                             screen.width(),
                                             screen.height() - caption,
                                             minimized_width,
                                             minimized_height,
                                             bar,
                                             bar,
                                             caption};
  for (int k = 0; k < metric_count; ++k) a[k] = values[k];
  if (stride >= metric_and_layout_count) gfx_layout_get(a + metric_count);
  ccl_return_int(1);
  return 0;
}

// The editor is a window of its own: its rows are kept relative to the MDI client.
platform::Point editor_offset() {
  const platform::Point origin = platform::mdi_client_origin(main_window);
  return {origin.x + 2, origin.y + 2};
}

int window_placement() {
  int stride = 0;
  std::int32_t* a = int_table(0, window_slot_count, placement_columns, stride);
  if (!a) {
    ccl_return_int(0);
    return 0;
  }
  if (argument_int(1) == 0) {
    int shown = 0;
    for (int slot = 0; slot < window_slot_count; ++slot) {
      std::int32_t* row = a + slot * stride;
      for (int k = 0; k < placement_columns; ++k) row[k] = 0;
      const window_slot& s = window_table[static_cast<size_t>(slot)];
      if (!s.window) continue;
      const slot_placement p = get_window_slot_placement(slot);
      const platform::ShowCommand state = platform::window_show_state(s.window);
      row[0] = !s.shown ? 0 : state == platform::show_minimized ? 1 : state == platform::show_maximized ? 3 : 2;
      row[1] = p.x;
      row[2] = p.y;
      row[3] = p.width;
      row[4] = p.height;
      if (slot == editor_slot) {
        row[1] -= editor_offset().x;
        row[2] -= editor_offset().y;
      }
      shown += s.shown ? 1 : 0;
    }
    ccl_return_int(shown);
    return 0;
  }
  for (int slot = 1; slot < window_slot_count; ++slot) {
    const std::int32_t* row = a + slot * stride;
    const window_slot& s = window_table[static_cast<size_t>(slot)];
    if (!s.window) continue;
    switch (row[0]) {
      case 2: {
        int x = row[1];
        int y = row[2];
        if (slot == editor_slot) {
          x += editor_offset().x;
          y += editor_offset().y;
        }
        platform::move_window(s.window, {x, y, x + row[3], y + row[4]});
        // Laid out at the new size at once: the next line sees the window's contents there.
        platform::settle_geometry(s.window);
        set_window_slot_rect(slot, x, y, row[3], row[4]);
        break;
      }
      case 3: platform::show_window(s.window, platform::show_maximized); break;
      case 4: platform::show_window(s.window, platform::show_minimized); break;
      case 5:
        platform::show_window(s.window, platform::show_normal);
        activate_window_slot(slot);
        break;
      default: break;
    }
  }
  ccl_return_int(0);
  return 0;
}

int window_options() {
  int stride = 0;
  std::int32_t* a = int_table(0, option_rows, option_columns, stride);
  if (!a) {
    ccl_return_int(0);
    return 0;
  }
  const bool set = argument_int(1) != 0;
  for (int slot = 0; slot < option_rows; ++slot) {
    if (slot >= 4 && slot <= 6) continue;
    std::int32_t* row = a + slot * stride;
    const bool exists = window_slot_exists(slot) != 0;
    if (set) {
      if (!exists || row[0] == 0) continue;
      for (int i = 0; i < 8; ++i) set_window_slot_byte(slot, i, row[i + 1]);
      if (build_tool_buttons(slot) != 0) msg_box(status_no_room);
      continue;
    }
    row[0] = 0;
    for (int i = 0; i < 8; ++i) row[i + 1] = exists ? window_slot_byte(slot, i) : 0;
  }
  if (set) ccl_menus_stale = 1;
  ccl_return_int(1);
  return 0;
}

int window_placement_commands() {
  switch (ccl_command) {
    case 213: return screen_metrics();
    case 214: return window_placement();
    case 215: return window_options();
    case 217: ccl_return_int(button_sets_slot(argument_int(0))); return 0;
    default: return 0;
  }
}

}  // namespace

void register_window_placement_builtins() { ccl_builtin_table[slot_window_placement] = window_placement_commands; }

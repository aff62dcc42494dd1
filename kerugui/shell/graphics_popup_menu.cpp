// The right-button menu of a graphics window: a choice question whose list (list 89) the
// list source greys and thins for the current window, and the window action its answer
// names. Also re-running the drawing command a window keeps with its arguments, and the
// questions which graphics window opens next and which are shown.

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "shell/graphics_windows.h"
#include "shell/shell_builtins.h"
#include "shell/slot_windows.h"
#include "shell/tool_buttons.h"
#include "shell/window_popup_menus.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

constexpr int slot_popup_choices = 0;
constexpr int slot_graphics_window = 16;
constexpr int command_popup_menu = 60;
constexpr int command_rerun = 80;
constexpr int command_next_free_window = 79;
constexpr int command_window_shown = 81;
constexpr int command_slider_window_shown = 82;
constexpr int descriptor_menu = 88;
constexpr int descriptor_items = 89;

constexpr int tool_button_set = 6;  // the graphics windows' button set

constexpr int max_zoom = 16000;
constexpr int no_zoom = 1000;

enum item : int {
  item_update,
  item_rerun,
  item_zoom_in,
  item_zoom_out,
  item_unzoom,
  item_zoom_at_point,
  item_print,
  item_copy,
  item_export,
  item_hold,
  item_release,
  item_hide_tools,
  item_show_tools,
  item_clear,
};

bool flag(int n) { return ccl_flag_test(n) != 0; }

bool any_tool_set(int n) {
  for (const std::int8_t b : window_table[static_cast<std::size_t>(n + gfx_slot_offset)].tool_slots) {
    if (b != 0) return true;
  }
  return false;
}

// Slot 0: the items of list 89 that apply to the current graphics window.
int gfx_popup_choices() {
  ccl_load_argument_list(descriptor_items);
  const int n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window) return 0;
  const graphics_window_record& w = gfx_windows[static_cast<std::size_t>(n)];
  if (w.zoom >= max_zoom) grey_items({item_zoom_in});
  if (w.zoom <= no_zoom) grey_items({item_zoom_out, item_unzoom});
  if (!flag(flag_graphics_has_picture)) grey_items({item_print, item_copy, item_export});
  if (w.held) {
    remove_items({item_hold});
    grey_items({item_update});
  } else {
    remove_items({item_release});
    if (w.redraw_command.empty() || flag(flag_argument_dialog_open)) grey_items({item_update});
  }
  if (w.stored_command < 1 || w.stored_arg_count < 1 || w.held || flag(flag_argument_dialog_open)) {
    grey_items({item_rerun});
  }
  remove_items({any_tool_set(n) ? item_show_tools : item_hide_tools});
  compact_list();
  return 0;
}

void set_tool_sets(int n, bool shown) {
  auto& bytes = window_table[static_cast<std::size_t>(n + gfx_slot_offset)].tool_slots;
  bytes.fill(0);
  if (shown) bytes[0] = tool_button_set;
  if (build_tool_buttons(n + gfx_slot_offset) != 0) msg_report_error(status_no_room);
  ccl_menus_stale = 1;
}

// Item 5: the view centred on the pixel last clicked, at the zoom it has.
void zoom_at_point(int n, platform::Point p) {
  double fx = 0, fy = 0;
  if (gfx_point_to_unit(n, p.x, p.y, fx, fy) == 0) gfx_zoom(1, fx, 1 - fy);
}

void report_box(int status) {
  if (status != 0 && status != status_prepared) msg_box(status);
}

void run_item(int n, int chosen, platform::Point point) {
  switch (chosen) {
    case item_update: {
      const int status = run_window_update(n);
      if (status != 0) msg_report_error(status);
      break;
    }
    case item_rerun: report_box(rerun_window_command()); break;
    case item_zoom_in: gfx_zoom(2, -1, -1); break;
    case item_zoom_out: gfx_zoom(0.5, -1, -1); break;
    case item_unzoom: gfx_zoom(0, -1, -1); break;
    case item_zoom_at_point: zoom_at_point(n, point); break;
    case item_print: report_box(gfx_print(0, 0, "")); break;
    case item_copy: report_box(gfx_metafile("", 2)); break;
    case item_export: report_box(gfx_print(1, 1, "")); break;
    case item_hold:
    case item_release: gfx_window_hold(chosen == item_hold, n); break;
    case item_hide_tools:
    case item_show_tools: set_tool_sets(n, chosen == item_show_tools); break;
    case item_clear: gfx_clear(0); break;
    default: break;
  }
}

// Slot 16's codes that belong to the shell (the pop-up menu, the re-run and the questions
// about the window table); the others go to the graphics layer's built-in.
ccl_builtin graphics_window_codes = nullptr;

int graphics_window_command() {
  switch (ccl_command) {
    case command_popup_menu: {
      const int n = gfx_output_window;
      if (n < 1 || n >= gfx_preview_window) return 0;
      const graphics_window_record& w = gfx_windows[static_cast<std::size_t>(n)];
      gfx_popup_menu(n, w.width_px / 2, w.height_px / 2);
      return 0;
    }
    case command_rerun: return rerun_window_command();
    case command_next_free_window: {
      // All 32 taken is the command's failure, so a line opening "a new window" stops there.
      const int n = next_free_gfx_window();
      ccl_return_int(n);
      return n < 0 ? n : 0;
    }
    case command_window_shown: ccl_return_int(gfx_window_shown(argument_int(0))); return 0;
    case command_slider_window_shown: ccl_return_int(slider_window_shown() ? 1 : 0); return 0;
    default: return graphics_window_codes ? graphics_window_codes() : not_available_cmd();
  }
}

}  // namespace

void gfx_popup_menu(int n, int x, int y) {
  gfx_menu_window = n;
  menu_point = {x, y};
  ccl_value chosen{};
  if (ccl_prompt_argument(descriptor_menu, chosen) == 0) {
    // The menu is answered: a question the action asks brings its own list, or none.
    ccl_list_count = 0;
    run_item(n, chosen.value.i, {x, y});
    // Chosen from the menu, not typed: what the item printed (an export's or a print's
    // file) shows now, not with the next command's output.
    refresh_output_window();
  }
  activate_window_slot(n + gfx_slot_offset);
  gfx_menu_window = 0;
  menu_point = {};
}

int rerun_window_command() {
  const int n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window) return 0;
  const graphics_window_record& w = gfx_windows[static_cast<std::size_t>(n)];
  if (w.stored_command < 1 || w.stored_command >= static_cast<int>(ccl_command_rows.size())) {
    return status_no_stored_command;
  }
  if (w.held) return status_window_held;
  const int slot = select_graphics_window(n, 0, 0, 0, 0);
  if (slot < 0) return slot;
  if (slot > 0) activate_window_slot(slot);
  const int builtin = ccl_command_rows[static_cast<std::size_t>(w.stored_command)].builtin_slot;
  if (builtin < 0 || builtin >= ccl_builtin_slot_count) return 0;
  // The command may store new arguments with the window while it runs: it reads a copy.
  std::vector<ccl_value> values = w.stored_args;
  std::array<ccl_value*, ccl_max_arguments> pointers{};
  for (std::size_t i = 0; i < values.size() && i < pointers.size(); ++i) pointers[i] = &values[i];
  return ccl_call_builtin(w.stored_command, std::span(pointers.data(), std::min(values.size(), pointers.size())));
}

void register_graphics_popup_builtins() {
  ccl_builtin_table[slot_popup_choices] = gfx_popup_choices;
  if (ccl_builtin_table[slot_graphics_window] != graphics_window_command) {
    graphics_window_codes = ccl_builtin_table[slot_graphics_window];
  }
  ccl_builtin_table[slot_graphics_window] = graphics_window_command;
}

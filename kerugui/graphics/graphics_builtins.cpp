// The built-ins of the graphics windows, as the slot table calls them: without parameters,
// reading the command's arguments from the run time's shared state.

#include "graphics/graphics_builtins.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "graphics/movies.h"
#include "graphics/sliders.h"
#include "graphics/stroke_font.h"
#include "graphics/window_controls.h"
#include "textout/textout.h"

namespace {

constexpr int slot_graphics_window = 16;
constexpr int slot_text_settings = 19;
constexpr int slot_draw = 20;
constexpr int slot_polygon = 21;
constexpr int slot_zoom = 24;
constexpr int slot_movie = 26;
constexpr int slot_bitmap_series = 27;
constexpr int slot_movie_step = 28;
constexpr int slot_layout = 50;
constexpr int slot_print_window = 114;
constexpr int command_print_graphics = 320;
constexpr int print_selection_or_output = 3;
// Text heights are kept in tenths, as ints.
constexpr double largest_text_height = 2e8;

// An argument outside the bounds the command keeps, told with the bound.
int limit_refused(int status, int bound) {
  sink::msg_format(status, {bound});
  return status_prepared;
}

// Drawing goes to the current graphics window, window 1 when none is; a held one refuses.
bool drawing_refused() {
  gfx_ensure_output_window();
  return gfx_cur == nullptr || gfx_cur->held;
}

int draw_builtin() {
  if (drawing_refused()) return status_window_held;
  switch (ccl_command) {
    case 38: gfx_draw_rel(argument_double(0), argument_double(1)); break;
    case 39: gfx_draw(argument_double(0), argument_double(1)); break;
    case 40: gfx_move_rel(argument_double(0), argument_double(1)); break;
    case 41: gfx_move(argument_double(0), argument_double(1)); break;
    case 46: {
      // The viewport's fractions go into the picture as ten-thousandths and its text height as
      // tenths, ints both.
      constexpr double largest_fraction = 214748;
      for (int i = 0; i < 4; ++i) {
        if (const int status = refuse_real_outside(argument_double(i), -largest_fraction, largest_fraction))
          return status;
      }
      if (const int status = refuse_real_outside(argument_double(4), -largest_text_height, largest_text_height))
        return status;
      gfx_view_rect v{argument_double(0), argument_double(1), argument_double(2), argument_double(3),
                      static_cast<int>(argument_double(4) * 10 + 0.5)};
      gfx_window(1, 1, v);
      break;
    }
    case 47: {
      // Equal limits are refused with a message by gfx_window; the view stays.
      gfx_view_rect u{argument_double(1), argument_double(2), argument_double(3), argument_double(4), argument_int(0)};
      gfx_window(1, 2, u);
      break;
    }
    default: break;
  }
  return 0;
}

int polygon_builtin() {
  if (drawing_refused()) return status_window_held;
  const std::span<const double> x = array_argument<const double>(0, ccl_type_double);
  const std::span<const double> y = array_argument<const double>(1, ccl_type_double);
  // Never more points than both arrays hold.
  const int n = std::min({argument_int(2), static_cast<int>(x.size()), static_cast<int>(y.size())});
  if (n <= 0 && ccl_command != 49) return 0;
  switch (ccl_command) {
    case 48: gfx_polyline_points(x.data(), y.data(), n, argument_int(3)); break;
    case 49: gfx_fill_points(x.data(), y.data(), std::max(n, 0), argument_int(3)); break;
    case 50: gfx_segments(x.data(), y.data(), n); break;
    case 51: gfx_markers(x.data(), y.data(), n, argument_int(3), argument_double(4)); break;
    default: break;
  }
  return 0;
}

int graphics_window_builtin() {
  switch (ccl_command) {
    case 30: gfx_flush(1); return 0;
    case 43:
      if (gfx_output_window < 1) gfx_ensure_output_window();
      return gfx_define_colour(argument_int(0), argument_int(1), argument_int(2));
    case 70:
    case 71: gfx_window_hold(ccl_command == 70, argument_int(0)); return 0;
    case 72: {
      const int n = argument_int(0) == 0 ? gfx_output_window : argument_int(0);
      const bool held = n >= 1 && n < gfx_window_count && gfx_windows[static_cast<size_t>(n)].held;
      ccl_return_char(held ? 1 : 0);
      return 0;
    }
    case 53: return gfx_set_mouse_procedure(text_of(builtin_argument(0)));
    case 73:
      if (gfx_toggle_colours_hook) gfx_toggle_colours_hook(argument_int(0));
      return 0;
    case 74: gfx_window_close(argument_int(0)); return 0;
    case 75: {
      // A typed number names a window: the program's own choices (0 a new one, a negative
      // number the first one shown) are not the user's to type.
      const int n = argument_int(0);
      if (n < 1) return limit_refused(status_below_limit, 1);
      if (n > autodraw_window) return limit_refused(status_above_limit, autodraw_window);
      const int r = gfx_select_window(n, argument_int(3), argument_int(4), argument_int(1), argument_int(2));
      return r < 0 ? r : 0;
    }
    case 54: {
      const int r = slider_define_procedure(
          argument_int(0), argument_int(1), argument_int(2), text_of(builtin_argument(3)), text_of(builtin_argument(4)),
          argument_double(5), argument_double(6), argument_double(7), argument_int(8), text_of(builtin_argument(9)));
      return r < 0 ? r : 0;
    }
    case 55:
      return slider_set_by_key(argument_int(0), argument_int(1), argument_double(2), argument_double(3),
                               argument_double(4));
    case 56: slider_window_arrange(); return 0;
    case 57: slider_hide_all(); return 0;
    case 58: {
      double value = 0;
      const int r = slider_value_by_key(argument_int(0), value);
      ccl_return_double(r == 0 ? value : r);
      return r;
    }
    case 27:
    case 28:
    case 29:
    case 42:
    case 44:
    case 45:
    case 52:
    case 69:
    case 76: break;
    default:
      // The other codes of the slot (the pop-up menu) are not here.
      return not_available_cmd();
  }
  if (drawing_refused()) return status_window_held;
  switch (ccl_command) {
    case 27: gfx_mark(); break;
    case 28: gfx_undo_to_mark(); break;
    case 29: gfx_fill_viewport(); break;
    case 42: gfx_colour(argument_int(0)); break;
    case 44: gfx_line_style(argument_int(0)); break;
    case 45: gfx_marker(argument_int(0), argument_double(1)); break;
    case 52:
      if (ccl_flag_test(flag_graphics_output)) return gfx_clear(0);
      break;
    case 69: {
      const double aspect = argument_double(0);
      if (ccl_flag_test(flag_graphics_output)) {
        const int r = gfx_clear(argument_int(1) == 0 ? 1 : 2);
        if (r != 0) return r;
      }
      if (aspect != 0) {
        gfx_set_aspect(aspect);
        gfx_compute_user_transform();
        gfx_compute_pixel_transform(gfx_cur->viewport, gfx_cur->user_window.extra);
      }
      break;
    }
    case 76:
      if (gfx_set_title_hook) gfx_set_title_hook(gfx_output_window, text_of(builtin_argument(0)));
      break;
    default: break;
  }
  return 0;
}

// The spacings are kept as offsets, ints too: a real beyond what they hold is refused, not
// wrapped.
int text_settings_builtin() {
  constexpr int command_height = 36, command_spacing = 37;
  constexpr double largest_spacing = 2e9;
  const double a = argument_double(0), b = argument_double(1);
  if (ccl_command == command_height) {
    if (const int status = refuse_real_outside(a, 1, largest_text_height)) return status;
  } else if (ccl_command == command_spacing) {
    if (const int status = refuse_real_outside(a, -largest_spacing, largest_spacing)) return status;
    if (const int status = refuse_real_outside(b, -largest_spacing, largest_spacing)) return status;
  }
  return gfx_text_command(ccl_command, a, b);
}

// The six screen constants; the first four are the margins kept free around the graphics
// windows that the program places, and all six are kept in the settings.
// Margins that would leave the windows no room are refused before anything is kept: each
// margin is at least 0, and two opposite margins take at most half of the frame's client
// area.
int layout_builtin() {
  constexpr int msg_margin_below = -3987, msg_margin_above = -3988;
  static const char* const margin_names[4] = {"left", "top", "right", "bottom"};
  static const char* const extents[2] = {"width", "height"};
  int32_t values[6];
  for (int i = 0; i < 6; ++i) values[i] = argument_int(i);
  const platform::Rect frame = gfx_frame_client_hook ? gfx_frame_client_hook() : platform::Rect{};
  const int room[2] = {frame.width() / 2, frame.height() / 2};
  for (int i = 0; i < 4; ++i) {
    if (values[i] < 0) {
      sink::msg_format(msg_margin_below, {margin_names[i]});
      return status_prepared;
    }
  }
  // Of two opposite margins that take too much, the wider is named, with the room the other
  // leaves it.
  for (int axis = 0; gfx_frame_client_hook && axis < 2; ++axis) {
    const int wide = values[axis] > values[axis + 2] ? axis : axis + 2, other = (wide + 2) % 4;
    const int most = room[axis] - values[other];
    if (values[wide] > most) {
      sink::msg_format(msg_margin_above, {margin_names[wide], std::max(most, 0), margin_names[other], values[other],
                                          extents[axis], room[axis]});
      return status_prepared;
    }
  }
  gfx_layout_set(values);
  return 0;
}

int zoom_builtin() {
  if (gfx_output_window < 1) return 0;
  gfx_zoom(argument_double(0), argument_double(1), argument_double(2));
  return 0;
}

// Prints or writes the last current text window (319: the selection, else the last output
// in page mode, else all lines) or prints or exports the graphics window (320); each keeps
// the file and destination it used for the next start.
int print_window_builtin() {
  const std::string file = text_of(builtin_argument(2));
  if (ccl_command == command_print_graphics) return gfx_print(argument_int(0), argument_int(1), file);
  return print_text_window(0, argument_int(0), argument_int(1), print_selection_or_output, file.c_str());
}

// Print codes 31 (the plot's stored text) and 33 (text at the pen) into the current
// graphics window.
int print_into_window(bool stored, const std::string& text) {
  if (gfx_ensure_output_window() < 1 || gfx_cur->held) return status_window_held;
  if (stored) gfx_store_plot_text(text);
  else gfx_text_out(text);
  return 0;
}

}  // namespace

void register_graphics_builtins() {
  ccl_builtin_table[slot_graphics_window] = &graphics_window_builtin;
  ccl_builtin_table[slot_text_settings] = &text_settings_builtin;
  ccl_builtin_table[slot_draw] = &draw_builtin;
  ccl_builtin_table[slot_polygon] = &polygon_builtin;
  ccl_builtin_table[slot_zoom] = &zoom_builtin;
  ccl_builtin_table[slot_layout] = &layout_builtin;
  ccl_builtin_table[slot_movie] = &movie_command;
  ccl_builtin_table[slot_bitmap_series] = &bitmap_series_command;
  ccl_builtin_table[slot_movie_step] = &movie_step_command;
  ccl_builtin_table[slot_print_window] = &print_window_builtin;
  ccl_print_into_graphics = &print_into_window;
  register_plot_builtins();
}

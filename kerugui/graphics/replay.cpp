// Replaying a display list onto a device context: the only way a graphics window is
// painted (paint messages, flushes after deferred drawing, zoom, undo). Mode 0 paints
// everything, mode 1 paints what follows the mark in the background colour, mode 2 paints
// everything but text.

#include <cmath>
#include <string>

#include "base/base.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "ccl/ccl.h"
#include "graphics/gfx_state.h"

void gfx_paint_marker(platform::DeviceContext* dc, int kind, gfx_device_point p);
std::optional<std::string> gfx_fit_line(const std::string& line);

namespace {

constexpr const char* corrupt_text = "Graphics window update failed due to backing store corruption.";

void report_corruption() {
  if (ccl_host.main_loop_running && ccl_host.main_loop_running() && ccl_host.show_message_line) {
    ccl_host.show_message_line(2, corrupt_text);
  } else {
    sink::text_box(corrupt_text);
  }
}

class list_reader {
 public:
  list_reader(const graphics_window_record& w, int at) : w_(w), at_(at) {}
  // The next word, or 0 past the written part (a damaged count ends there).
  int next() { return at_ < w_.list_end ? w_.list_start[at_++] : (at_++, 0); }
  bool fits(int words) const { return at_ + words <= w_.list_end; }
  gfx_device_point point() {
    const int x = next();
    const int y = next();
    return {x + gfx_state.centre_x, y + gfx_state.centre_y};
  }
  std::string text(int words) {
    std::string t;
    for (int k = 0; k < words; ++k) {
      const auto word = static_cast<uint16_t>(next());
      t += static_cast<char>(word & 0xFF);
      t += static_cast<char>(word >> 8);
    }
    const size_t nul = t.find('\0');
    if (nul != std::string::npos) t.resize(nul);
    return t;
  }

 private:
  const graphics_window_record& w_;
  int at_;
};

void load_settings_defaults() { gfx_load_text_defaults(); }

// The working view of the replay: transforms follow it, the record's own view returns
// at the end.
struct working_view {
  gfx_view_rect viewport;
  int equal = 0;
  void apply() {
    gfx_cur->user_window.extra = equal;
    gfx_compute_pixel_transform(viewport, equal);
  }
};

void paint_polyline(platform::DeviceContext& dc, list_reader& r, int count, int equal) {
  for (int i = 0; i < count; ++i) gfx_state.pending[static_cast<size_t>(i)] = r.point();
  if (equal) {
    gfx_state.pending_count = 0;
    gfx_flush_pending(&dc, count);
  } else {
    gfx_state.pending_count = count;
    gfx_paint_run(&dc);
  }
  gfx_state.pending_count = 0;
}

void paint_fill_viewport(platform::DeviceContext& dc, const gfx_view_rect& v) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  gfx_viewport_to_device(v.x_min, v.y_min, x0, y0);
  gfx_viewport_to_device(v.x_max, v.y_max, x1, y1);
  const gfx_device_point c0{static_cast<int32_t>(x0), static_cast<int32_t>(y0)};
  const gfx_device_point c1{static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
  const gfx_device_point corners[5] = {{c0.x, c1.y}, {c1.x, c1.y}, {c1.x, c0.y}, {c0.x, c0.y}, {c0.x, c1.y}};
  if (plot_file_fd >= 0) {
    gfx_plot_run(corners, 5, false);
    return;
  }
  // The rectangle is painted without the equal-scale correction of the pixel transform.
  const gfx_int_pair saved_offset = gfx_state.equal_offset;
  const gfx_int_pair saved_scale = gfx_state.pixel_scale;
  double g = 0, h = 0, l = 0;
  gfx_zoom_offsets(g, h, l);
  gfx_state.equal_offset = {0, 0};
  gfx_state.pixel_scale = {static_cast<int32_t>(262144 / gfx_state.device_width * g * gfx_cur->width_px),
                           static_cast<int32_t>(262144 / gfx_state.device_height * g * gfx_cur->height_px)};
  platform::Point pixels[5];
  for (int i = 0; i < 5; ++i) pixels[i] = gfx_device_to_pixel(corners[i]);
  gfx_state.equal_offset = saved_offset;
  gfx_state.pixel_scale = saved_scale;
  gfx_paint_pixel_polygon(&dc, pixels, 5);
}

void invalidate_viewport(const gfx_view_rect& v) {
  const graphics_window_record& w = *gfx_cur;
  if (w.window == platform::no_window) return;
  const double W = w.width_px, H = w.height_px;
  platform::invalidate(w.window,
                       platform::Rect{static_cast<int>(W * v.x_min), static_cast<int>(H * (1 - v.y_max)),
                                      static_cast<int>(W * v.x_max), static_cast<int>(H * (1 - v.y_min))},
                       true);
}

void draw_text_item(platform::DeviceContext& dc, list_reader& r, int code, int words, const working_view& view) {
  gfx_device_point at = r.point();
  double u = 0, v = 0;
  if (code == gfx_item_rotated_text) {
    u = r.next();
    v = r.next();
  }
  const std::string text = r.text(words);
  gfx_set_text_geometry_from_settings(view.viewport, view.equal);
  gfx_text_geometry& g = gfx_text_geom;
  g.pos_x = at.x + g.along_x * u - g.across_x * v;
  g.pos_y = at.y + g.along_y * u + g.across_y * v;
  std::string line = text;
  if (gfx_text_follows_window_shape(view.viewport, view.equal)) {
    const std::optional<std::string> visible = gfx_fit_line(text);
    if (!visible) return;
    line = *visible;
  }
  gfx_paint_text_line(&dc, line);
}

}  // namespace

void gfx_replay(platform::DeviceContext& dc, int mode) {
  if (!gfx_cur || !gfx_paint_now || !gfx_cur->list_start) return;
  graphics_window_record& w = *gfx_cur;
  w.colour = 1;
  gfx_current_colour = 1;
  gfx_state.cycle_position = 1;
  gfx_end_pending();
  if (mode == 1 && w.list_mark < 0) return;
  working_view view;
  const int own_equal = w.user_window.extra;
  int start = 0;
  if (mode == 1) {
    start = w.list_mark;
    view.viewport = w.mark_viewport;
    view.equal = w.mark_equal_scale;
    w.colour = 0;
  }
  w.line_style = 0;
  w.fill_colour = 0;
  gdi_selected_colour = -1;
  view.apply();
  const gfx_state_record saved = gfx_state;
  text_defaults[0] = gfx_default_text_height(view.viewport, view.equal);
  load_settings_defaults();
  gfx_replaying = 1;

  list_reader r(w, start);
  int first_erased_list = 0;
  for (;;) {
    const int word = r.next();
    if (word == 0) break;
    const int code = word & 0x7800;
    const int value = word & 0x7FF;
    switch (code) {
      case gfx_item_colour:
        if (mode != 1) w.colour = value;
        if (plot_file_fd >= 0) gfx_plot_select_pen(value);
        break;
      case gfx_item_viewport: {
        const int x0 = r.next(), y0 = r.next(), x1 = r.next(), y1 = r.next();
        view.viewport = {x0 / 10000.0, x1 / 10000.0, y0 / 10000.0, y1 / 10000.0, value};
        view.apply();
        if (mode == 1) invalidate_viewport(view.viewport);
        break;
      }
      case gfx_item_text_settings:
        if (value == 0) {
          gfx_state.text_angle = static_cast<int16_t>(r.next());
          gfx_state.char_spacing = static_cast<int16_t>(r.next());
          gfx_state.line_spacing = static_cast<int16_t>(r.next());
          const int packed = static_cast<int16_t>(r.next());
          gfx_state.text_height = packed & 0xFF;
          gfx_state.text_slant = packed >> 8;
          gfx_state.text_is_default = 0;
        } else {
          text_defaults[0] = gfx_default_text_height(view.viewport, view.equal);
          load_settings_defaults();
        }
        break;
      case gfx_item_text:
      case gfx_item_rotated_text:
        if (mode == 2) {
          for (int k = 0; k < 2 + (code == gfx_item_rotated_text ? 2 : 0) + value; ++k) r.next();
        } else {
          draw_text_item(dc, r, code, value, view);
        }
        break;
      case gfx_item_markers: {
        const int kind_size = r.next();
        const int kind = (kind_size >> 8) & 0xFF;
        const int s = kind_size & 0xFF;
        gfx_marker_cell_for(view.viewport, view.equal, s == 0 ? 10 : s);
        for (int i = 0; i < value; ++i) gfx_paint_marker(&dc, kind, r.point());
        break;
      }
      case gfx_item_dots: {
        std::vector<gfx_device_point> pts(static_cast<size_t>(value));
        for (gfx_device_point& p : pts) p = r.point();
        gfx_paint_dots(&dc, pts.data(), value);
        break;
      }
      case gfx_item_equal_scale:
        view.equal = value;
        view.apply();
        break;
      case gfx_item_fill_viewport: paint_fill_viewport(dc, view.viewport); break;
      case gfx_item_polyline:
        if (value > gfx_pending_capacity) {
          report_corruption();
          goto done;
        }
        paint_polyline(dc, r, value, view.equal);
        break;
      case gfx_item_plot_text: {
        const std::string text = r.text(value);
        if (plot_file_fd >= 0) gfx_hpgl_put(text.c_str(), 3);
        break;
      }
      case gfx_item_line_style:
        w.line_style = value % 5;
        if (plot_file_fd >= 0) gfx_plot_select_line_type(value);
        break;
      case gfx_item_fill_colour: w.fill_colour = value; break;
      case gfx_item_gl_list: {
        if (mode == 1) {
          // Lists made after the mark go; older ones stay for the repaint.
          for (int k = 0; k < (value == 1 ? 8 : 0); ++k) r.next();
          const int k = r.next();
          if (k >= 1 && (first_erased_list == 0 || k < first_erased_list)) first_erased_list = k;
          break;
        }
        double view_values[6] = {0, 0, 0, 0, 0, 0};
        if (value == 1) {
          const auto lo = static_cast<uint16_t>(r.next());
          const auto hi = static_cast<uint16_t>(r.next());
          const double scale = static_cast<int32_t>(lo | (static_cast<uint32_t>(hi) << 16)) / 10000.0;
          for (double& v : view_values) {
            v = static_cast<int16_t>(r.next());
            if (scale >= 1e-40) v /= scale;
          }
        }
        const int k = r.next();
        gfx_gl_paint(dc, gfx_output_window, k, value == 1, view.viewport, view_values);
        break;
      }
      default: report_corruption(); goto done;
    }
  }
done:
  if (first_erased_list > 0) gfx_gl_delete_lists(w, gfx_output_window, first_erased_list);
  gfx_replaying = 0;
  w.user_window.extra = own_equal;
  gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
  const int default_height = text_defaults[0];
  gfx_state.text_height = saved.text_height;
  gfx_state.char_spacing = saved.char_spacing;
  gfx_state.line_spacing = saved.line_spacing;
  gfx_state.font_family = saved.font_family;
  gfx_state.font_style = saved.font_style;
  gfx_state.font_weight = saved.font_weight;
  gfx_state.text_angle = saved.text_angle;
  gfx_state.text_slant = saved.text_slant;
  gfx_state.text_is_default = saved.text_is_default;
  text_defaults[0] = default_height;
  gfx_current_colour = w.colour;
}

void gfx_flush(int a) {
  if (gfx_output_window < 1) return;
  gfx_paint_target = gfx_cur->dc;
  if (a == 0) {
    gfx_end_pending();
  } else {
    gfx_end_pending();
    if (gfx_deferred) {
      gfx_deferred = 0;
      gfx_paint_now = 1;
      if (gfx_paint_target) gfx_fill_background(*gfx_paint_target);
    }
    if (gfx_paint_target) gfx_replay(*gfx_paint_target, 0);
  }
  gfx_update_ui_state();
}

void gfx_repaint(int a) {
  if (!gfx_cur) return;
  graphics_window_record& w = *gfx_cur;
  if (a > 0) {
    w.list_mark = -1;
    w.list_end = 0;
    if (w.list_start) w.list_start[0] = 0;
    ++w.list_version;
    w.viewport = gfx_view_rect{};
    w.user_window = gfx_view_rect{};
    w.colour = 1;
    gfx_current_colour = 1;
    w.line_style = 0;
    w.fill_colour = 0;
    w.aspect = 0.625;
    gfx_gl_delete_lists(w, gfx_output_window);
    gfx_set_aspect(w.aspect);
    gfx_compute_user_transform();
    gfx_compute_pixel_transform(w.viewport, 0);
    gfx_load_text_defaults();
    return;
  }
  if (a < 0 || !w.dc) return;
  gfx_fill_background(*w.dc);
  gfx_replay(*w.dc, 0);
}

void gfx_window_on_paint(int n) {
  if (n < 1 || n >= gfx_window_count) return;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  if (!w.list_start || w.window == platform::no_window || n == gfx_closing_window) {
    if (w.window != platform::no_window) platform::validate(w.window);
    return;
  }
  const int previous = gfx_output_window;
  if (n != previous) gfx_set_output_window(n);
  {
    platform::Painting painting(w.window);
    if (!gfx_deferred && gfx_output_window > 0) {
      if (!painting.erased()) gfx_fill_background(painting.dc());
      gfx_replay(painting.dc(), 0);
      gfx_update_ui_state();
    }
  }
  if (n != previous) gfx_set_output_window(previous > 0 ? previous : 0);
}

void gfx_undo_to_mark() {
  if (!gfx_cur) return;
  gfx_end_pending();
  graphics_window_record& w = *gfx_cur;
  if (w.list_mark < 0 || !w.list_start || w.list_start[w.list_mark] == 0) return;
  platform::DeviceContext* dc = w.dc;
  if (dc) gfx_replay(*dc, 1);
  w.list_end = w.list_mark;
  w.list_start[w.list_end] = 0;
  ++w.list_version;
  if (dc) gfx_replay(*dc, 2);
  if (w.window != platform::no_window) platform::update_window(w.window);
}

void gfx_update_ui_state() {
  const int n = gfx_output_window;
  if (n < 1 || !gfx_cur) {
    ccl_flag_clear(flag_graphics_has_picture);
    ccl_flag_clear(flag_slider_window_shown);
    ccl_flag_clear(flag_window_has_redraw_text);
    ccl_flag_clear(flag_window_has_stored_command);
    return;
  }
  const graphics_window_record& w = *gfx_cur;
  const bool picture = (w.list_start && w.list_start[0] != 0) || w.gl_list_count > 0;
  picture ? ccl_flag_set(flag_graphics_has_picture) : ccl_flag_clear(flag_graphics_has_picture);
  !w.redraw_command.empty() && !w.held ? ccl_flag_set(flag_window_has_redraw_text)
                                       : ccl_flag_clear(flag_window_has_redraw_text);
  w.stored_command >= 1 && !w.held ? ccl_flag_set(flag_window_has_stored_command)
                                   : ccl_flag_clear(flag_window_has_stored_command);
}

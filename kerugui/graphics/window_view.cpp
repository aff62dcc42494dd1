// Graphics-window records: attaching, selecting the output window, viewport and user
// window with equal scales, zoom about a centre, clearing.

#include <algorithm>
#include <cmath>
#include <utility>

#include <QImage>

#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "graphics/movies.h"
#include "graphics/whole_window.h"
#include "graphics/sliders.h"
#include "numerics/memory.h"

std::array<graphics_window_record, gfx_window_count> gfx_windows;
int gfx_output_window = 0;
graphics_window_record* gfx_cur = nullptr;
int gfx_paint_now = 0;
int gfx_deferred = 0;
int gfx_replaying = 0;
platform::DeviceContext* gfx_paint_target = nullptr;
gfx_state_record gfx_state;
std::array<int, 9> text_defaults = {10, 10, 20, 0, 0, 0, 0, 0, 1};

double gfx_label_scale() { return text_defaults[0] / 10.0; }

namespace {

constexpr int message_equal_limits = -2462;

void reset_view(graphics_window_record& w) {
  w.viewport = gfx_view_rect{};
  w.user_window = gfx_view_rect{};
  w.colour = 1;
  w.line_style = 0;
  w.fill_colour = 0;
  w.aspect = 0.625;
  gfx_current_colour = 1;
  gfx_state.cycle_position = 0;
}

void reset_zoom(graphics_window_record& w) {
  w.precision_shift = 18;
  w.zoom = 1000;
  w.zoom_centre_x = 5000;
  w.zoom_centre_y = 5000;
}

void empty_list(graphics_window_record& w) {
  w.list_mark = -1;
  w.list_end = 0;
  if (w.list_start) w.list_start[0] = 0;
  w.incomplete = false;
  ++w.list_version;
  // An empty window shows no lens, stale or not.
  w.shows_lens = false;
  if (w.lens_stale) {
    w.lens_stale = false;
    if (gfx_retitle_hook) gfx_retitle_hook(static_cast<int>(&w - gfx_windows.data()));
  }
}

// Equal scales: the user window widens about its middle so both axes get one scale.
void fit_equal_scales(graphics_window_record& w) {
  if (!w.user_window.extra) return;
  gfx_view_rect& u = w.user_window;
  const gfx_view_rect& v = w.viewport;
  const double ru = std::fabs((u.x_max - u.x_min) / (u.y_max - u.y_min));
  const double rv = (v.x_max - v.x_min) / ((v.y_max - v.y_min) * w.aspect);
  if (rv > ru) {
    const double k = rv / ru;
    const double x0 = (u.x_min * (1 + k) + u.x_max * (1 - k)) / 2;
    const double x1 = (u.x_min * (1 - k) + u.x_max * (1 + k)) / 2;
    u.x_min = x0;
    u.x_max = x1;
  } else if (ru > rv) {
    const double k = ru / rv;
    const double y0 = (u.y_min * (1 + k) + u.y_max * (1 - k)) / 2;
    const double y1 = (u.y_min * (1 - k) + u.y_max * (1 + k)) / 2;
    u.y_min = y0;
    u.y_max = y1;
  }
}

void apply_transforms(graphics_window_record& w) {
  gfx_set_aspect(w.aspect);
  gfx_compute_user_transform();
  gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
}

void show_scroll_bars(graphics_window_record& w) {
  if (w.window == platform::no_window) return;
  const bool zoomed = w.zoom > 1000;
  platform::show_window_scroll_bar(w.window, platform::ScrollBarKind::horizontal, zoomed);
  platform::show_window_scroll_bar(w.window, platform::ScrollBarKind::vertical, zoomed);
  if (!zoomed) return;
  const int P = 500000 / w.zoom;
  const auto set = [&](platform::ScrollBarKind kind, int centre) {
    platform::set_window_scroll_info(w.window, kind, {P, P + 999, 2 * P, std::clamp(centre / 10, P, 1000 - P)});
  };
  set(platform::ScrollBarKind::horizontal, w.zoom_centre_x);
  set(platform::ScrollBarKind::vertical, w.zoom_centre_y);
}

}  // namespace

void gfx_load_text_defaults() {
  gfx_state_record& s = gfx_state;
  s.text_height = text_defaults[0];
  s.char_spacing = text_defaults[1];
  s.line_spacing = text_defaults[2];
  s.font_family = text_defaults[3];
  s.font_style = text_defaults[4];
  s.font_weight = text_defaults[5];
  s.text_angle = text_defaults[6];
  s.text_slant = text_defaults[7];
  s.text_is_default = text_defaults[8];
}

void gfx_window_attach(int n, int width, int height, platform::Window window, platform::DeviceContext* dc) {
  if (n < 1 || n >= gfx_window_count) return;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  gfx_cur = &w;
  if (w.gl_list_count > 0 || w.gl_glyph_lists > 0) gfx_gl_delete_lists(w, n);
  w.gl_context.reset();
  w.gl_context_failed = false;
  w.width_px = width;
  w.height_px = height;
  w.window = window;
  w.dc = dc;
  if (dc) dc->set_background_mode(platform::BackgroundMode::transparent);
  gfx_free_list(w);
  reset_view(w);
  reset_zoom(w);
  w.attached = true;
  show_scroll_bars(w);
  if (window != platform::no_window) platform::validate(window);
  if (gfx_state.pending_capacity == 0) {
    gfx_state.pending_capacity = gfx_pending_capacity;
    gfx_set_aspect(0.625);
  }
  gfx_compute_user_transform();
  // The output window's pending polyline and drawing stay in its own record, never in the
  // window just attached.
  if (gfx_output_window > 0 && gfx_output_window != n) gfx_cur = &gfx_windows[static_cast<size_t>(gfx_output_window)];
}

void gfx_window_detach(int n) {
  if (n < 1 || n >= gfx_window_count) return;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  if (n == gfx_output_window) gfx_set_output_window(-1);
  gfx_gl_delete_lists(w, n);
  gfx_free_list(w);
  // A shell window stays, hidden, with its canvas and size for its next opening; a canvas
  // of our own goes with the picture.
  graphics_window_record empty;
  if (!w.own_canvas) {
    empty.window = w.window;
    empty.dc = w.dc;
    empty.width_px = w.width_px;
    empty.height_px = w.height_px;
    empty.attached = w.attached;
  }
  empty.swap_colours = w.swap_colours;
  w = std::move(empty);
}

void gfx_window_on_size(int n, int width, int height) {
  if (n < 1 || n >= gfx_window_count) return;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  w.width_px = width;
  w.height_px = height;
  if (gfx_cur && gfx_output_window >= 1) gfx_compute_pixel_transform(gfx_cur->viewport, gfx_cur->user_window.extra);
}

namespace {

// While a slider change runs, a window without a mark is only recorded; the change
// repaints it once at its end.
void defer_to_slider_repaint(int n) {
  if (!slider_update_active || gfx_windows[static_cast<size_t>(n)].list_mark >= 0) return;
  slider_repaint_pending[static_cast<size_t>(n)] = 1;
  gfx_paint_now = 0;
}

}  // namespace

platform::DeviceContext* gfx_set_output_window(int n) {
  if (n < 0) gfx_state.pending_count = 0;
  if (n >= gfx_window_count) n = 0;
  if (n > 0 && n == gfx_output_window) {
    gfx_paint_target = gfx_cur->dc;
    defer_to_slider_repaint(n);
    return gfx_cur->dc;
  }
  if (gfx_cur && gfx_output_window > 0) gfx_end_pending();
  if (n > 0) {
    graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
    gfx_output_window = n;
    gfx_state.output_slot = n + gfx_slot_offset;
    gfx_state.dl_failed = 0;
    gfx_deferred = 0;
    gfx_paint_now = 1;
    gfx_cur = &w;
    if (gfx_state.pending_capacity == 0) gfx_state.pending_capacity = gfx_pending_capacity;
    gfx_allocate_list(w);
    gfx_current_colour = w.colour;
    gfx_set_aspect(w.aspect);
    gfx_compute_user_transform();
    gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
    gfx_load_text_defaults();
    gfx_paint_target = w.dc;
    ccl_flag_set(flag_graphics_output);
    defer_to_slider_repaint(n);
    return w.dc;
  }
  gfx_output_window = 0;
  gfx_cur = nullptr;
  gfx_paint_target = nullptr;
  gfx_state.output_slot = 0;
  ccl_flag_clear(flag_graphics_output);
  return nullptr;
}

int (*gfx_select_window_hook)(int n, int x, int y, int w, int h) = nullptr;
void (*gfx_set_title_hook)(int n, const std::string& title) = nullptr;
void (*gfx_retitle_hook)(int n) = nullptr;
bool (*gfx_window_shown_hook)(int n) = nullptr;
void (*gfx_hide_window_hook)(int n) = nullptr;

bool gfx_window_open(int n) {
  if (n < 1 || n >= gfx_window_count) return false;
  return gfx_window_shown_hook ? gfx_window_shown_hook(n) : gfx_windows[static_cast<size_t>(n)].attached;
}

int gfx_window_allocate_list(int n) {
  if (n < 1 || n >= gfx_window_count) return 0;
  return gfx_allocate_list(gfx_windows[static_cast<size_t>(n)]) ? 0 : status_no_room;
}

int gfx_select_window(int n, int x, int y, int w, int h) {
  if (gfx_select_window_hook) return gfx_select_window_hook(n, x, y, w, h);
  if (n < 1 || n >= gfx_preview_window) return 0;
  gfx_attach_own_canvas(n, w, h);
  gfx_set_output_window(n);
  return 0;
}

void gfx_attach_own_canvas(int n, int w, int h) {
  graphics_window_record& record = gfx_windows[static_cast<size_t>(n)];
  if (record.attached) return;
  const int width = w > 0 ? w : 1000;
  const int height = h > 0 ? h : 625;
  const platform::Colour background = gfx_white_background ? platform::rgb(255, 255, 255) : platform::rgb(0, 0, 0);
  auto canvas = std::make_shared<platform::Bitmap>(width, height, background);
  auto dc = std::make_shared<platform::DeviceContext>(&canvas->image());
  gfx_window_attach(n, width, height, platform::no_window, dc.get());
  record.own_canvas = std::move(canvas);
  record.own_dc = std::move(dc);
}

int gfx_ensure_output_window() {
  if (gfx_output_window < 1) gfx_select_window(1, 0, 0, 0, 0);
  return gfx_output_window;
}

int gfx_window(int mode, int kind, gfx_view_rect& rect) {
  graphics_window_record& w = *gfx_cur;
  if (mode == 2) {
    rect = kind == 1 ? w.viewport : w.user_window;
    return 0;
  }
  if (kind != 1 && (rect.x_max == rect.x_min || rect.y_max == rect.y_min)) {
    // Equal limits would divide by zero in the transform: refused, the view stays.
    gfx_show_message(message_equal_limits, 0);
    return -1;
  }
  gfx_end_pending();
  if (kind == 1) {
    gfx_view_rect v = rect;
    if (v.x_min > v.x_max) std::swap(v.x_min, v.x_max);
    if (v.y_min > v.y_max) std::swap(v.y_min, v.y_max);
    if (v.x_max - v.x_min < 0.05) v.x_max = v.x_min + 0.05;
    if (v.y_max - v.y_min < 0.05) v.y_max = v.y_min + 0.05;
    // The item's header holds the text height in 11 bits.
    v.extra = std::clamp(v.extra, 0, 2047);
    w.viewport = v;
    if (!gfx_replaying && gfx_dl_ensure(4) == 0) {
      gfx_dl_put(gfx_item_viewport | v.extra);
      gfx_dl_put(static_cast<int>(v.x_min * 10000));
      gfx_dl_put(static_cast<int>(v.y_min * 10000));
      gfx_dl_put(static_cast<int>(v.x_max * 10000));
      gfx_dl_put(static_cast<int>(v.y_max * 10000));
      gfx_dl_terminate();
    }
  } else {
    if (rect.extra != w.user_window.extra) gfx_dl_state_item(gfx_item_equal_scale, rect.extra ? 1 : 0);
    w.user_window = rect;
  }
  fit_equal_scales(w);
  gfx_compute_user_transform();
  gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
  if (kind == 1) gfx_load_text_defaults();
  return 0;
}

void gfx_zoom(double factor, double x, double y) {
  if (!gfx_cur || !ccl_flag_test(flag_graphics_has_picture)) return;
  graphics_window_record& w = *gfx_cur;
  bool changed = false;
  const auto zoom = static_cast<int16_t>(std::clamp(factor * w.zoom, 1000.0, 16000.0));
  if (zoom != w.zoom) {
    w.zoom = zoom;
    w.precision_shift = zoom > 8000 ? 14 : zoom > 4000 ? 15 : zoom > 2000 ? 16 : zoom > 1000 ? 17 : 18;
    changed = true;
  }
  const int16_t cx = x >= 0 ? static_cast<int16_t>(std::min(x, 1.0) * 10000) : w.zoom_centre_x;
  const int16_t cy = y >= 0 ? static_cast<int16_t>((1 - std::min(y, 1.0)) * 10000) : w.zoom_centre_y;
  if (cx != w.zoom_centre_x || cy != w.zoom_centre_y) {
    w.zoom_centre_x = cx;
    w.zoom_centre_y = cy;
    if (w.zoom > 1000) changed = true;
  }
  if (!changed) return;
  show_scroll_bars(w);
  gfx_compute_pixel_transform(w.viewport, w.user_window.extra);
  if (gfx_paint_target) {
    gfx_fill_background(*gfx_paint_target);
    gfx_replay(*gfx_paint_target, 0);
  }
  gfx_update_ui_state();
}

int gfx_point_to_unit(int n, double px, double py, double& fx, double& fy) {
  if (n < 1 || n >= gfx_window_count) return -1;
  const graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  if (w.width_px <= 0 || w.height_px <= 0) return -1;
  const double ux = px / w.width_px;
  const double uy = py / w.height_px;
  if (ux < 0 || ux > 1 || uy < 0 || uy > 1) return -1;
  // The view shows 1/Z of the picture; its left (top) edge lies half a view before the
  // centre, counted in views, and never past either end of the picture.
  const double z = w.zoom / 1000.0;
  const double ex = std::clamp(w.zoom_centre_x * z / 10000 - 0.5, 0.0, z - 1);
  const double ey = std::clamp(w.zoom_centre_y * z / 10000 - 0.5, 0.0, z - 1);
  fx = (ex + ux) / z;
  fy = (ey + uy) / z;
  return 0;
}

void gfx_pixel_to_user(double px, double py, double& ux, double& uy) {
  const graphics_window_record& w = *gfx_cur;
  const double W = w.width_px, H = w.height_px;
  const double bx = std::trunc(262144 * W / gfx_state.device_width);
  const double by = std::trunc(262144 * H / gfx_state.device_height);
  const double dx = px * 262144 / bx;
  const double dy = py * 262144 / by;
  ux = (dx - w.offset_x) / w.scale_x;
  uy = (dy - w.offset_y) / w.scale_y;
}

bool window_command_stored = false;

void gfx_store_redraw_command(graphics_window_record& w, std::string text) {
  if (!text.empty()) window_command_stored = true;
  w.redraw_command = std::move(text);
}

int gfx_clear(int a) {
  if (!gfx_cur) return 0;
  graphics_window_record& w = *gfx_cur;
  if (w.held) {
    gfx_show_message(status_window_held, 0);
    return status_window_held;
  }
  gfx_state.pending_count = 0;
  gfx_state.dl_failed = 0;
  empty_list(w);
  reset_view(w);
  if (a != 0) reset_zoom(w);
  show_scroll_bars(w);
  gfx_gl_delete_lists(w, gfx_output_window);
  apply_transforms(w);
  gfx_load_text_defaults();
  if (slider_update_active) {
    // The slider change erases the window once, after its callback has drawn.
    slider_erase_pending[static_cast<size_t>(gfx_output_window)] = 1;
    gfx_paint_now = 0;
  }
  if (!gfx_deferred && (gfx_paint_now || a != 0) && gfx_paint_target) gfx_fill_background(*gfx_paint_target);
  // A full clear leaves nothing that Update could redraw (a report stores no line of its
  // own): the window's line and its stored command go, and the title says so. A line stored
  // earlier in the same command line, or one that is re-running, stays.
  if (a != 0 && gfx_output_window != gfx_preview_window && !window_command_stored &&
      ccl_flag_test(flag_window_rerun) == 0 && !w.redraw_command.empty()) {
    w.redraw_command.clear();
    w.stored_command = -1;
    w.stored_arg_count = 0;
    w.stored_args.clear();
    if (gfx_set_title_hook) gfx_set_title_hook(gfx_output_window, "");
  }
  if (a == 1) w.mouse_callback = nullptr;
  gfx_update_ui_state();
  return 0;
}

void gfx_window_set_callback(gfx_mouse_callback callback) {
  if (gfx_output_window > 0) gfx_cur->mouse_callback = callback;
}

void gfx_reset_subsystem() {
  for (size_t n = 1; n < gfx_windows.size(); ++n) {
    gfx_free_list(gfx_windows[n]);
    gfx_windows[n] = graphics_window_record{};
  }
  gfx_output_window = 0;
  preview_mode = 0;
  gfx_cur = nullptr;
  gfx_paint_now = 0;
  gfx_deferred = 0;
  gfx_replaying = 0;
  gfx_paint_target = nullptr;
  gfx_state = gfx_state_record{};
  text_defaults = {10, 10, 20, 0, 0, 0, 0, 0, 1};
  gfx_list_realloc = &mem_realloc;
  colour_cycle.fill(0);
  gfx_monochrome = false;
  gfx_current_colour = 1;
  gdi_selected_colour = -1;
  plot_file_fd = -1;
  plot_output = gfx_plot_output_record{};
  hpgl2_enabled = true;
  gfx_plot_rotated = false;
  wmf_kind = gfx_export_placeable_wmf;
  movie_reset();
}

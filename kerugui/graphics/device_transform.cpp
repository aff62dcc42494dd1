// User, device and pixel coordinates of the output window. Device space is 2a x 2b
// integer units (the longer side 20480), so pictures do not depend on the window's size;
// pixels follow with a fixed-point scale whose fraction bits shrink as the zoom grows.

#include <algorithm>
#include <cmath>

#include "graphics/gfx_state.h"

namespace {

double reduce_negative(double v) { return gfx_device_transform::reduce_negative(v); }

}  // namespace

void gfx_set_aspect(double r) {
  r = std::clamp(r, 0.25, 4.0);
  if (gfx_cur) gfx_cur->aspect = r;
  int32_t a = 10240;
  int32_t b = 10240;
  if (r <= 1) {
    b = static_cast<int32_t>(10240 * r);
  } else {
    a = static_cast<int32_t>(10240 / r);
  }
  gfx_state.centre_x = a;
  gfx_state.centre_y = b;
  gfx_state.device_width = 2.0 * a;
  gfx_state.device_height = 2.0 * b;
  gfx_state.device_min_x = a - gfx_device_range;
  gfx_state.device_max_x = a + gfx_device_range;
  gfx_state.device_min_y = b - gfx_device_range;
  gfx_state.device_max_y = b + gfx_device_range;
}

void gfx_compute_user_transform() {
  graphics_window_record& w = *gfx_cur;
  const gfx_view_rect& v = w.viewport;
  const gfx_view_rect& u = w.user_window;
  const double a2 = gfx_state.device_width - 1;
  const double b2 = gfx_state.device_height - 1;
  w.scale_x = a2 * (v.x_max - v.x_min) / (u.x_max - u.x_min);
  w.scale_y = b2 * (v.y_min - v.y_max) / (u.y_max - u.y_min);
  w.offset_x = a2 * v.x_min + 0.5 - u.x_min * w.scale_x;
  w.offset_y = 0.5 + b2 * (1 - v.y_min) - u.y_min * w.scale_y;
}

gfx_device_transform gfx_current_device_transform() {
  const graphics_window_record& w = *gfx_cur;
  const gfx_state_record& s = gfx_state;
  return {w.scale_x, w.offset_x, w.scale_y, w.offset_y, s.device_min_x, s.device_max_x, s.device_min_y, s.device_max_y};
}

gfx_device_point gfx_user_to_device(double ux, double uy) { return gfx_current_device_transform()(ux, uy); }

void gfx_viewport_to_device(double fx, double fy, double& dx, double& dy) {
  dx = reduce_negative((gfx_state.device_width - 1) * fx + 0.5);
  dy = reduce_negative((gfx_state.device_height - 1) * (1 - fy) + 0.5);
}

void gfx_zoom_offsets(double& g, double& h, double& l) {
  const graphics_window_record& w = *gfx_cur;
  const double z = w.zoom;
  g = z / 1000;
  h = std::clamp(w.zoom_centre_x * z / 1e7 - 0.5, 0.0, z / 1000 - 1);
  l = std::clamp(w.zoom_centre_y * z / 1e7 - 0.5, 0.0, z / 1000 - 1);
  g /= std::ldexp(1.0, 18 - w.precision_shift);
}

void gfx_compute_pixel_transform(const gfx_view_rect& viewport, int equal) {
  const graphics_window_record& w = *gfx_cur;
  const bool plot = plot_file_fd >= 0;
  const double W = plot ? gfx_state.plot_extent.x / 8.0 : w.width_px;
  const double H = plot ? gfx_state.plot_extent.y / 8.0 : w.height_px;
  const double a2 = gfx_state.device_width;
  const double b2 = gfx_state.device_height;
  if (!plot) {
    double g = 0, h = 0, l = 0;
    gfx_zoom_offsets(g, h, l);
    gfx_state.zoom_scale = std::ldexp(1.0, -w.precision_shift);
    gfx_state.zoom_offset = {static_cast<int32_t>(-h * W) + gfx_state.pixel_origin.x,
                             static_cast<int32_t>(-l * H) + gfx_state.pixel_origin.y};
    gfx_state.equal_offset = {0, 0};
    gfx_state.pixel_scale = {static_cast<int32_t>(g * 262144 / a2 * W), static_cast<int32_t>(g * 262144 / b2 * H)};
  }
  gfx_state.plot_offset = {0, 0};
  gfx_state.base_scale = {static_cast<int32_t>(262144 / a2 * W), static_cast<int32_t>(262144 / b2 * H)};

  double vx0 = viewport.x_min, vx1 = viewport.x_max, vy0 = viewport.y_min, vy1 = viewport.y_max;
  if (equal && H > 0) {
    const auto cxd = static_cast<int32_t>(reduce_negative((vx0 + vx1) / 2 * (a2 - 1) + 0.5));
    const auto cyd = static_cast<int32_t>(reduce_negative((1 - (vy0 + vy1) / 2) * (b2 - 1) + 0.5));
    const double A = W * w.aspect / H;
    if (A > 1) {
      if (!plot) {
        gfx_state.equal_offset.x = (gfx_state.pixel_scale.x - gfx_state.pixel_scale.y) * cxd;
        gfx_state.pixel_scale.x = gfx_state.pixel_scale.y;
      }
      gfx_state.plot_offset.x = (gfx_state.base_scale.x - gfx_state.base_scale.y) * cxd;
      gfx_state.base_scale.x = gfx_state.base_scale.y;
      const double x0 = (vx0 * (1 + A) + vx1 * (1 - A)) / 2;
      const double x1 = (vx0 * (1 - A) + vx1 * (1 + A)) / 2;
      vx0 = x0;
      vx1 = x1;
    } else if (A < 1) {
      if (!plot) {
        gfx_state.equal_offset.y = (gfx_state.pixel_scale.y - gfx_state.pixel_scale.x) * cyd;
        gfx_state.pixel_scale.y = gfx_state.pixel_scale.x;
      }
      gfx_state.plot_offset.y = (gfx_state.base_scale.y - gfx_state.base_scale.x) * cyd;
      gfx_state.base_scale.y = gfx_state.base_scale.x;
      const double B = 1 / A;
      const double y0 = (vy0 * (1 + B) + vy1 * (1 - B)) / 2;
      const double y1 = (vy0 * (1 - B) + vy1 * (1 + B)) / 2;
      vy0 = y0;
      vy1 = y1;
    }
  }

  double left = reduce_negative(vx0 * (a2 - 1) + 0.5);
  double right = reduce_negative(vx1 * (a2 - 1) + 0.5);
  double top = reduce_negative((1 - vy1) * (b2 - 1) + 0.5);
  double bottom = reduce_negative((1 - vy0) * (b2 - 1) + 0.5);
  if (left > 0 && left <= 0.5) left = 0;
  left = std::max(left, static_cast<double>(gfx_state.device_min_x + 10));
  right = std::min(right, static_cast<double>(gfx_state.device_max_x - 10));
  top = std::max(top, static_cast<double>(gfx_state.device_min_y + 10));
  bottom = std::min(bottom, static_cast<double>(gfx_state.device_max_y - 10));
  gfx_clip_rectangle& c = gfx_state.clip_rect;
  c.left = left;
  c.right = right;
  c.top = top;
  c.bottom = bottom;
  c.x_min = static_cast<int32_t>(left) + 1;
  c.y_min = static_cast<int32_t>(top) + 1;
  c.x_max = static_cast<int32_t>(right) - 1;
  c.y_max = static_cast<int32_t>(bottom) - 1;
  gfx_state.view_limits = {left, right, top, bottom};
  text_defaults[0] = gfx_default_text_height(viewport, equal);
}

int gfx_default_text_height(const gfx_view_rect& viewport, int equal) {
  constexpr int standard = 10;
  if (viewport.extra != 0) return viewport.extra;
  if (plot_file_fd >= 0 || !gfx_cur) return standard;
  // A capital of the stroke font is 42 glyph units high; a glyph unit of a text of height h
  // tenths spans 0.8 h device units times the viewport's share of the window.
  const double vw = viewport.x_max - viewport.x_min, vh = viewport.y_max - viewport.y_min;
  const double share = equal ? std::min(vw, vh) : vh;
  const double pixels_per_unit = std::min(gfx_state.pixel_scale.x, gfx_state.pixel_scale.y) * gfx_state.zoom_scale;
  const double capital = 42 * 0.8 * share * pixels_per_unit;  // pixels per tenth of height
  if (!(capital > 0)) return standard;
  return std::clamp(static_cast<int>(std::ceil(gfx_legible_capital_pixels / capital)), standard, 2 * standard);
}

int gfx_outcode(gfx_device_point p) {
  const gfx_clip_rectangle& c = gfx_state.clip_rect;
  int code = 0;
  if (p.x < c.x_min) {
    code = 1;
  } else if (p.x > c.x_max) {
    code = 2;
  }
  if (p.y < c.y_min) {
    code += 4;
  } else if (p.y > c.y_max) {
    code += 8;
  }
  return code;
}

gfx_pixel_transform gfx_current_pixel_transform() {
  const gfx_state_record& s = gfx_state;
  return {static_cast<double>(s.pixel_scale.x), static_cast<double>(s.equal_offset.x),
          static_cast<double>(s.pixel_scale.y), static_cast<double>(s.equal_offset.y),
          s.zoom_scale,
          static_cast<double>(s.zoom_offset.x),
          static_cast<double>(s.zoom_offset.y)};
}

platform::Point gfx_device_to_pixel(gfx_device_point p) { return gfx_current_pixel_transform()(p); }

gfx_plot_transform gfx_current_plot_transform() {
  const gfx_state_record& s = gfx_state;
  return {static_cast<double>(s.plot_offset.x), static_cast<double>(s.plot_offset.y),
          static_cast<double>(s.base_scale.x), static_cast<double>(s.base_scale.y), s.plot_extent.y};
}

gfx_int_pair gfx_device_to_plot(gfx_device_point p) { return gfx_current_plot_transform()(p); }

// OpenGL pictures in graphics windows: the drawing code compiles its calls into a list of
// the window's context; the display list keeps a reference with the view values, so each
// repaint calls the list again, composited over what the replay painted before it.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include <QImage>

#include "Platform/DeviceContext.h"
#include "graphics/gfx_state.h"

namespace {

constexpr int message_no_gl = -2461;
gfx_view_rect gfx_gl_viewport;

unsigned list_number(int n, int k) { return static_cast<unsigned>(n * 1000 + k); }
unsigned glyph_base(int n) { return static_cast<unsigned>(n * 100000 + 1); }

// Characters 12 units high, of normal weight, of fixed pitch: each glyph list steps on by one
// cell, so a narrow glyph (the point of a number) stands in the middle of its own cell, as
// the font draws it, whether the step is the font's or the fixed one of a run without a
// display ("12. 6" otherwise).
platform::FontSpec glyph_font() {
  platform::FontSpec f;
  f.height = -12;
  f.weight = 400;
  f.fixed_pitch = true;
  return f;
}

}  // namespace

double gfx_glyph_advance() {
  // The glyph lists step on by each character's width in ems; the font has one width.
  const platform::Font font(glyph_font());
  const platform::TextMetrics metrics = font.metrics();
  return static_cast<double>(font.text_width("0")) / std::max(1, metrics.height - metrics.internal_leading);
}

namespace {

// The window's context, made on first use; a failure is reported once and the window
// goes on drawing without OpenGL.
platform::GlContext* context_of(graphics_window_record& w, int n) {
  if (!w.gl_context && !w.gl_context_failed) {
    auto c = std::make_unique<platform::GlContext>(32);
    if (c->valid()) {
      w.gl_context = std::move(c);
    } else {
      w.gl_context_failed = true;
      gfx_show_message(message_no_gl, n);
    }
  }
  return w.gl_context.get();
}

// The picture the context draws into: a copy of what the device context shows, so the
// list lands over it in replay order.
struct gl_target {
  platform::Bitmap bitmap;
  explicit gl_target(const graphics_window_record& w) : bitmap(std::max(w.width_px, 1), std::max(w.height_px, 1)) {}
};

void set_projection(const graphics_window_record& w, const gfx_view_rect& v, const double* view) {
  const double W = w.width_px, H = w.height_px;
  const double Z = w.zoom / 1000.0;
  double width = W * (v.x_max - v.x_min);
  double height = H * (v.y_max - v.y_min);
  double x = std::floor(W * v.x_min + 0.5);
  double y = std::floor(H * v.y_min + 0.5);
  if (w.zoom > 1000) {
    const double cx = w.zoom_centre_x / 10000.0;
    const double cy = 1 - w.zoom_centre_y / 10000.0;
    width *= Z;
    height *= Z;
    x = std::floor(W * (Z * v.x_min + 0.5 - Z * cx) + 0.5);
    y = std::floor(H * (Z * v.y_min + 0.5 - Z * cy) + 0.5);
  }
  const int iw = static_cast<int>(std::floor(width + 0.5));
  const int ih = std::max(static_cast<int>(std::floor(height + 0.5)), 1);
  const double r = static_cast<double>(iw) / ih;
  const double xa = view[0], xb = view[1], ya = view[2], yb = view[3], za = view[4], zb = view[5];
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (std::fabs(za) >= 1e-8 || std::fabs(zb) >= 1e-8) {
    const double xc = (xa + xb) / 2, yc = (ya + yb) / 2, zc = (za + zb) / 2;
    const double d = 100 * std::fabs(zb - za) - zc;
    const double fov = 2 * std::atan2(0.85 * std::hypot(xb - xc, yb - yc), std::sqrt(xc * xc + yc * yc + d * d));
    gluPerspective(fov * 180 / M_PI, r, 100 * std::fabs(zb - za) - std::fabs(zb),
                   100 * std::fabs(zb - za) + std::fabs(za));
  } else if (r <= 1) {
    gluOrtho2D(xa, xb, ya / r, yb / r);
  } else {
    gluOrtho2D(xa * r, xb * r, ya, yb);
  }
  glMatrixMode(GL_MODELVIEW);
  glViewport(static_cast<int>(x), static_cast<int>(y), iw, ih);
}

}  // namespace

void gfx_gl_delete_lists(graphics_window_record& w, int n, int first) {
  const int count = w.gl_list_count - first + 1;
  const int glyphs = first == 1 ? w.gl_glyph_lists : 0;
  if (w.gl_context && (count > 0 || glyphs > 0)) {
    platform::Bitmap scratch(1, 1);
    if (w.gl_context->make_current(scratch)) {
      if (count > 0) glDeleteLists(list_number(n, first), count);
      if (glyphs > 0) glDeleteLists(glyph_base(n), glyphs);
      glFlush();
      w.gl_context->release();
    }
  }
  w.gl_list_count = std::min(w.gl_list_count, first - 1);
  if (first == 1) w.gl_glyph_lists = 0;
}

void gfx_gl_paint(platform::DeviceContext& dc, int n, int k, bool with_view, const gfx_view_rect& viewport,
                  const double* view) {
  if (n < 1 || n >= gfx_window_count) return;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  platform::GlContext* c = w.gl_context.get();
  if (!c || k < 1 || k > w.gl_list_count) return;
  gl_target target(w);
  platform::DeviceContext copy(static_cast<QPaintDevice*>(&target.bitmap.image()));
  copy.blit({0, 0, target.bitmap.width(), target.bitmap.height()}, dc, {0, 0});
  if (!c->make_current(target.bitmap)) return;
  if (with_view) set_projection(w, viewport, view);
  glCallList(list_number(n, k));
  glFlush();
  c->release();
  dc.draw_bitmap(target.bitmap, {0, 0});
  gdi_selected_colour = -1;
}

int gfx_gl_list(int a, int n, int glyphs, double xa, double xb, double ya, double yb, double za, double zb) {
  if (n < 1 || n >= gfx_window_count) return 0;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  platform::GlContext* c = context_of(w, n);
  if (!c) return 0;
  static platform::Bitmap compile_target(1, 1);
  if (a >= 1) {
    if (!c->make_current(compile_target)) return 0;
    if (glyphs && w.gl_glyph_lists == 0 &&
        platform::build_outline_glyph_lists(platform::Font(glyph_font()), glyph_base(n)))
      w.gl_glyph_lists = 96;
    glNewList(list_number(n, w.gl_list_count + 1), GL_COMPILE);
    glEnable(GL_DEPTH_TEST);
    if (w.gl_list_count == 0 || a == 2) {
      gfx_gl_viewport = gfx_cur ? gfx_cur->viewport : gfx_view_rect{};
      glClearDepth(1.0);
      glClear(GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
    }
    return 0;
  }
  glEndList();
  glFlush();
  c->release();
  const int k = ++w.gl_list_count;
  const double view[6] = {xa, xb, ya, yb, za, zb};
  const int previous = gfx_output_window;
  if (previous != n) gfx_set_output_window(n);
  if (a == 0) {
    if (gfx_paint_now && gfx_paint_target) gfx_gl_paint(*gfx_paint_target, n, k, true, gfx_gl_viewport, view);
    double m = 0;
    for (double v : view) m = std::max(m, std::fabs(v));
    const double kp = m > 1e-40 ? 32767 / m : 32767;
    const auto S = static_cast<int32_t>(std::ceil(10000 * kp));
    if (gfx_dl_ensure(12) == 0) {
      gfx_dl_put(gfx_item_gl_list | 1);
      gfx_dl_put(S & 0xFFFF);
      gfx_dl_put((S >> 16) & 0xFFFF);
      for (double v : view) gfx_dl_put(static_cast<int>(v * kp));
      gfx_dl_put(k);
      gfx_dl_terminate();
    }
  } else {
    if (gfx_paint_now && gfx_paint_target) gfx_gl_paint(*gfx_paint_target, n, k, false, gfx_gl_viewport, view);
    if (gfx_dl_ensure(4) == 0) {
      gfx_dl_put(gfx_item_gl_list);
      gfx_dl_put(k);
      gfx_dl_terminate();
    }
  }
  gfx_update_ui_state();
  if (previous != n) gfx_set_output_window(previous);
  return 0;
}

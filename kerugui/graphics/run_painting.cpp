// Painting a run of device points on the output: a polyline whose two end pixels are set,
// or a filled polygon without outline when fill and line colour agree; in a plot file the
// same run as HPGL.

#include <cstdio>
#include <vector>

#include "Platform/DeviceContext.h"
#include "graphics/gfx_state.h"

int gdi_selected_colour = -1;
int gfx_selected_style = 0;
int gfx_selected_fill = 0;

namespace {

constexpr platform::Colour black = platform::rgb(0, 0, 0);
constexpr platform::Colour white = platform::rgb(255, 255, 255);

// Colour index 0 is the background; a window with swapped colours exchanges 0 and 1.
int effective_index(int colour) {
  if (gfx_cur->swap_colours && (colour == 0 || colour == 1)) return 1 - colour;
  return colour;
}

// Index 0 is the colour of the unswapped background.
platform::Colour index_colour(int i) { return gfx_colour_table[static_cast<size_t>(i & 0xFF)]; }

bool preview() { return gfx_output_window == gfx_preview_window; }

// A one-pixel pen leaves out a segment's last pixel, and a segment drawn leftward or upward
// begins a pixel late: both ends of the run are set, so that a stroke keeps its ends. At
// text sizes of a few pixels a glyph's end is often a pixel of its own (the upper end of
// an S, without which it reads as a 5).
void polyline_with_ends(platform::DeviceContext& dc, const std::vector<platform::Point>& run, int colour_index) {
  dc.polyline(run);
  const platform::Colour ink = preview() ? black : index_colour(colour_index);
  dc.set_pixel(run.front(), ink);
  dc.set_pixel(run.back(), ink);
}

int reduced_fill(int fill) { return fill == 0 ? 0 : (fill - 1) % gfx_colour_count + 1; }

// One buffer for every run painted: a picture paints thousands of runs.
std::vector<platform::Point>& pixel_buffer() {
  static std::vector<platform::Point> pixels;
  return pixels;
}

}  // namespace

void gfx_plot_run(const gfx_device_point* pts, int m, bool closed) {
  char text[48];
  const gfx_int_pair first = gfx_device_to_plot(pts[0]);
  std::snprintf(text, sizeof text, "PU%d,%d", first.x, first.y);
  gfx_hpgl_put(text, 3);
  const bool polygon = hpgl2_enabled && (closed || gfx_cur->fill_colour != 0);
  if (polygon) {
    const int k = gfx_cur->fill_colour != 0 ? (gfx_cur->fill_colour - 1) % 6 + 1 : gfx_plot_pen;
    static const char* const fill_types[] = {"FT1", "FT1", "FT10,80", "FT10,55", "FT10,35", "FT10,20", "FT10,10"};
    gfx_hpgl_put(k >= 2 && k <= 6 ? fill_types[k] : "FT1", 3);
    gfx_hpgl_put("PM0", 3);
  }
  gfx_hpgl_put("PD", 1);
  gfx_plot_pen_down_pairs(pts + 1, m - 1);
  if (polygon) gfx_hpgl_put("PM2;FP;EP", 3);
}

platform::Colour gfx_background_colour() {
  if (preview()) return white;
  const bool swapped = gfx_cur && gfx_cur->swap_colours;
  return gfx_white_background != swapped ? white : black;
}

void gfx_fill_background(platform::DeviceContext& dc) {
  if (!gfx_cur) return;
  dc.fill_rect({0, 0, gfx_cur->width_px, gfx_cur->height_px}, platform::Brush{false, gfx_background_colour()});
  gfx_painter_returned();
  gdi_selected_colour = -1;
}

void gfx_painter_returned() {
#if defined(__x86_64__)
  // Clears the upper halves of the vector registers; the instruction needs AVX.
  if (__builtin_cpu_supports("avx"))
    asm volatile("vzeroupper" ::
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                       "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

void gfx_select_objects(platform::DeviceContext& dc) {
  const graphics_window_record& w = *gfx_cur;
  const int i = effective_index(w.colour);
  gdi_selected_colour = w.colour;
  gfx_selected_style = ((w.line_style % 5) + 5) % 5;
  gfx_selected_fill = reduced_fill(w.fill_colour);
  if (preview()) {
    dc.select_pen(i == 0 ? platform::Pen{platform::LineStyle::none, 0, 0}
                         : platform::Pen{platform::LineStyle::solid, 0, black});
    dc.select_brush(i == 0 ? platform::hollow_brush : platform::Brush{false, black});
    return;
  }
  dc.select_pen(
      platform::Pen{static_cast<platform::LineStyle>(gfx_selected_style), gfx_device_pen_width, index_colour(i)});
  if (gfx_selected_fill == 0) {
    dc.select_brush(platform::hollow_brush);
  } else {
    dc.select_brush(platform::Brush{false, index_colour(effective_index(gfx_selected_fill))});
  }
}

void gfx_paint_pixel_polygon(platform::DeviceContext* dc, const platform::Point* pts, int m) {
  if (!dc || m < 2) return;
  gfx_select_objects(*dc);
  std::vector<platform::Point>& run = pixel_buffer();
  run.assign(pts, pts + m);
  if (gfx_selected_fill != 0) {
    if (gfx_selected_fill == gfx_cur->colour) dc->select_pen(platform::Pen{platform::LineStyle::none, 0, 0});
    dc->polygon(run);
  } else {
    polyline_with_ends(*dc, run, effective_index(gfx_cur->colour));
  }
  gfx_painter_returned();
}

void gfx_paint_run(platform::DeviceContext* dc) {
  const gfx_state_record& s = gfx_state;
  const int m = s.pending_count;
  if (m < 2) return;
  const bool closed = s.closed_outline && m > 3 && s.pending[0] == s.pending[static_cast<size_t>(m - 1)];
  if (plot_file_fd >= 0) {
    gfx_plot_run(s.pending.data(), m, closed);
    return;
  }
  if (!dc) return;
  std::vector<platform::Point>& pixels = pixel_buffer();
  pixels.resize(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) pixels[static_cast<size_t>(i)] = gfx_device_to_pixel(s.pending[static_cast<size_t>(i)]);
  gfx_select_objects(*dc);
  const int i = effective_index(gfx_cur->colour);
  if (closed || gfx_selected_fill != 0) {
    if (gfx_selected_fill == 0 && !preview()) dc->select_brush(platform::Brush{false, index_colour(i)});
    if (gfx_selected_fill == gfx_cur->colour) dc->select_pen(platform::Pen{platform::LineStyle::none, 0, 0});
    dc->polygon(pixels);
  } else {
    polyline_with_ends(*dc, pixels, i);
  }
  gfx_painter_returned();
}

void gfx_paint_dots(platform::DeviceContext* dc, const gfx_device_point* pts, int m) {
  const bool equal = gfx_cur->user_window.extra != 0;
  if (plot_file_fd >= 0) {
    char text[64];
    for (int k = 0; k < m; ++k) {
      if (equal && gfx_outcode(pts[k]) != 0) continue;
      const gfx_int_pair p = gfx_device_to_plot(pts[k]);
      std::snprintf(text, sizeof text, "PU%d,%d;PD%d,%d", p.x, p.y, p.x, p.y);
      gfx_hpgl_put(text, 3);
    }
    return;
  }
  if (!dc) return;
  gfx_select_objects(*dc);
  std::vector<platform::Point>& pixels = pixel_buffer();
  pixels.resize(static_cast<std::size_t>(m));
  const gfx_pixel_transform to_pixel = gfx_current_pixel_transform();
  const gfx_clip_rectangle clip = gfx_state.clip_rect;
  std::size_t kept = 0;
  for (int k = 0; k < m; ++k)
    if (!equal || gfx_inside_clip(clip, pts[k])) pixels[kept++] = to_pixel(pts[k]);
  pixels.resize(kept);
  dc->dots(pixels);
  gfx_painter_returned();
}

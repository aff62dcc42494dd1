// Metafile pictures of a graphics window: the display list replayed into a Windows
// metafile (plain or placeable) or an enhanced metafile, written to a file or put on the
// clipboard; and the window's picture as a bitmap on the clipboard.

#include <QImage>

#include <algorithm>
#include <cerrno>

#include "Platform/Clipboard.h"
#include "Platform/DeviceContext.h"
#include "Platform/Metafile.h"
#include "Platform/SaveFile.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "lens/lens.h"

bool gfx_emf_sizing = false;
int gfx_device_pen_width = 0;

namespace {

constexpr int message_no_clipboard = -159;
constexpr int twips_per_inch = 1440;
constexpr int hundredths_mm_per_inch = 2540;

bool write_whole(const std::string& name, const std::vector<std::uint8_t>& head,
                 const std::vector<std::uint8_t>& body) {
  std::string bytes(head.begin(), head.end());
  bytes.append(body.begin(), body.end());
  return platform::save_file(name, bytes);
}

std::vector<platform::Colour> palette_colours() {
  const int n = std::clamp(gfx_colour_count + 1, 1, 256);
  return {gfx_colour_table.begin(), gfx_colour_table.begin() + n};
}

// The screen's size in pixels and millimetres, from the window's own canvas.
struct reference_device {
  int width = 1920, height = 1080, width_mm = 508, height_mm = 286;
};

reference_device window_reference(const graphics_window_record& w) {
  reference_device r;
  const QPaintDevice* d = w.dc ? w.dc->device() : nullptr;
  if (d && d->width() > 0 && d->height() > 0) {
    r.width = d->width();
    r.height = d->height();
    r.width_mm = std::max(1, d->widthMM());
    r.height_mm = std::max(1, d->heightMM());
  }
  return r;
}

}  // namespace

gfx_metafile_geometry gfx_metafile_layout(int kind) {
  gfx_metafile_geometry g;
  // The picture keeps its own shape: the plotter's alternate mode turns the sheet, not
  // the drawing.
  g.a = gfx_state.centre_x / 2;
  g.b = gfx_state.centre_y / 2;
  g.p = gfx_state.pen_width * 6 / 100;
  const int A = g.a, B = g.b, p = g.p;
  g.window_origin = {-p / 2, -p / 2};
  g.window_extent = {A + p + 1, B + p + 1};
  g.viewport_extent = {A, B};
  if (kind == 2 && gfx_cur) {
    const reference_device r = window_reference(*gfx_cur);
    if (gfx_emf_sizing) {
      g.frame = {0, 0, static_cast<int>(((A + p) * 100.0 + 100) * 150 / A),
                 static_cast<int>(((B + p) * 100.0 + 100) * 150 / A)};
      g.viewport_extent = {
          static_cast<int>((A + p + 1) * 150.0 / A * r.width / std::max(0.1, static_cast<double>(r.width_mm))),
          static_cast<int>((B + p + 1) * 150.0 / A * r.height / std::max(0.1, static_cast<double>(r.height_mm)))};
    } else {
      g.frame = {0, 0, r.width_mm * ((p + A) * 100 + 100) / r.width, r.height_mm * ((p + B) * 100 + 100) / r.height};
    }
  }
  return g;
}

std::vector<std::uint8_t> gfx_metafile_bytes(int kind) {
  graphics_window_record& w = *gfx_cur;
  gfx_read_plot_preferences();
  gfx_emf_sizing = pref_store && pref_bool(pref_graphics_emf_sizing) != 0;
  const gfx_metafile_geometry g = gfx_metafile_layout(kind);
  const reference_device r = window_reference(w);
  platform::MetafileSetup setup;
  setup.kind = kind == 2 ? platform::MetafileKind::enhanced : platform::MetafileKind::windows;
  setup.width = g.a;
  setup.height = g.b;
  setup.window_origin = g.window_origin;
  setup.window_extent = g.window_extent;
  setup.viewport_extent = g.viewport_extent;
  setup.frame = g.frame;
  setup.reference_pixels = {r.width, r.height};
  setup.reference_mm = {r.width_mm, r.height_mm};
  setup.application = ccl_host.program_title;
  setup.picture = "Graphics";
  platform::Metafile metafile(setup);
  metafile.select_palette(palette_colours());

  const int saved_pen = gfx_device_pen_width;
  // OpenGL cannot draw at the metafile's size: a window with OpenGL lists goes in as one
  // bitmap of its picture at a quarter of that size, stretched over all of it.
  const bool bitmap = w.gl_list_count > 0;
  gfx_device_pen_width = bitmap ? 0 : g.p < 4 ? 1 : g.p / 4;
  {
    const gfx_drawing_at_size sized(bitmap ? std::max(1, g.a / 4) : g.a, bitmap ? std::max(1, g.b / 4) : g.b);
    if (bitmap) {
      platform::Bitmap picture(w.width_px, w.height_px);
      platform::DeviceContext dc(static_cast<QPaintDevice*>(&picture.image()));
      gfx_fill_background(dc);
      gfx_replay(dc, 0);
      metafile.stretch_bitmap({0, 0, g.a, g.b}, picture);
    } else {
      platform::DeviceContext dc(metafile.device());
      dc.select_pen(platform::Pen{platform::LineStyle::none, 0, 0});
      dc.select_brush(platform::hollow_brush);
      if (gfx_white_background == w.swap_colours)
        dc.fill_rect({0, 0, g.a, g.b}, platform::Brush{false, platform::rgb(0, 0, 0)});
      gfx_replay(dc, 0);
    }
  }
  gfx_device_pen_width = saved_pen;
  return metafile.finish();
}

int gfx_metafile(const std::string& file_name, int kind) {
  if (!gfx_cur || gfx_output_window < 1 || !gfx_cur->list_start) return status_no_export_window;
  gfx_end_pending();
  graphics_window_record& w = *gfx_cur;
  if (file_name.empty() && (kind == 3 || w.gl_list_count > 0)) {
    if (!w.dc) return status_no_export_window;
    if (!platform::set_clipboard_image(gfx_window_picture())) return gfx_report_prepared(message_no_clipboard, "");
    return 0;
  }
  const int k = kind == 3 ? 0 : kind;
  const std::vector<std::uint8_t> bytes = gfx_metafile_bytes(k);
  const gfx_metafile_geometry g = gfx_metafile_layout(k);
  // The clipboard's metafile carries its size as the placeable header does.
  std::vector<std::uint8_t> head;
  if (k == 1 || (k == 0 && file_name.empty()))
    head = platform::placeable_metafile_header(
        {0, 0, g.a * hundredths_mm_per_inch / twips_per_inch, g.b * hundredths_mm_per_inch / twips_per_inch},
        twips_per_inch);
  if (!file_name.empty()) {
    if (!write_whole(file_name, head, bytes)) return gfx_report_write_failure(file_name, errno);
    return 0;
  }
  head.insert(head.end(), bytes.begin(), bytes.end());
  if (!platform::set_clipboard_mime(k == 2 ? platform::enhanced_metafile_mime : platform::metafile_mime, head))
    return gfx_report_prepared(message_no_clipboard, "");
  return 0;
}

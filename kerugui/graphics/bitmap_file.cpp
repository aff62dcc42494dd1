// Bitmap pictures of a graphics window: the window's own pixels as an 8-bit
// device-independent bitmap over the graphics palette, uncompressed or run-length encoded,
// and a PNG of the same pixels.

#include <algorithm>
#include <cerrno>
#include <string>
#include <unordered_map>

#include <QImage>

#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/SaveFile.h"
#include "base/base.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"

namespace {

constexpr int header_bytes = 14 + 40 + 1024;
// The resolution of a 96-dpi screen, in pixels per metre.
constexpr int screen_pixels_per_metre = 3780;

void put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::int64_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>((v >> (8 * k)) & 0xFF));
}

int squared_distance(platform::Colour a, platform::Colour b) {
  const int dr = platform::red_of(a) - platform::red_of(b);
  const int dg = platform::green_of(a) - platform::green_of(b);
  const int db = platform::blue_of(a) - platform::blue_of(b);
  return dr * dr + dg * dg + db * db;
}

// The palette index of a pixel: the first entry of its colour, else the nearest one.
class palette_mapper {
 public:
  std::uint8_t index(platform::Colour c) {
    const auto found = cache_.find(c);
    if (found != cache_.end()) return found->second;
    int best = 0;
    for (int i = 1; i < 256; ++i)
      if (squared_distance(gfx_colour_table[static_cast<size_t>(i)], c) <
          squared_distance(gfx_colour_table[static_cast<size_t>(best)], c))
        best = i;
    const auto i = static_cast<std::uint8_t>(best);
    cache_.emplace(c, i);
    return i;
  }

 private:
  std::unordered_map<platform::Colour, std::uint8_t> cache_;
};

// A run of at least three pixels that differ from their neighbours goes in absolute mode;
// anything else as (count, index) pairs.
void encode_row(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out) {
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(row[x]);
      x += run;
      continue;
    }
    int literal = 1;
    while (x + literal < width && literal < 255 &&
           (x + literal + 1 >= width || row[x + literal] != row[x + literal + 1]))
      ++literal;
    if (literal < 3) {
      for (int k = 0; k < literal; ++k) {
        out.push_back(1);
        out.push_back(row[x + k]);
      }
    } else {
      out.push_back(0);
      out.push_back(static_cast<std::uint8_t>(literal));
      out.insert(out.end(), row + x, row + x + literal);
      if (literal % 2) out.push_back(0);
    }
    x += literal;
  }
}

// A picture's pixels as palette indexes, rows top down.
std::vector<std::uint8_t> picture_indexes(const platform::Bitmap& picture) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height()));
  palette_mapper map;
  const QImage& image = picture.image();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      out.push_back(map.index(platform::rgb(qRed(p), qGreen(p), qBlue(p))));
    }
  return out;
}

}  // namespace

platform::Bitmap gfx_window_picture() {
  const graphics_window_record& w = *gfx_cur;
  const int bar = platform::system_metric(platform::SystemMetric::scroll_bar_width);
  const auto strip = [&w, bar](platform::ScrollBarKind kind) {
    return w.zoom > 1000 && w.window && platform::is_window_scroll_bar_shown(w.window, kind) ? bar : 0;
  };
  const int width = std::max(1, w.width_px + strip(platform::ScrollBarKind::vertical));
  const int height = std::max(1, w.height_px + strip(platform::ScrollBarKind::horizontal));
  platform::Bitmap picture(width, height);
  {
    platform::DeviceContext dc(&picture.image());
    if (width == w.width_px && height == w.height_px) {
      dc.blit({0, 0, width, height}, *w.dc, {0, 0});
    } else {
      const gfx_drawing_at_size sized(width, height);
      gfx_fill_background(dc);
      gfx_replay(dc, 0);
    }
  }
  return picture;
}

std::vector<std::uint8_t> gfx_rle8_encode(const std::vector<std::uint8_t>& indexes, int width, int height) {
  std::vector<std::uint8_t> out;
  for (int y = height - 1; y >= 0; --y) {
    encode_row(indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width, out);
    out.push_back(0);
    out.push_back(y == 0 ? 1 : 0);
  }
  return out;
}

std::vector<std::uint8_t> gfx_dib_bytes(const std::vector<std::uint8_t>& indexes, int width, int height,
                                        bool run_length) {
  std::vector<std::uint8_t> image;
  if (run_length) {
    image = gfx_rle8_encode(indexes, width, height);
  } else {
    const int stride = (width + 3) / 4 * 4;
    image.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
      std::copy_n(indexes.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                  image.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * stride);
  }
  std::vector<std::uint8_t> out;
  out.reserve(header_bytes + image.size());
  put16(out, 0x4D42);
  put32(out, static_cast<std::int64_t>(image.size()) + header_bytes);
  put16(out, 0);
  put16(out, 0);
  put32(out, header_bytes);
  put32(out, 40);
  put32(out, width);
  put32(out, height);
  put16(out, 1);
  put16(out, 8);
  put32(out, run_length ? 1 : 0);
  put32(out, static_cast<std::int64_t>(image.size()));
  put32(out, screen_pixels_per_metre);
  put32(out, screen_pixels_per_metre);
  put32(out, 0);
  put32(out, 0);
  for (const platform::Colour c : gfx_colour_table) {
    out.push_back(static_cast<std::uint8_t>(platform::blue_of(c)));
    out.push_back(static_cast<std::uint8_t>(platform::green_of(c)));
    out.push_back(static_cast<std::uint8_t>(platform::red_of(c)));
    out.push_back(0);
  }
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

int gfx_write_dib_file(const std::string& file_name, int mode) {
  if (!gfx_cur || gfx_output_window < 1 || !gfx_cur->dc) return status_no_export_window;
  gfx_end_pending();
  const platform::Bitmap picture = gfx_window_picture();
  const std::vector<std::uint8_t> bytes =
      gfx_dib_bytes(picture_indexes(picture), picture.width(), picture.height(), mode == 2);
  if (mode == 0) return 0;
  if (!platform::save_file(file_name, std::string(bytes.begin(), bytes.end())))
    return gfx_report_write_failure(file_name, errno);
  return 0;
}

int gfx_write_bmp(const std::string& file_name) { return gfx_write_dib_file(file_name, 1); }
int gfx_write_rle(const std::string& file_name) { return gfx_write_dib_file(file_name, 2); }

int gfx_write_png(const std::string& file_name) {
  if (!gfx_cur || gfx_output_window < 1 || !gfx_cur->dc) return status_no_export_window;
  gfx_end_pending();
  if (!gfx_window_picture().save_png(file_name)) return gfx_report_write_failure(file_name, errno);
  return 0;
}

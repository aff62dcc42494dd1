#include "shell/sheet_capture.h"

#include <QImage>

#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "lens/lens.h"
#include "shell/program_folders.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

constexpr int message_no_picture = -174;
constexpr int header_bytes = 14 + 40 + 16 * 4;
constexpr std::int32_t pixels_per_metre = 3780;  // 96 pixels an inch

// The sixteen colours of the classic display adapters, in their usual order.
constexpr std::array<std::array<std::uint8_t, 3>, 16> palette{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

std::uint8_t nearest_index(int r, int g, int b) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const auto& p = palette[static_cast<std::size_t>(i)];
    const int dr = r - p[0], dg = g - p[1], db = b - p[2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) best_distance = distance, best = i;
  }
  return static_cast<std::uint8_t>(best);
}

void put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<std::uint8_t>& out, std::int64_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xff));
}

std::string capture_file(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.bmp", number);
  return private_directory + "/" + name;
}

int capture_count = 0;

}  // namespace

std::vector<std::uint8_t> rle4_bitmap_file(const std::vector<std::uint8_t>& indexes, int width, int height) {
  std::vector<std::uint8_t> runs;
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* row = indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width;) {
      const std::uint8_t c = row[x] & 0x0f;
      int n = 1;
      while (x + n < width && n < 255 && (row[x + n] & 0x0f) == c) ++n;
      runs.push_back(static_cast<std::uint8_t>(n));
      runs.push_back(static_cast<std::uint8_t>(c << 4 | c));
      x += n;
    }
    runs.push_back(0);
    runs.push_back(y == 0 ? 1 : 0);  // end of line; end of the picture after the top row
  }
  std::vector<std::uint8_t> out;
  out.reserve(header_bytes + runs.size());
  out.push_back('B');
  out.push_back('M');
  put32(out, static_cast<std::int64_t>(runs.size()) + header_bytes);
  put32(out, 0);
  put32(out, header_bytes);
  put32(out, 40);
  put32(out, width);
  put32(out, height);
  put16(out, 1);
  put16(out, 4);
  put32(out, 2);  // run-length encoded, 4 bits
  put32(out, static_cast<std::int64_t>(runs.size()));
  put32(out, pixels_per_metre);
  put32(out, pixels_per_metre);
  put32(out, 0);
  put32(out, 0);
  for (const auto& p : palette) {
    out.push_back(p[2]);
    out.push_back(p[1]);
    out.push_back(p[0]);
    out.push_back(0);
  }
  out.insert(out.end(), runs.begin(), runs.end());
  return out;
}

int next_capture_number(const std::string& folder, int after) {
  int n = after + 1;
  std::error_code error;
  while (n < 9999) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.bmp", n);
    if (!std::filesystem::exists(std::filesystem::path(folder) / name, error)) break;
    ++n;
  }
  return n;
}

int capture_sheet_bitmap(int whole) {
  const platform::Window window = window_table[command_slot].window;
  if (window) platform::settle_geometry(window);
  const platform::Bitmap shot = platform::grab_window(window, whole != 0);
  if (!window || shot.empty() || shot.width() < 1 || shot.height() < 1) {
    msg_format(message_no_picture, {0});
    return status_prepared;
  }
  // The client area sits one pixel inside a black frame; the whole window is taken as it is.
  const int border = whole ? 0 : 1;
  const int width = shot.width() + 2 * border;
  const int height = shot.height() + 2 * border;
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const QImage& image = shot.image();
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      indexes[static_cast<std::size_t>(y + border) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x + border)] = nearest_index(qRed(c), qGreen(c), qBlue(c));
    }
  // Numbers whose file exists are skipped: a capture never replaces an earlier picture.
  capture_count = next_capture_number(private_directory, capture_count);
  const std::string file = capture_file(capture_count);
  const std::vector<std::uint8_t> bytes = rle4_bitmap_file(indexes, width, height);
  std::FILE* f = std::fopen(file.c_str(), "wbx");
  if (!f) {
    msg_format(msg_cannot_open_file, {file});
    return status_prepared;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written) {
    std::error_code error;
    std::filesystem::remove(file, error);
    msg_format(msg_cannot_open_file, {file});
    return status_prepared;
  }
  return 0;
}

bool route_capture_key(const platform::Message& m) {
  if (m.code != platform::msg_system_key_down || m.modifiers != platform::modifier_alt) return false;
  if (m.param != platform::key_f11 && m.param != platform::key_f12) return false;
  if (!pref_bool(pref_output_log) || !window_slot_shown(command_slot)) return false;
  if (capture_sheet_bitmap(m.param == platform::key_f12 ? 1 : 0) != 0) msg_report_error(status_prepared);
  return true;
}

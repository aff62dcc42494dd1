// Reading and writing movie files, and a frame becoming the current window's picture.

#include "graphics/movie_file.h"

#include <algorithm>
#include <cstring>

#include "Platform/Painting.h"
#include "base/base.h"
#include "graphics/gfx_state.h"
#include "graphics/list_items.h"

namespace {

bool read_int32(std::FILE* f, std::int32_t& v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

bool write_int32(std::FILE* f, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}

long file_size(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

}  // namespace

int movie_read_frames(std::FILE* f, movie_frames& frames) {
  frames = movie_frames{};
  const long size = file_size(f);
  std::int32_t count = 0;
  if (size < 4 || std::fseek(f, 0, SEEK_SET) != 0 || !read_int32(f, count)) return msg_cannot_read_file;
  if (count < 1) return 0;
  // Every frame takes at least its length and one word: a count the file cannot hold is
  // refused before anything is reserved for it.
  if (count > (size - 4) / 6) return msg_cannot_read_file;
  long at = 4;
  frames.offsets.reserve(static_cast<std::size_t>(count));
  frames.lengths.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    std::int32_t length = 0;
    if (std::fseek(f, at, SEEK_SET) != 0 || !read_int32(f, length)) return msg_cannot_read_file;
    at += 4;
    if (length < 2 || length % 2 != 0 || length > size - at) return msg_cannot_read_file;
    frames.offsets.push_back(at);
    frames.lengths.push_back(length);
    frames.largest = std::max(frames.largest, length);
    at += length;
  }
  return 0;
}

int movie_read_frame(std::FILE* f, const movie_frames& frames, int k, std::vector<std::int16_t>& words) {
  if (k < 0 || k >= frames.count()) return msg_cannot_read_file;
  const auto length = static_cast<std::size_t>(frames.lengths[static_cast<std::size_t>(k)]);
  std::vector<unsigned char> bytes(length);
  if (std::fseek(f, frames.offsets[static_cast<std::size_t>(k)], SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, length, f) != length)
    return msg_cannot_read_file;
  words.resize(length / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return gfx_list_well_formed(words.data(), words.size()) ? 0 : msg_cannot_read_file;
}

int movie_reserve(const movie_frames& frames) {
  if (!gfx_cur) return msg_cannot_read_file;
  return gfx_reserve(frames.largest / 2) == 0 ? 0 : msg_cannot_read_file;
}

int movie_show_frame(const std::vector<std::int16_t>& words) {
  if (!gfx_cur || words.empty()) return msg_cannot_read_file;
  graphics_window_record& w = *gfx_cur;
  const int n = static_cast<int>(words.size());
  if (!gfx_allocate_list(w)) return msg_cannot_read_file;
  w.list_end = 0;
  w.list_mark = -1;
  w.list_start[0] = 0;
  if (n + 2 > w.list_capacity && gfx_dl_ensure(n) != 0) return msg_cannot_read_file;
  std::memcpy(w.list_start, words.data(), words.size() * sizeof(std::int16_t));
  w.list_end = n - 1;
  ++w.list_version;
  gfx_repaint(0);
  if (w.window != platform::no_window) platform::update_window(w.window);
  return 0;
}

int movie_append_frame(std::FILE* f) {
  if (!f || !gfx_cur) return msg_cannot_write_file;
  gfx_end_pending();
  const graphics_window_record& w = *gfx_cur;
  // An empty window is a frame of its terminating word alone.
  const std::int16_t empty = 0;
  const std::int16_t* words = w.list_start ? w.list_start : &empty;
  const int n = w.list_start ? w.list_end + 1 : 1;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::uint16_t>(words[i]);
    bytes[2 * static_cast<std::size_t>(i)] = static_cast<unsigned char>(u);
    bytes[2 * static_cast<std::size_t>(i) + 1] = static_cast<unsigned char>(u >> 8);
  }
  if (std::fseek(f, 0, SEEK_END) != 0 || !write_int32(f, 2 * n) ||
      std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0)
    return msg_cannot_write_file;
  return 0;
}

int movie_write_count(std::FILE* f, std::int32_t count) {
  if (!f || std::fseek(f, 0, SEEK_SET) != 0 || !write_int32(f, count) || std::fflush(f) != 0)
    return msg_cannot_write_file;
  return 0;
}

int movie_pass_length(int n, int mode, bool last) {
  if (n < 1) return 0;
  if (mode != 0) return n;
  return last ? 2 * n - 1 : 2 * n - 2;
}

int movie_pass_frame(int n, int mode, int i) {
  if (mode < 0) return n - 1 - i;
  if (mode > 0) return i;
  return i < n ? i : 2 * n - 2 - i;
}

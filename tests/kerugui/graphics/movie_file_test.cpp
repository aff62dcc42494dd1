// Movie files as outside input: a count or a length the file cannot hold, and frames that
// are no display list the replay could take, are refused; the order of a playback's frames.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/gfx_window.h"
#include "graphics/list_items.h"
#include "graphics/movie_file.h"

namespace {

std::vector<unsigned char> le32(int v) {
  const auto u = static_cast<unsigned>(v);
  return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u >> 16),
          static_cast<unsigned char>(u >> 24)};
}

// A movie file of a count and frames given as words (each with its own length).
std::FILE* movie_of(int count, std::initializer_list<std::vector<int>> frames, int extra_length = 0) {
  std::vector<unsigned char> bytes = le32(count);
  for (const std::vector<int>& words : frames) {
    const std::vector<unsigned char> length = le32(static_cast<int>(words.size()) * 2 + extra_length);
    bytes.insert(bytes.end(), length.begin(), length.end());
    for (int w : words) {
      bytes.push_back(static_cast<unsigned char>(w & 0xFF));
      bytes.push_back(static_cast<unsigned char>((w >> 8) & 0xFF));
    }
  }
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return f;
}

const std::vector<int> line = {gfx_item_polyline | 2, -5120, 3199, 5119, -3200, 0};

TEST(movie_file, TableIsCheckedAgainstTheFileSize) {
  struct table_case {
    const char* what;
    std::FILE* file;
    int status;
    int frames;
  };
  const table_case cases[] = {
      {"two frames", movie_of(2, {line, {0}}), 0, 2},
      {"count 0 plays nothing", movie_of(0, {}), 0, 0},
      {"negative count plays nothing", movie_of(-4, {}), 0, 0},
      {"count above the frames held", movie_of(3, {line}), -8, 0},
      {"huge count in a small file", movie_of(0x7FFFFFFF, {line}), -8, 0},
      {"odd length", movie_of(1, {line}, 1), -8, 0},
      {"length past the end", movie_of(1, {line}, 2), -8, 0},
      {"shorter than a count", std::tmpfile(), -8, 0},
  };
  for (const table_case& c : cases) {
    movie_frames frames;
    EXPECT_EQ(movie_read_frames(c.file, frames), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(frames.count(), c.frames) << c.what;
    }
    std::fclose(c.file);
  }
}

TEST(movie_file, AFrameMustBeAWellFormedDisplayList) {
  struct frame_case {
    const char* what;
    std::vector<int> words;
    bool taken;
  };
  const std::vector<frame_case> cases = {
      {"a polyline", line, true},
      {"terminator alone", {0}, true},
      {"payload runs into the terminator", {gfx_item_polyline | 2, 1, 2, 3, 0}, false},
      {"words after the terminator", {gfx_item_colour | 3, 0, 0}, false},
      {"no terminator", {gfx_item_colour | 3}, false},
      {"unused code 0x7800", {0x7801, 0}, false},
      {"sign bit set", {0x8000 | gfx_item_colour, 0}, false},
      {"polyline longer than a run", {gfx_item_polyline | 201, 0}, false},
  };
  for (const frame_case& c : cases) {
    std::FILE* f = movie_of(1, {c.words});
    movie_frames frames;
    ASSERT_EQ(movie_read_frames(f, frames), 0) << c.what;
    std::vector<std::int16_t> words;
    EXPECT_EQ(movie_read_frame(f, frames, 0, words), c.taken ? 0 : -8) << c.what;
    std::fclose(f);
  }
}

TEST(movie_file, PlaybackOrderByModeAndRepeats) {
  struct order_case {
    int n, mode, repeats;
    std::vector<int> order;
  };
  const order_case cases[] = {
      {3, 0, 1, {0, 1, 2, 1, 0, 1, 2, 1, 0}},
      {3, -1, 0, {2, 1, 0}},
      {3, 1, 0, {0, 1, 2}},
      {3, 1, -1, {}},
      {1, 0, 2, {0}},
  };
  for (const order_case& c : cases) {
    std::vector<int> shown;
    for (int p = 0; p <= c.repeats; ++p)
      for (int i = 0; i < movie_pass_length(c.n, c.mode, p == c.repeats); ++i)
        shown.push_back(movie_pass_frame(c.n, c.mode, i));
    EXPECT_EQ(shown, c.order) << c.n << " " << c.mode << " " << c.repeats;
  }
}

}  // namespace

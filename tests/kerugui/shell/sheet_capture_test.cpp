// Captures of the spreadsheet window: the 16-colour run-length bitmap file and the numbers
// of the capture files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "shell/sheet_capture.h"

namespace {

std::uint32_t word32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The pixels the runs stand for, rows top down (the file keeps them bottom up); encoded
// runs only, as the writer makes them, ended by end-of-line marks and the end mark.
std::vector<std::uint8_t> decoded(const std::vector<std::uint8_t>& file, int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0xff);
  std::size_t at = word32(file, 10);
  int x = 0, y = height - 1;
  for (;;) {
    const int count = file.at(at), value = file.at(at + 1);
    at += 2;
    if (count == 0 && value == 1) break;
    if (count == 0 && value == 0) {
      EXPECT_EQ(x, width) << "a row ends where it is full";
      x = 0;
      --y;
      continue;
    }
    EXPECT_NE(count, 0) << "no absolute runs are written";
    for (int k = 0; k < count; ++k, ++x)
      pixels.at(static_cast<std::size_t>(y * width + x)) = k % 2 ? value & 15 : value >> 4;
  }
  EXPECT_EQ(y, 0) << "the end mark follows the top row";
  EXPECT_EQ(at, file.size());
  return pixels;
}

TEST(sheet_capture, BitmapFileHoldsTheHeaderPaletteAndRuns) {
  // 300 pixels of one colour need two runs; a black frame around a white and red middle.
  const int width = 300, height = 4;
  std::vector<std::uint8_t> pixels(width * height, 0);
  for (int x = 1; x < width - 1; ++x) pixels[width + x] = pixels[2 * width + x] = x < 150 ? 15 : 9;
  const std::vector<std::uint8_t> file = rle4_bitmap_file(pixels, width, height);
  ASSERT_GT(file.size(), 118u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(word32(file, 2), file.size());
  EXPECT_EQ(word32(file, 10), 118u) << "14 + 40 + 16 palette entries of 4 bytes";
  EXPECT_EQ(word32(file, 14), 40u);
  EXPECT_EQ(word32(file, 18), 300u);
  EXPECT_EQ(word32(file, 22), 4u);
  EXPECT_EQ(file[26] | file[27] << 8, 1);
  EXPECT_EQ(file[28] | file[29] << 8, 4);
  EXPECT_EQ(word32(file, 30), 2u) << "run-length, 4 bits";
  EXPECT_EQ(word32(file, 34), file.size() - 118);
  // Palette entry 9 is pure red, stored blue, green, red.
  EXPECT_EQ(file[54 + 9 * 4 + 2], 255);
  EXPECT_EQ(file[54 + 9 * 4 + 1], 0);
  EXPECT_EQ(file[54 + 9 * 4 + 0], 0);
  EXPECT_EQ(decoded(file, width, height), pixels);
}

TEST(sheet_capture, NumbersSkipFilesThatExist) {
  const auto folder = std::filesystem::temp_directory_path() / ("keru_capture_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  EXPECT_EQ(next_capture_number(folder.string(), 0), 1);
  std::ofstream(folder / "0001.bmp") << "older picture";
  std::ofstream(folder / "0002.bmp") << "older picture";
  EXPECT_EQ(next_capture_number(folder.string(), 0), 3);
  EXPECT_EQ(next_capture_number(folder.string(), 3), 4);
  std::filesystem::remove_all(folder);
}

}  // namespace

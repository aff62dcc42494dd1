#pragma once
// Uncompressed device-independent bitmap files as the tool buttons use them. The files lie
// in the public folder where a user may replace them, so every size, count and offset of
// the headers is checked against the bytes there are before a pixel is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int bmp_max_side = 1024;

struct decoded_bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top
};

// Empty on success; otherwise why the bytes are no bitmap the program can use (out is then
// left empty).
std::string decode_bmp(const std::uint8_t* data, std::size_t size, decoded_bitmap& out);

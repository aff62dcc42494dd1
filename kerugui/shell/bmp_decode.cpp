#include "shell/bmp_decode.h"

#include <utility>

namespace {

constexpr std::size_t file_header_bytes = 14;
constexpr std::uint32_t info_header_bytes = 40;

std::uint32_t u16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t colour(const std::uint8_t* bgr) {
  return static_cast<std::uint32_t>(bgr[2]) << 16 | bgr[1] << 8 | bgr[0];
}

}  // namespace

std::string decode_bmp(const std::uint8_t* data, std::size_t size, decoded_bitmap& out) {
  out = {};
  if (size < file_header_bytes + info_header_bytes) return "the file is shorter than a bitmap's headers";
  if (data[0] != 'B' || data[1] != 'M') return "the file is not a bitmap";
  const std::uint32_t pixel_offset = u32(data + 10);
  const std::uint8_t* info = data + file_header_bytes;
  const std::uint32_t info_size = u32(info);
  if (info_size < info_header_bytes || info_size > size - file_header_bytes)
    return "the information header does not fit the file";
  const auto width = static_cast<std::int32_t>(u32(info + 4));
  const auto signed_height = static_cast<std::int32_t>(u32(info + 8));
  const std::int64_t height = signed_height < 0 ? -static_cast<std::int64_t>(signed_height) : signed_height;
  if (width < 1 || width > bmp_max_side || height < 1 || height > bmp_max_side)
    return "the picture size is out of range";
  const std::uint32_t planes = u16(info + 12);
  const std::uint32_t bits = u16(info + 14);
  if (planes != 1) return "the plane count is not 1";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return "the bit count is not 1, 4, 8, 24 or 32";
  if (u32(info + 16) != 0) return "the pixels are compressed";
  const std::uint32_t used = u32(info + 32);
  const std::uint32_t table_limit = bits <= 8 ? 1u << bits : 0;
  if (bits <= 8 && used > table_limit) return "the colour table is longer than the bit count allows";
  const std::uint64_t table_entries = bits <= 8 ? (used != 0 ? used : table_limit) : used;
  const std::uint64_t table_start = file_header_bytes + info_size;
  const std::uint64_t table_end = table_start + 4 * table_entries;
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  if (pixel_offset < table_end) return "the pixels start inside the headers";
  if (pixel_offset > size || row_bytes * static_cast<std::uint64_t>(height) > size - pixel_offset)
    return "the pixel rows run past the end of the file";
  std::vector<std::uint32_t> palette;
  for (std::uint64_t k = 0; k < table_entries && bits <= 8; ++k) palette.push_back(colour(data + table_start + 4 * k));
  decoded_bitmap result;
  result.width = width;
  result.height = static_cast<int>(height);
  result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int64_t row = 0; row < height; ++row) {
    // Rows are stored from the bottom unless the height is negative.
    const std::uint8_t* p = data + pixel_offset + row_bytes * static_cast<std::uint64_t>(row);
    const std::int64_t shown_row = signed_height < 0 ? row : height - 1 - row;
    std::uint32_t* dest = result.pixels.data() + shown_row * width;
    for (std::int32_t x = 0; x < width; ++x) {
      if (bits >= 24) {
        dest[x] = colour(p + x * (bits / 8));
        continue;
      }
      const std::uint32_t bit = static_cast<std::uint32_t>(x) * bits;
      const std::uint32_t index = (p[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      if (index >= palette.size()) return "a pixel names a colour beyond the colour table";
      dest[x] = palette[index];
    }
  }
  out = std::move(result);
  return {};
}

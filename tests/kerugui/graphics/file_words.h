#pragma once
// Little-endian words of an exported file's bytes, as the bitmap and metafile formats store
// them.
#include <cstddef>
#include <cstdint>
#include <vector>

inline int word16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t word32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

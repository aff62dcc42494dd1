#include "base/text_bytes.h"

std::size_t whole_characters(std::string_view text, std::size_t n) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t lead = n;
  while (lead > 0 && (byte(lead - 1) & 0xC0) == 0x80) --lead;
  if (lead == 0 || byte(lead - 1) < 0xC0) return n;
  const std::size_t length = byte(lead - 1) >= 0xF0 ? 4 : byte(lead - 1) >= 0xE0 ? 3 : 2;
  return n - (lead - 1) < length ? lead - 1 : n;
}

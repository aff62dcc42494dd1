// Whether a picture still shows the lens: the rows a save writes are the lens's every stored
// value, so equal rows draw an equal picture, whichever command (or none) touched the lens.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lensfiles/lens_files.h"
#include "lensfiles/lens_writer.h"

namespace {

std::uint64_t fnv1a(std::uint64_t hash, std::string_view text) {
  for (const unsigned char ch : text) hash = (hash ^ ch) * 0x100000001b3ULL;
  return (hash ^ '\n') * 0x100000001b3ULL;
}

// The part of the lens block a row belongs to; 0 for the rows no picture draws (the notes).
unsigned block_row_part(std::string_view row) {
  if (row.starts_with("ELM")) return picture_element_records;
  if (row.starts_with("NOT ") || row.starts_with("SNO")) return 0;
  return picture_optics;
}

// The LEN NEW row without the focal length it ends with before the surface count: a value
// the set-up derives, written as it stood when last set up.
std::string_view without_focal_length(std::string_view row) {
  const std::size_t count = row.rfind(' ');
  const std::size_t focal = count == std::string_view::npos ? count : row.rfind(' ', count - 1);
  return focal == std::string_view::npos ? row : row.substr(0, focal);
}

}  // namespace

std::optional<std::uint64_t> lens_picture_digest(unsigned parts) {
  const std::optional<std::array<std::string, 3>> rows = lens_picture_rows();
  if (!rows) return std::nullopt;
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto each_row = [](std::string_view text, auto&& take) {
    while (!text.empty()) {
      const std::size_t end = text.find_first_of("\r\n");
      if (end != 0) take(text.substr(0, end));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  };
  each_row((*rows)[0], [&](std::string_view row) {
    if (!(block_row_part(row) & parts)) return;
    hash = fnv1a(hash, row.starts_with("LEN NEW ") ? without_focal_length(row) : row);
  });
  // A part boundary goes into the digest too: a row cannot pass from one part to another unseen.
  const std::array<unsigned, 2> setting_parts{picture_spot_settings, picture_drawing_conditions};
  for (std::size_t i = 0; i < setting_parts.size(); ++i) {
    if (!(parts & setting_parts[i])) continue;
    hash = fnv1a(hash, "--");
    each_row((*rows)[i + 1], [&](std::string_view row) { hash = fnv1a(hash, row); });
  }
  return hash;
}

#pragma once
// The fonts file that keeps the two fonts the user chose: the fixed-width font of the text
// areas and the variable-width font of the controls. A sequence of 92-byte records: the
// role ("fixed" or "variable") zero-padded to 32 bytes, then the font as a 60-byte record
// (little-endian 32-bit height, width, escapement, orientation and weight; bytes italic,
// underline, strike-out, character set, output precision, clip precision, quality, pitch
// and family; the face name zero-terminated in 32 bytes).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Platform/DeviceContext.h"

constexpr std::size_t font_role_size = 32;
constexpr std::size_t font_record_size = 60;
constexpr const char* fixed_font_role = "fixed";
constexpr const char* variable_font_role = "variable";

// A font as a record of the file keeps it.
struct font_record {
  int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  unsigned char italic = 0, underline = 0, strike_out = 0, char_set = 0, out_precision = 0, clip_precision = 0,
                quality = 0, pitch_and_family = 0;
  std::string face;
};
font_record font_record_of(const platform::FontSpec& f);

// private_directory + "/bin/fonts.bin".
std::string fonts_file_path();

// The file's bytes for the two fonts, "fixed" first.
std::vector<unsigned char> encode_fonts_file(const platform::FontSpec& fixed, const platform::FontSpec& variable);

// The font of the first record whose role is the role exactly. Nothing when no record has
// it, when the file ends inside that record, or when the record does not hold a font: a
// face name without its terminator or empty, a height, width or weight out of any screen
// font's range.
std::optional<platform::FontSpec> find_font_record(const unsigned char* data, std::size_t size, const char* role);
// The fonts file's bytes (none when it is far larger than any fonts file): 0, or the
// message that refuses the file (msg_not_regular_file for a FIFO or a device).
int read_fonts_file(const std::string& path, std::string& bytes);

#include "shell/font_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/base.h"
#include "shell/program_folders.h"

namespace {

constexpr std::size_t face_size = 32;
constexpr std::size_t face_offset = 28;
constexpr unsigned char fixed_pitch_bit = 1, variable_pitch_bit = 2, pitch_mask = 3;
// Families of the pitch-and-family byte: modern (fixed-pitch faces), swiss (proportional).
constexpr unsigned char family_modern = 0x30, family_swiss = 0x20;
constexpr int largest_height = 1000;
constexpr int largest_weight = 1000;

void put_i32(std::vector<unsigned char>& out, int v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(u >> shift));
}

int get_i32(const unsigned char* p) {
  const std::uint32_t u =
      std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  return static_cast<std::int32_t>(u);
}

void put_padded(std::vector<unsigned char>& out, const std::string& text, std::size_t size) {
  const std::size_t kept = std::min(text.size(), size - 1);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
  out.insert(out.end(), size - kept, 0);
}

void put_font(std::vector<unsigned char>& out, const font_record& f) {
  for (const int v : {f.height, f.width, f.escapement, f.orientation, f.weight}) put_i32(out, v);
  for (const unsigned char b : {f.italic, f.underline, f.strike_out, f.char_set, f.out_precision, f.clip_precision,
                                f.quality, f.pitch_and_family})
    out.push_back(b);
  put_padded(out, f.face, face_size);
}

bool in_range(int v, int low, int high) { return v >= low && v <= high; }

std::optional<platform::FontSpec> font_at(const unsigned char* p) {
  const unsigned char* face = p + face_offset;
  const std::size_t face_length = strnlen(reinterpret_cast<const char*>(face), face_size);
  if (face_length == 0 || face_length == face_size) return std::nullopt;
  platform::FontSpec f;
  f.height = get_i32(p);
  f.width = get_i32(p + 4);
  f.escapement = get_i32(p + 8);
  f.weight = get_i32(p + 16);
  if (f.height == 0 || !in_range(f.height, -largest_height, largest_height) || !in_range(f.width, 0, largest_height) ||
      !in_range(f.weight, 0, largest_weight) || !in_range(f.escapement, -3600, 3600))
    return std::nullopt;
  f.italic = p[20] != 0;
  f.underline = p[21] != 0;
  f.strike_out = p[22] != 0;
  f.fixed_pitch = (p[27] & pitch_mask) == fixed_pitch_bit;
  f.face.assign(reinterpret_cast<const char*>(face), face_length);
  return f;
}

}  // namespace

font_record font_record_of(const platform::FontSpec& f) {
  font_record r;
  r.height = f.height;
  r.width = f.width;
  r.escapement = f.escapement;
  r.orientation = f.escapement;  // the characters turn with the line
  r.weight = f.weight;
  r.italic = f.italic ? 1 : 0;
  r.underline = f.underline ? 1 : 0;
  r.strike_out = f.strike_out ? 1 : 0;
  // Character set ANSI, default precisions and quality.
  r.pitch_and_family = f.fixed_pitch ? fixed_pitch_bit | family_modern : variable_pitch_bit | family_swiss;
  r.face = f.face.substr(0, face_size - 1);
  return r;
}

std::string fonts_file_path() { return private_directory + "/bin/fonts.bin"; }

std::vector<unsigned char> encode_fonts_file(const platform::FontSpec& fixed, const platform::FontSpec& variable) {
  std::vector<unsigned char> out;
  put_padded(out, fixed_font_role, font_role_size);
  put_font(out, font_record_of(fixed));
  put_padded(out, variable_font_role, font_role_size);
  put_font(out, font_record_of(variable));
  return out;
}

std::optional<platform::FontSpec> find_font_record(const unsigned char* data, std::size_t size, const char* role) {
  const std::size_t role_length = std::strlen(role);
  for (std::size_t at = 0; size - at >= font_role_size; at += font_role_size + font_record_size) {
    const unsigned char* record = data + at;
    const bool same = strnlen(reinterpret_cast<const char*>(record), font_role_size) == role_length &&
                      std::memcmp(record, role, role_length) == 0;
    if (!same) {
      if (size - at < font_role_size + font_record_size) break;
      continue;
    }
    if (size - at < font_role_size + font_record_size) return std::nullopt;
    return font_at(record + font_role_size);
  }
  return std::nullopt;
}

int read_fonts_file(const std::string& path, std::string& bytes) {
  int refused = 0;
  std::FILE* file = open_user_file(path, refused);
  if (!file) return refused;
  // Two records make the file; anything far beyond that is no fonts file.
  constexpr std::size_t largest_file = 64 * (font_role_size + font_record_size);
  bytes.assign(largest_file + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  if (bytes.size() > largest_file) bytes.clear();
  return 0;
}

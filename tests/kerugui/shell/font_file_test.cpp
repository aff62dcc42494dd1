// The fonts file: what is written is read back role by role, and a file that ends early or
// holds no font for a role gives nothing for it, so that the stock font stays.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/font_file.h"

namespace {

platform::FontSpec font(const char* face, int height, int weight, bool fixed) {
  platform::FontSpec f;
  f.face = face;
  f.height = height;
  f.weight = weight;
  f.fixed_pitch = fixed;
  return f;
}

TEST(font_file, BothRolesReadBackAsWritten) {
  platform::FontSpec fixed = font("DejaVu Sans Mono", -14, 400, true);
  fixed.italic = true;
  const platform::FontSpec variable = font("DejaVu Sans", -12, 700, false);
  const std::vector<unsigned char> bytes = encode_fonts_file(fixed, variable);
  ASSERT_EQ(bytes.size(), 2u * 92u);
  EXPECT_EQ(std::memcmp(bytes.data(), "fixed\0\0", 7), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 92, "variable\0", 9), 0);
  // Height -14 as a little-endian 32-bit integer right after the role.
  EXPECT_EQ(bytes[32], 0xF2);
  EXPECT_EQ(bytes[35], 0xFF);
  const auto f = find_font_record(bytes.data(), bytes.size(), fixed_font_role);
  const auto v = find_font_record(bytes.data(), bytes.size(), variable_font_role);
  ASSERT_TRUE(f && v);
  EXPECT_EQ(f->face, "DejaVu Sans Mono");
  EXPECT_EQ(f->height, -14);
  EXPECT_TRUE(f->italic);
  EXPECT_TRUE(f->fixed_pitch);
  EXPECT_EQ(v->face, "DejaVu Sans");
  EXPECT_EQ(v->weight, 700);
  EXPECT_FALSE(v->fixed_pitch);
}

TEST(font_file, ShortOrDamagedRecordsGiveNoFont) {
  const std::vector<unsigned char> good =
      encode_fonts_file(font("Mono", -14, 400, true), font("Sans", -12, 400, false));
  const auto damaged = [&](std::size_t at, unsigned char value) {
    std::vector<unsigned char> b = good;
    b[at] = value;
    return b;
  };
  std::vector<unsigned char> long_face = good;
  std::memset(long_face.data() + 92 + 32 + 28, 'x', 32);
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    bool fixed, variable;
  } cases[] = {
      {"whole", good, true, true},
      {"empty", {}, false, false},
      {"cut inside the first role", {good.begin(), good.begin() + 20}, false, false},
      {"cut inside the first font", {good.begin(), good.begin() + 60}, false, false},
      {"cut inside the second font", {good.begin(), good.begin() + 150}, true, false},
      {"second role text not ended", damaged(92 + 8, 'x'), true, false},
      {"role with a longer name", damaged(5, 's'), false, true},
      {"height 0",
       [&] {
         auto b = good;
         std::memset(b.data() + 32, 0, 4);
         return b;
       }(),
       false, true},
      {"weight out of range", damaged(92 + 32 + 17, 0x7F), true, false},
      {"face name empty", damaged(32 + 28, 0), false, true},
      {"face name without its end", long_face, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_font_record(c.bytes.data(), c.bytes.size(), fixed_font_role).has_value(), c.fixed) << c.what;
    EXPECT_EQ(find_font_record(c.bytes.data(), c.bytes.size(), variable_font_role).has_value(), c.variable) << c.what;
  }
}

TEST(font_file, TheFirstRecordOfARoleCounts) {
  const std::vector<unsigned char> first =
      encode_fonts_file(font("One", -10, 400, true), font("Sans", -12, 400, false));
  std::vector<unsigned char> both = first;
  const std::vector<unsigned char> second =
      encode_fonts_file(font("Two", -20, 400, true), font("Other", -12, 400, false));
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(find_font_record(both.data(), both.size(), fixed_font_role)->face, "One");
  // No fonts file gives no font, read as the program reads it at start-up.
  std::string missing;
  read_fonts_file("/nonexistent/fonts.bin", missing);
  EXPECT_FALSE(
      find_font_record(reinterpret_cast<const unsigned char*>(missing.data()), missing.size(), fixed_font_role));
}

}  // namespace

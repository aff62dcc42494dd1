// Loading the stroke font: the built file, and broken files that must leave no font behind.

#include <filesystem>
#include <fstream>

#include "ccl/amo_access.h"
#include "ccl/amo_writers.h"
#include "font_fixture.h"
#include "base/program_folders.h"

namespace {

using bytes = std::vector<unsigned char>;

void put_be16(bytes& b, int v) {
  b.push_back(static_cast<unsigned char>(v >> 8));
  b.push_back(static_cast<unsigned char>(v));
}
void put_le16(bytes& b, int v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

// A font file of the given words and symbol bytes behind a header.
bytes font_bytes(const std::vector<int>& words, const bytes& symbols, const char* tag = "amgf_03", int build = 22257) {
  bytes b = amo_header_bytes(tag, build);
  put_be16(b, static_cast<int>(words.size()));
  for (int w : words) put_le16(b, w);
  put_be16(b, static_cast<int>(symbols.size()));
  b.insert(b.end(), symbols.begin(), symbols.end());
  return b;
}

class font_loader : public font_fixture {
 protected:
  void SetUp() override {
    font_fixture::SetUp();
    char pattern[] = "/tmp/keru_font_XXXXXX";
    folder_ = mkdtemp(pattern);
    public_directory = folder_;
    std::filesystem::create_directories(folder_ + "/bin/amo");
  }
  void TearDown() override {
    font_fixture::TearDown();
    std::filesystem::remove_all(folder_);
  }
  void write_font(const bytes& b) {
    std::ofstream(folder_ + "/bin/amo/kegsfont.amo", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  std::string folder_;
};

TEST_F(font_fixture, BuiltFontHasAGlyphPerCodeAndTwentySixSymbolGroups) {
  ASSERT_EQ(gfx_load_stroke_font(), 0);
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(glyph_count, 128);
  EXPECT_EQ(symbol_group_count, 26);
  EXPECT_EQ(glyph_start[0], 0);
  // Each glyph ends with the 0 word just before the next one's start.
  for (int c = 1; c < glyph_count; ++c) EXPECT_EQ(stroke_font[glyph_start[c] - 1], 0) << "glyph " << c;
}

TEST_F(font_loader, GlyphAndGroupStartsFollowTheTerminators) {
  // Glyph 0: two words; glyph 1: empty; glyph 2: one word. Symbol group 0 has a 0 byte at
  // an even offset (a first byte), which must not end it.
  write_font(font_bytes({0x0A10, 0x8A20, 0, 0, 0x0B30, 0}, {0x00, 0x41, 0x81, 0x42, 0, 0, 0x85, 0x43, 0x12, 0x00}));
  ASSERT_EQ(gfx_load_stroke_font(), 0);
  EXPECT_EQ(glyph_count, 3);
  EXPECT_EQ(glyph_start[1], 3);
  EXPECT_EQ(glyph_start[2], 4);
  EXPECT_EQ(stroke_font[1], 0x8A20);  // little-endian words, pen bit kept
  EXPECT_EQ(symbol_group_count, 2);
  EXPECT_EQ(symbol_group_start[1], 6);
}

TEST_F(font_loader, OnlyTheFirst128GlyphsGetAStart) {
  std::vector<int> words;
  for (int c = 0; c < 140; ++c) words.insert(words.end(), {0x8000 | (c % 100) << 8 | 1, 0});
  write_font(font_bytes(words, {}));
  ASSERT_EQ(gfx_load_stroke_font(), 0);
  EXPECT_EQ(glyph_count, 128);
  EXPECT_EQ(glyph_start[127], 254);
  EXPECT_EQ(symbol_group_count, 0);
}

TEST_F(font_loader, BrokenFilesReportTheirStatusAndLeaveNoFont) {
  const bytes good = font_bytes({0x0A10, 0x8A20, 0}, {0x01, 0x41, 0, 0});
  struct broken_case {
    const char* what;
    bool present;
    bytes content;
    int status;
    bool reported;  // the user is told
  };
  bytes truncated_words = good;
  truncated_words.resize(12 + 2 + 3);
  const broken_case cases[] = {
      {"missing", false, {}, -7, true},
      {"short header", true, bytes(good.begin(), good.begin() + 10), -8, true},
      {"wrong tag", true, font_bytes({1, 0}, {}, "amal_13"), -6, true},
      {"other build", true, font_bytes({1, 0}, {}, "amgf_03", 22256), -6, true},
      {"no words", true, font_bytes({}, {}), -1, false},
      {"words cut short", true, truncated_words, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_ + "/bin/amo/kegsfont.amo");
    if (c.present) write_font(c.content);
    reports().clear();
    EXPECT_EQ(gfx_load_stroke_font(), c.status);
    EXPECT_EQ(glyph_count, 0);
    EXPECT_TRUE(stroke_font.empty());
    EXPECT_EQ(symbol_group_count, 0);
    ASSERT_EQ(reports().size(), c.reported ? 1u : 0u);
    // The file the report names: the public one, behind the application prefix.
    EXPECT_EQ(amo_path, folder_ + "/bin/amo/kegsfont.amo");
  }
}

}  // namespace

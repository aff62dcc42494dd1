// Metafile pictures of a graphics window read back from their bytes: the mapping by the
// pen width and the picture's shape, the placeable header, the polylines where the window
// drew them, and the clipboard's metafile and bitmap.

#include <fstream>
#include <iterator>

#include "Platform/Clipboard.h"
#include "file_words.h"
#include "gfx_fixture.h"
#include "graphics/gfx_export.h"

namespace {

struct wmf_record {
  int function;
  std::vector<int> words;
};

// The records of a Windows metafile that starts at `at` (after a placeable header).
std::vector<wmf_record> wmf_records(const std::vector<std::uint8_t>& b, size_t at) {
  std::vector<wmf_record> out;
  size_t pos = at + 18;
  while (pos + 6 <= b.size()) {
    const std::uint32_t size = word32(b, pos);
    if (size < 3 || pos + 2 * size > b.size()) break;
    wmf_record r{word16(b, pos + 4) & 0xffff, {}};
    for (size_t k = 6; k < 2 * size; k += 2) r.words.push_back(word16(b, pos + k));
    out.push_back(r);
    pos += 2 * size;
  }
  return out;
}

const wmf_record* find(const std::vector<wmf_record>& rs, int function) {
  for (const wmf_record& r : rs)
    if (r.function == function) return &r;
  return nullptr;
}

class metafile_export : public gfx_fixture {
 protected:
  std::string temp_name(const char* extension) {
    return std::string(KERU_TEST_OUTPUT) + "/metafile_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + extension;
  }
  static std::vector<std::uint8_t> read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void draw_diagonal() {
    gfx_move(0.25, 0.25);
    gfx_draw(0.75, 0.75);
    gfx_flush(1);
  }
};

TEST_F(metafile_export, MappingFollowsPenWidthAndShape) {
  // A = a / 2, B = b / 2 of the device half-sizes; p = pen width x 6 / 100; origin -p/2,
  // extent A + p + 1 (10240 and 6400 at aspect 0.625, 6400 and 10240 at 1.6).
  struct mapping_case {
    double aspect;
    int pen_width;
    int origin, extent_x, extent_y;
  } cases[] = {
      {0.625, 100, -3, 5127, 3207},
      {0.625, 50, -1, 5124, 3204},
      {0.625, 0, 0, 5121, 3201},
      {1.6, 100, -3, 3207, 5127},
  };
  draw_diagonal();
  for (const mapping_case& c : cases) {
    gfx_cur->aspect = c.aspect;
    gfx_set_aspect(c.aspect);
    gfx_set_pen_width(c.pen_width);
    const std::string name = temp_name(".wmf");
    ASSERT_EQ(gfx_metafile(name, 0), 0);
    const std::vector<std::uint8_t> b = read(name);
    const std::vector<wmf_record> rs = wmf_records(b, 0);
    const wmf_record* origin = find(rs, 0x020B);
    const wmf_record* extent = find(rs, 0x020C);
    ASSERT_TRUE(origin && extent) << c.pen_width;
    EXPECT_EQ(origin->words, (std::vector<int>{c.origin, c.origin})) << c.aspect << " " << c.pen_width;
    EXPECT_EQ(extent->words, (std::vector<int>{c.extent_y, c.extent_x})) << c.aspect << " " << c.pen_width;
    // The header's size is the file's, and the last record is the end.
    EXPECT_EQ(2 * word32(b, 6), b.size());
    EXPECT_EQ(rs.back().function, 0);
  }
}

TEST_F(metafile_export, PlaceableHeaderCarriesKeyBoxAndChecksum) {
  draw_diagonal();
  const std::string name = temp_name("");  // no extension: a placeable metafile
  ASSERT_EQ(gfx_export_file(name, gfx_export_kind_of(name)), 0);
  const std::vector<std::uint8_t> b = read(name);
  ASSERT_GT(b.size(), 40u);
  EXPECT_EQ(word32(b, 0), 0x9AC6CDD7u);
  int checksum = 0;
  for (size_t k = 0; k < 20; k += 2) checksum ^= word16(b, k) & 0xffff;
  EXPECT_EQ(word16(b, 20) & 0xffff, checksum);
  // Box 5120 x 2540 / 1440 by 3200 x 2540 / 1440, 1440 units per inch.
  EXPECT_EQ(word16(b, 10), 9031);
  EXPECT_EQ(word16(b, 12), 5644);
  EXPECT_EQ(word16(b, 14), 1440);
  EXPECT_EQ(22 + 2 * word32(b, 22 + 6), b.size());
}

TEST_F(metafile_export, PolylineLiesWhereTheWindowDrewIt) {
  draw_diagonal();
  const std::string name = temp_name(".wmf");
  ASSERT_EQ(gfx_metafile(name, 0), 0);
  const std::vector<wmf_record> rs = wmf_records(read(name), 0);
  const wmf_record* line = find(rs, 0x0325);
  ASSERT_TRUE(line);
  ASSERT_EQ(line->words[0], 2);
  // The metafile's 5120 units span the window's 1000 pixels: each end, scaled, is a lit
  // pixel of the window, within one pixel.
  for (int k = 0; k < 2; ++k) {
    const int x = line->words[1 + 2 * k] * width / 5120;
    const int y = line->words[2 + 2 * k] * height / 3200;
    bool lit = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) lit = lit || pixel(x + dx, y + dy) != pixel(5, 5);
    EXPECT_TRUE(lit) << x << "," << y;
  }
  // Drawn with a solid pen one unit wide (pen width 100: p = 6, replay pen 1).
  const wmf_record* pen = nullptr;
  for (const wmf_record& r : rs) {
    if (&r == line) break;
    if (r.function == 0x02FA) pen = &r;
  }
  ASSERT_TRUE(pen);
  EXPECT_EQ(pen->words[0], 0);
  EXPECT_EQ(pen->words[1], 1);
}

TEST_F(metafile_export, ClipboardTakesMetafilesAndTheBitmap) {
  draw_diagonal();
  ASSERT_EQ(gfx_metafile("", 2), 0);
  const auto emf = platform::clipboard_mime(platform::enhanced_metafile_mime);
  ASSERT_TRUE(emf);
  EXPECT_EQ(word32(*emf, 0), 1u);
  EXPECT_EQ(word32(*emf, 40), 0x464D4520u);
  EXPECT_EQ(word32(*emf, 48), emf->size());

  ASSERT_EQ(gfx_metafile("", 0), 0);
  const auto wmf = platform::clipboard_mime(platform::metafile_mime);
  ASSERT_TRUE(wmf);
  EXPECT_EQ(word32(*wmf, 0), 0x9AC6CDD7u);

  ASSERT_EQ(gfx_metafile("", 3), 0);
  auto image = platform::clipboard_image();
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width(), width);
  ASSERT_EQ(image->height(), height);
  platform::DeviceContext dc(&image->image());
  for (int x : {0, 500, 999}) EXPECT_EQ(dc.pixel({x, x * height / width}), pixel(x, x * height / width)) << x;
}

TEST_F(metafile_export, FailuresAreReported) {
  draw_diagonal();
  EXPECT_EQ(gfx_metafile("/nonexistent-folder/x.wmf", 1), -9998);
  EXPECT_EQ(gfx_metafile("/nonexistent-folder/x.emf", 2), -9998);
  gfx_set_output_window(0);
  EXPECT_EQ(gfx_metafile(temp_name(".wmf"), 1), -107);
}

}  // namespace

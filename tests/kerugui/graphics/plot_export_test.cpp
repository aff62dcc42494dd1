// Plot files and pictures of a graphics window: the HPGL header by the picture's shape and
// the switches, pens and fills in the body, bitmap layouts and their run-length form, the
// export kind of a file name, and the printed page's share. The pen-down pairs written
// straight into the plot buffer against the same pairs put one by one.

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <unistd.h>

#include "file_words.h"
#include "gfx_fixture.h"
#include "graphics/gfx_export.h"

namespace {

class plot_export : public gfx_fixture {
 protected:
  std::string temp_name(const char* extension) {
    return std::string(KERU_TEST_OUTPUT) + "/plot_export_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + extension;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string hpgl() {
    const std::string name = temp_name(".hgl");
    EXPECT_EQ(gfx_write_hpgl(name), 0);
    return read_file(name);
  }
};

const std::string ul_lines =
    "UL2,70,30;UL1,10,10,10,10,10,10,10,10,10,10;\r\nUL4,70,10,10,10;UL7,50,10,10,10,10,10;WU0;PW0.350;SD6,9999;";

TEST_F(plot_export, HeaderFollowsShapeAndSwitches) {
  struct header_case {
    double aspect;
    bool rotated;
    bool hpgl2;
    std::string expected;
  } cases[] = {
      {0.625, false, true, "SP1\r\nDF;IP80,1270,10080,7520;SC0,10000,0,6250;" + ul_lines},
      {0.625, true, true, "SP1\r\nDF;IP270,80,7520,10080;SC0,7250,0,10000;" + ul_lines},
      {1.6, false, true, "SP1\r\nDF;IP270,80,7520,10080;SC0,7250,0,10000;" + ul_lines},
      {1.6, true, false, "SP1\r\nDF;IP80,1270,10080,7520;SC0,10000,0,6250;"},
      {1.0, true, false, "SP1\r\nDF;IP80,1270,10080,7520;SC0,10000,0,6250;"},
  };
  for (const header_case& c : cases) {
    gfx_set_aspect(c.aspect);
    gfx_cur->aspect = c.aspect;
    gfx_plot_rotated = c.rotated;
    hpgl2_enabled = c.hpgl2;
    // An empty picture: the header, then at once the pen put away.
    EXPECT_EQ(hpgl(), c.expected + "PU;SP0;\r\n") << c.aspect << " " << c.rotated << " " << c.hpgl2;
  }
}

TEST_F(plot_export, ColourEightTakesPenTwoAndFillsClosedGlyphs) {
  gfx_colour(8);
  gfx_move(0.5, 0.5);
  gfx_text_out("@G");
  gfx_flush(1);
  const std::string file = hpgl();
  const size_t pen = file.find("SP2;");
  ASSERT_NE(pen, std::string::npos) << file;
  const size_t fill = file.find("FT10,80;PM0;", pen);
  ASSERT_NE(fill, std::string::npos) << file;
  EXPECT_NE(file.find("PM2;FP;EP;", fill), std::string::npos) << file;

  hpgl2_enabled = false;
  const std::string plain = hpgl();
  EXPECT_EQ(plain.find("FT"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("PM"), std::string::npos) << plain;
}

TEST_F(plot_export, LongPolylinesGoOnUnderPenDown) {
  std::vector<double> x, y;
  for (int i = 0; i < 40; ++i) {
    x.push_back(0.1 + 0.02 * i);
    y.push_back(i % 2 ? 0.3 : 0.7);
  }
  gfx_polyline_points(x.data(), y.data(), 40, 0);
  gfx_line_style(1);
  gfx_move(0.1, 0.1);
  gfx_draw(0.9, 0.1);
  gfx_flush(1);
  const std::string file = hpgl();
  std::istringstream lines(file);
  int continued = 0;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r') << line;
    if (line.rfind("PD", 0) == 0) ++continued;
  }
  EXPECT_GE(continued, 2) << file;
  // Style 1 (dashes) is line type 2.
  EXPECT_NE(file.find("LT2;"), std::string::npos) << file;
}

// The body's plot output as a file's text.
std::string plotted(const std::string& name, const std::function<void()>& body) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  EXPECT_GE(fd, 0) << name;
  plot_output = gfx_plot_output_record{};
  plot_file_fd = fd;
  body();
  gfx_plot_finish();
  if (plot_file_fd >= 0) ::close(plot_file_fd);
  plot_file_fd = -1;
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct pen_down_run {
  int column;  // where the line stands before "PD"
  std::vector<gfx_device_point> points;
};

// Each run as "PD" and its pairs: by the buffer writer, and pair by pair through
// gfx_hpgl_put formatted by printf, as every plot file was written before.
void expect_same_pairs(const std::string& name, const std::vector<pen_down_run>& runs) {
  const auto start = [](const pen_down_run& run) {
    gfx_hpgl_line_break();
    if (run.column > 0) gfx_hpgl_put(std::string(static_cast<size_t>(run.column), 'X').c_str(), 0);
    gfx_hpgl_put("PD", 1);
  };
  const std::string fast = plotted(name + "_fast.hgl", [&] {
    for (const pen_down_run& run : runs) {
      start(run);
      gfx_plot_pen_down_pairs(run.points.data(), static_cast<int>(run.points.size()));
    }
  });
  const std::string one_by_one = plotted(name + "_one_by_one.hgl", [&] {
    for (const pen_down_run& run : runs) {
      start(run);
      for (size_t i = 0; i < run.points.size(); ++i) {
        const gfx_int_pair p = gfx_device_to_plot(run.points[i]);
        char text[32];
        std::snprintf(text, sizeof text, "%d,%d", p.x, p.y);
        gfx_hpgl_put(text, i + 1 == run.points.size() ? 3 : 2);
      }
    }
  });
  ASSERT_FALSE(one_by_one.empty());
  const auto differ = std::mismatch(fast.begin(), fast.end(), one_by_one.begin(), one_by_one.end());
  const auto at = static_cast<size_t>(differ.first - fast.begin());
  EXPECT_EQ(fast.size(), one_by_one.size());
  EXPECT_EQ(at, fast.size()) << "first difference at byte " << at << ":\n"
                             << fast.substr(at > 40 ? at - 40 : 0, 80) << "\nagainst\n"
                             << one_by_one.substr(at > 40 ? at - 40 : 0, 80);
}

TEST_F(plot_export, PenDownPairsAsPutOneByOne) {
  // Device units as plot units (y turned): every digit count, both signs, the int limits.
  gfx_state.plot_offset = {0, 0};
  gfx_state.base_scale = {32768, 32768};
  gfx_state.plot_extent = {0, 0};
  constexpr int32_t largest = std::numeric_limits<int32_t>::max();
  const int32_t values[] = {0,        1,         -1,        9,          10,          -10,     99,
                            100,      999,       1000,      -1000,      9999,        10000,   10080,
                            -10080,   99999,     100000,    999999,     1000000,     9999999, 10000000,
                            99999999, 100000000, 999999999, 1000000000, -1000000000, largest, -largest};
  std::vector<pen_down_run> table;
  for (int column : {0, 1, 40, 55, 62, 63, 64, 65, 70}) {
    pen_down_run run{column, {}};
    for (int32_t x : values)
      for (int32_t y : values) run.points.push_back({x, y});
    table.push_back(run);
    table.push_back({column, {{values[static_cast<size_t>(column) % std::size(values)], 5}}});
  }
  table.push_back({0, {{std::numeric_limits<int32_t>::min(), 0}}});
  expect_same_pairs(temp_name(""), table);

  // A plotted window's transform over the list's whole range of words about the centre,
  // runs from one pair to past what the writer takes at once; more than the buffer holds.
  gfx_state.plot_extent = {10000, 6250};
  gfx_compute_pixel_transform(gfx_cur->viewport, 0);
  std::mt19937 random(31);
  std::uniform_int_distribution<int> word(-32768, 32767);
  std::uniform_int_distribution<int> length(1, 300);
  std::uniform_int_distribution<int> column(0, 70);
  std::vector<pen_down_run> runs;
  for (int k = 0; k < 400; ++k) {
    pen_down_run run{column(random), {}};
    const int n = k % 100 == 0 ? 3000 : length(random);
    for (int i = 0; i < n; ++i)
      run.points.push_back({word(random) + gfx_state.centre_x, word(random) + gfx_state.centre_y});
    runs.push_back(std::move(run));
  }
  expect_same_pairs(temp_name("_random"), runs);
}

TEST_F(plot_export, PlotFileThatCannotBeCreatedIsNamed) {
  EXPECT_EQ(gfx_write_hpgl("/nonexistent-folder/x.hgl"), -9998);
  EXPECT_EQ(gfx_write_dib_file("/nonexistent-folder/x.bmp", 1), -9998);
  gfx_set_output_window(0);
  EXPECT_EQ(gfx_write_hpgl(temp_name(".hgl")), -10);
  EXPECT_EQ(gfx_write_dib_file(temp_name(".bmp"), 1), -107);
}

TEST_F(plot_export, KindFollowsTheExtension) {
  const std::pair<const char*, gfx_export_kind> cases[] = {
      {"a.bmp", gfx_export_bmp},       {"a.BMP", gfx_export_bmp},
      {"a.rle", gfx_export_rle},       {"a.png", gfx_export_png},
      {"a.emf", gfx_export_emf},       {"a.wmf", gfx_export_placeable_wmf},
      {"a.hgl", gfx_export_hpgl},      {"a.xyz", gfx_export_hpgl},
      {"a", gfx_export_placeable_wmf}, {"dir.d/a", gfx_export_placeable_wmf},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(gfx_export_kind_of(name), kind) << name;
  wmf_kind = gfx_export_wmf;
  EXPECT_EQ(gfx_export_kind_of("a.wmf"), gfx_export_wmf);
}

TEST_F(plot_export, BitmapRowsArePaddedAndRunLengthDecodesToThem) {
  // A 5 x 3 picture: rows of 5 indexes padded to 8 bytes, bottom row first.
  const std::vector<std::uint8_t> pixels = {1, 1, 1, 1, 1, 0, 2, 3, 4, 0, 7, 7, 7, 9, 9};
  const std::vector<std::uint8_t> bmp = gfx_dib_bytes(pixels, 5, 3, false);
  ASSERT_EQ(bmp.size(), 1078u + 24u);
  EXPECT_EQ(word32(bmp, 2), 1078u + 24u);
  EXPECT_EQ(word32(bmp, 10), 1078u);
  EXPECT_EQ(word32(bmp, 34), 24u);
  const std::vector<std::uint8_t> bottom(bmp.begin() + 1078, bmp.begin() + 1086);
  EXPECT_EQ(bottom, (std::vector<std::uint8_t>{7, 7, 7, 9, 9, 0, 0, 0}));

  // Encoded runs and absolute runs, each row closed, the picture ended.
  const std::vector<std::uint8_t> rle = gfx_rle8_encode(pixels, 5, 3);
  const std::vector<std::uint8_t> expected = {3, 7, 2, 9, 0, 0,              // bottom row: two runs
                                              0, 5, 0, 2, 3, 4, 0, 0, 0, 0,  // absolute, padded to words
                                              5, 1, 0, 1};
  EXPECT_EQ(rle, expected);
  const std::vector<std::uint8_t> file = gfx_dib_bytes(pixels, 5, 3, true);
  EXPECT_EQ(word32(file, 30), 1u);
  EXPECT_EQ(word32(file, 34), expected.size());
  EXPECT_EQ(word32(file, 2), 1078u + expected.size());
}

TEST_F(plot_export, WindowBitmapHasTheWindowsPixels) {
  gfx_colour(2);
  gfx_move(0, 0.5);
  gfx_draw(1, 0.5);
  gfx_flush(1);
  const std::string name = temp_name(".bmp");
  ASSERT_EQ(gfx_write_bmp(name), 0);
  const std::string file = read_file(name);
  ASSERT_EQ(file.size(), 1078u + 1000u * 625u);
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  EXPECT_EQ(word32(bytes, 18), 1000u);
  EXPECT_EQ(word32(bytes, 22), 625u);
  // Every pixel's index names its colour in the window.
  for (int y : {0, 312, 624})
    for (int x : {0, 500, 999}) {
      const std::uint8_t index = bytes[1078 + static_cast<size_t>(624 - y) * 1000 + static_cast<size_t>(x)];
      EXPECT_EQ(gfx_colour_table[index], pixel(x, y)) << x << "," << y;
    }
}

TEST_F(plot_export, PageShareOfAFourWithTenMillimetreMargins) {
  const gfx_page_fit fit = gfx_print_page_fit(210, 297, {1000, 1000, 1000, 1000}, 100);
  EXPECT_NEAR(fit.sx, 90.48, 0.005);
  EXPECT_NEAR(fit.sy, 93.27, 0.005);
}

}  // namespace

namespace {

// Text settings and a text at the middle of the window, as the plot file has them.
class plot_labels : public plot_export {
 protected:
  std::string plotted(const std::string& text, int angle, int slant) {
    gfx_text_command(34, angle, slant);
    gfx_move(0.5, 0.5);
    gfx_text_out(text);
    gfx_flush(1);
    return unbroken();
  }
  // The file without its line breaks, which fall by column.
  std::string unbroken() {
    std::string file = hpgl();
    for (size_t at; (at = file.find("\r\n")) != std::string::npos;) file.erase(at, 2);
    return file;
  }
};

constexpr char etx = 3;

}  // namespace

// Default text height 10 in a full viewport: a glyph unit is 0.8 x 10 = 8 device units
// each way and the plot scale is 10000 / 20480 = 6250 / 12800 = 16000 / 2^15, so a
// character 24 units wide is trunc(192 x 16000 / 2^15) = 93 plotter units (0.93 % of
// 10000), 48 units high 187 (2.99 % of 6250), and the advance of 4 x 10 x 8 = 320 units is
// 156: extra space 156 x 0.66667 / 93 - 1 = 0.12. Turned by a right angle the width runs
// along y with the same numbers. The middle of the window is (5000, 3125).
TEST_F(plot_labels, UprightOrRightAngledTextBecomesLabels) {
  struct label_case {
    int angle;
    const char* direction;
  } cases[] = {{0, "DI1,0;"}, {180, "DI-1,0;"}, {-180, "DI-1,0;"}, {90, "DI0,-1;"}, {-90, "DI0,1;"}};
  for (const label_case& c : cases) {
    const std::string file = plotted("AB", c.angle, 0);
    const size_t state = file.find(std::string(c.direction) + "SR0.93,2.99;ES0.12;");
    EXPECT_NE(state, std::string::npos) << c.angle << "\n" << file;
    const size_t label = file.find(std::string("LBAB") + etx + ";", state);
    EXPECT_NE(label, std::string::npos) << c.angle << "\n" << file;
    // Nothing of the text is stroked.
    EXPECT_EQ(file.find("PD", state), std::string::npos) << c.angle << "\n" << file;
    gfx_clear(1);
  }
  EXPECT_NE(plotted("AB", 0, 0).find(std::string("PU5000,3125;LBAB") + etx + ";"), std::string::npos);
}

TEST_F(plot_labels, SlantedOrObliqueTextIsStroked) {
  for (const auto& [angle, slant] : {std::pair{30, 0}, std::pair{0, 20}}) {
    const std::string file = plotted("AB", angle, slant);
    EXPECT_EQ(file.find("LB"), std::string::npos) << angle << " " << slant << "\n" << file;
    EXPECT_EQ(file.find("DI"), std::string::npos) << file;
    EXPECT_NE(file.find("PD"), std::string::npos) << file;
    gfx_clear(1);
  }
}

// A colour escape neither changes the pen nor breaks the label; a stroked "@" glyph closes
// it and the next characters start a label of their own, after the stroke.
TEST_F(plot_labels, EscapesInsideLabels) {
  const std::string file = plotted(
      "A\x0c"
      "3B@1C",
      0, 0);
  const size_t first = file.find(std::string("LBAB") + etx + ";");
  ASSERT_NE(first, std::string::npos) << file;
  const size_t stroke = file.find("PD", first);
  ASSERT_NE(stroke, std::string::npos) << file;
  EXPECT_NE(file.find(std::string("LBC") + etx + ";", stroke), std::string::npos) << file;
  EXPECT_EQ(file.find("SP3"), std::string::npos) << file;
}

// Each plot file starts from the plotter's defaults: both write their text state.
TEST_F(plot_labels, EveryFileWritesItsOwnTextState) {
  const std::string first = plotted("AB", 0, 0);
  const std::string second = unbroken();
  EXPECT_NE(first.find("DI1,0;SR0.93,2.99;ES0.12;"), std::string::npos) << first;
  EXPECT_NE(second.find("DI1,0;SR0.93,2.99;ES0.12;"), std::string::npos) << second;
}

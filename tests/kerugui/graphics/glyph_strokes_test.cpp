// Glyphs of the built stroke font turned into strokes: shapes, the text escapes, markers,
// symbol groups, and a picture of all of them.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "font_fixture.h"
#include "graphics/glyph_strokes.h"

namespace {

struct box {
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
  void add(gfx_device_point p) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  bool empty() const { return left > right; }
};

box bounds(const std::vector<gfx_stroke>& strokes) {
  box b;
  for (const auto& s : strokes)
    for (auto p : s.points) b.add(p);
  return b;
}

// Glyph units straight into device units, y down: a point lands on (gx, -h) from the origin.
gfx_text_geometry unit_cell() {
  gfx_text_geometry g;
  gfx_set_text_matrix(g, 1, 1, 0, 10, 0);
  return g;
}

class glyphs : public font_fixture {
 protected:
  void SetUp() override {
    font_fixture::SetUp();
    ASSERT_EQ(gfx_load_stroke_font(), 0);
  }
  std::vector<gfx_stroke> word_glyph(int code) {
    std::vector<gfx_stroke> out;
    gfx_draw_word_glyph(unit_cell(), code, out);
    return out;
  }
};

TEST_F(glyphs, EveryPrintableCharacterFitsItsCell) {
  for (int c = '!'; c <= '~'; ++c) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c)));
    const box b = bounds(word_glyph(c));
    ASSERT_FALSE(b.empty());
    // The cell is 40 units wide; the frame rules run 62 units above and 17 below the
    // baseline, so no glyph may cross them.
    EXPECT_GE(b.left, 0);
    EXPECT_LE(b.right, 44);
    EXPECT_GE(-b.bottom, -17);
    EXPECT_LE(-b.top, 62);
  }
  EXPECT_TRUE(word_glyph(' ').empty());
}

TEST_F(glyphs, LettersStandOnTheBaselineTheRightWayUp) {
  struct row {
    char c;
    int bottom_height, top_height;
  };
  // Capitals 42 high, x-height 28, descenders 14 below the baseline.
  const row rows[] = {{'H', 0, 42}, {'x', 0, 28}, {'g', -14, 28}, {'b', 0, 42}, {'_', -4, -4}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(1, r.c));
    const box b = bounds(word_glyph(r.c));
    EXPECT_EQ(-b.bottom, r.bottom_height);
    EXPECT_EQ(-b.top, r.top_height);
  }
  // "T": the bar is the top stroke, the stem hangs from it.
  const auto t = word_glyph('T');
  const box whole = bounds(t);
  for (const auto& s : t) {
    const box b = bounds({s});
    if (b.top == b.bottom) {
      EXPECT_EQ(b.top, whole.top);
    }
  }
}

TEST_F(glyphs, MarkersAreCentredOnTheirPoint) {
  for (int kind = 1; kind <= 26; ++kind) {
    if (kind >= 16 && kind <= 22 && kind != 18 && kind != 19) continue;  // letter-like signs
    SCOPED_TRACE(kind);
    gfx_text_geometry g = unit_cell();
    std::vector<gfx_stroke> out;
    gfx_draw_marker_glyph(g, kind, 500, 300, out);
    ASSERT_FALSE(out.empty());
    // The mean of the shape's corners (a closing point counted once) is its centre.
    double sx = 0, sy = 0;
    int n = 0;
    box b;
    for (const auto& s : out) {
      if (s.kind == gfx_stroke_kind::circle) {
        sx += s.centre.x;
        sy += s.centre.y;
        ++n;
      }
      const bool closes = s.points.size() > 2 && s.points.front() == s.points.back();
      for (std::size_t k = 0; k < s.points.size(); ++k) {
        b.add(s.points[k]);
        if (s.kind == gfx_stroke_kind::circle || (closes && k + 1 == s.points.size())) continue;
        sx += s.points[k].x;
        sy += s.points[k].y;
        ++n;
      }
    }
    EXPECT_NEAR(sx / n, 500, 1.0);
    EXPECT_NEAR(sy / n, 300, 1.0);
    EXPECT_LE(b.right - b.left, 20);
  }
}

TEST_F(glyphs, FilledMarkersAndCirclesUseTheirCommands) {
  const auto filled_square = word_glyph(8);
  ASSERT_EQ(filled_square.size(), 1u);
  EXPECT_TRUE(gfx_stroke_filled(filled_square[0]));
  EXPECT_FALSE(gfx_stroke_filled(word_glyph(1)[0]));

  // Circle marker: radius 10 about (22, 22); its polygon closes after 36 steps of 10 degrees.
  const auto circle = word_glyph(2);
  ASSERT_EQ(circle.size(), 1u);
  ASSERT_EQ(circle[0].kind, gfx_stroke_kind::circle);
  EXPECT_EQ(circle[0].radius, 10);
  EXPECT_EQ(circle[0].centre, (gfx_device_point{22, -22}));
  ASSERT_EQ(circle[0].points.size(), 37u);
  EXPECT_EQ(circle[0].points.front(), circle[0].points.back());
  EXPECT_EQ(circle[0].points[9], (gfx_device_point{22, -32}));  // 90 degrees: 10 units above the centre
}

TEST_F(glyphs, TextEscapesDrawSignsSymbolsAndColours) {
  struct row {
    const char* text;
    double cells;  // advance of the position
    int colour_changes;
    int clipped_strokes;
  };
  const row rows[] = {
      {"AB@3C", 4, 0, 0},  // A, B, marker 3, C
      {"A@XB", 2, 0, 2},   // the symbol X does not advance
      {"@vm", 2, 0, 0},    // micro sign and m
      {"x\x0c"
       "3y\x0c-z",
       3, 2, 0},
      {"\x0c@", 1, 0, 0},  // 12 followed by another character draws it plainly
      {"a@", 1, 0, 0},     // a lone @ at the end is dropped
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    gfx_text_geometry g = unit_cell();
    std::vector<gfx_stroke> out;
    gfx_draw_text(g, r.text, out);
    EXPECT_DOUBLE_EQ(g.pos_x, 40 * r.cells);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](auto& s) { return s.kind == gfx_stroke_kind::colour; }),
              r.colour_changes);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](auto& s) { return s.clipped; }), r.clipped_strokes);
  }
  // "@v" draws glyph 22, the micro sign, which has the descender of a Greek mu.
  EXPECT_LT(-bounds(word_glyph(22)).bottom, -10);
}

TEST_F(glyphs, FrameRulesBoxTheText) {
  gfx_text_geometry g = unit_cell();
  std::vector<gfx_stroke> out;
  gfx_draw_text(g,
                "\x0b"
                "AB\x0b",
                out);
  std::vector<gfx_stroke> rules;
  std::copy_if(out.begin(), out.end(), std::back_inserter(rules), [](auto& s) { return s.clipped; });
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].points, (std::vector<gfx_device_point>{{22, -62}, {22, 17}}));
  EXPECT_EQ(rules[1].points, (std::vector<gfx_device_point>{{142, -62}, {142, 17}}));
  EXPECT_EQ(rules[2].points, (std::vector<gfx_device_point>{{22, 17}, {142, 17}}));
  EXPECT_DOUBLE_EQ(g.pos_x, 0);  // back to the frame's start
}

TEST_F(glyphs, SymbolGroupsCarryTheirAnchorsAndTips) {
  for (int n = 0; n < 26; ++n) {
    std::vector<gfx_stroke> out;
    gfx_draw_symbol_glyph(unit_cell(), n, out);
    EXPECT_FALSE(out.empty()) << static_cast<char>('A' + n);
  }
  // The texture mark places two lines below it, the coating mark one beside it.
  EXPECT_EQ(gfx_symbol_anchors(0).size(), 2u);
  ASSERT_EQ(gfx_symbol_anchors('F' - 'A').size(), 1u);
  EXPECT_EQ(gfx_symbol_anchors('F' - 'A')[0].y, -13);  // on the baseline: 4 (13 + y) = 0
  EXPECT_TRUE(gfx_symbol_anchors('H' - 'A').empty());
  // Dimension arrows end exactly at the text's origin on the baseline.
  for (char letter : {'G', 'H', 'I', 'J'}) {
    std::vector<gfx_stroke> out;
    gfx_draw_symbol_glyph(unit_cell(), letter - 'A', out);
    ASSERT_EQ(out.size(), 1u) << letter;
    EXPECT_TRUE(gfx_stroke_filled(out[0])) << letter;
    EXPECT_EQ(out[0].points.front(), (gfx_device_point{0, 0})) << letter;
  }
}

TEST_F(glyphs, SlantLeansTheTopOfTheCell) {
  gfx_text_geometry g;
  gfx_set_text_matrix(g, 1, 1, 0, 10, 45);
  std::vector<gfx_stroke> out;
  gfx_draw_word_glyph(g, 'l', out);  // a single upright stroke at abscissa 22
  ASSERT_EQ(out.size(), 1u);
  const auto& p = out[0].points;
  ASSERT_EQ(p.size(), 2u);
  // tan 45 = 1: the top, 42 units up, moves 42 units right of the bottom (less the
  // truncation to whole device units).
  EXPECT_NEAR(std::abs(p[0].x - p[1].x), 42, 1);
}

TEST_F(glyphs, TextMatrixTurnsClockwiseOnThePage) {
  struct row {
    int angle;
    double along_x, along_y, across_x, across_y;
  };
  const row rows[] = {
      {0, 2, 0, 0, -3}, {90, 0, 3, -2, 0}, {-90, 0, -3, 2, 0}, {30, std::sqrt(3.0), 1.5, -1, -1.5 * std::sqrt(3.0)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.angle);
    gfx_text_geometry g;
    gfx_set_text_matrix(g, 2, 3, r.angle, 12, 0);
    EXPECT_NEAR(g.along_x, r.along_x, 1e-12);
    EXPECT_NEAR(g.along_y, r.along_y, 1e-12);
    EXPECT_NEAR(g.across_x, r.across_x, 1e-12);
    EXPECT_NEAR(g.across_y, r.across_y, 1e-12);
    EXPECT_NEAR(g.advance_x, 48 * r.along_x, 1e-12);
  }
}

// Paints strokes as the graphics layer would: filled runs as polygons, others as lines.
void paint(QPainter& p, const std::vector<gfx_stroke>& strokes) {
  for (const auto& s : strokes) {
    if (s.kind == gfx_stroke_kind::colour) continue;
    QPolygon poly;
    for (auto pt : s.points) poly << QPoint(pt.x, pt.y);
    if (gfx_stroke_filled(s)) {
      p.setBrush(Qt::black);
      p.drawPolygon(poly);
      p.setBrush(Qt::NoBrush);
    } else {
      p.drawPolyline(poly);
    }
  }
}

TEST_F(glyphs, PictureOfTextMarkersAndSymbols) {
  QImage image(1400, 1000, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1.5));

  std::vector<gfx_stroke> strokes;
  auto line = [&](double x, double y, double scale, int angle, const char* text) {
    gfx_text_geometry g;
    gfx_set_text_matrix(g, scale, scale, angle, 10, 0);
    g.pos_x = x;
    g.pos_y = y;
    gfx_draw_text(g, text, strokes);
  };
  line(20, 60, 0.8, 0, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789");
  line(20, 120, 0.8, 0, "the quick brown fox jumps over the lazy dog !\"#$%&'()*+,-./");
  line(20, 180, 0.8, 0,
       ":;<=>?[\\]^_`{|}~  \x0b"
       "FRAMED\x0b");
  line(20, 250, 0.7, 0, "Lens unit @vm, @p25 @t0.1, 30@q, coating @u, WV1-3 @1@3@5");
  line(1350, 300, 0.6, 90, "TURNED 90");
  line(60, 960, 0.6, -30, "TURNED -30");
  {
    gfx_text_geometry g;
    gfx_set_text_matrix(g, 0.8, 0.8, 0, 10, 20);
    g.pos_x = 20;
    g.pos_y = 320;
    gfx_draw_text(g, "Slanted 20 degrees", strokes);
  }
  // Every marker, numbered, on a row; then every symbol group with its letter.
  for (int kind = 1; kind <= 26; ++kind) {
    const double x = 40 + (kind - 1) * 50;
    gfx_text_geometry g;
    gfx_set_text_matrix(g, 1.2, 1.2, 0, 10, 0);
    gfx_draw_marker_glyph(g, kind, x, 400, strokes);
    line(x - 16, 450, 0.5, 0, std::to_string(kind).c_str());
  }
  // The centre lines L..O are long: each gets a row of its own at the bottom.
  for (int n = 0; n < 26; ++n) {
    const bool centre_line = n >= 'L' - 'A' && n <= 'O' - 'A';
    const int slot = n < 'L' - 'A' ? n : n - 4;
    const double x = centre_line ? 900 : 60 + (slot % 11) * 120;
    const double y = centre_line ? 830 + (n - ('L' - 'A')) * 45 : 540 + (slot / 11) * 140;
    gfx_text_geometry g;
    gfx_set_text_matrix(g, 0.8, 0.8, 0, 10, 0);
    g.pos_x = x;
    g.pos_y = y;
    gfx_draw_symbol_glyph(g, n, strokes);
    const std::string letter(1, static_cast<char>('A' + n));
    if (centre_line) {
      line(x - 250, y + 10, 0.5, 0, letter.c_str());
    } else {
      line(x - 10, y + 60, 0.5, 0, letter.c_str());
    }
  }
  paint(painter, strokes);
  painter.end();

  std::filesystem::create_directories(KERU_TEST_OUTPUT);
  ASSERT_TRUE(image.save(KERU_TEST_OUTPUT "/stroke_font.png"));

  // Something was drawn in each band of the picture.
  auto inked_rows = [&](int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          ++rows;
          break;
        }
    return rows;
  };
  EXPECT_GT(inked_rows(20, 70), 20);
  EXPECT_GT(inked_rows(380, 420), 10);
  EXPECT_GT(inked_rows(520, 620), 10);
}

}  // namespace

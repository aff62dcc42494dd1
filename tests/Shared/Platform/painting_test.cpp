#include "Platform/DeviceContext.h"
#include "Platform/dirty_tiles.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"
#include "test_window.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <optional>
#include <random>
#include <string>

using namespace platform;

namespace {

constexpr Colour white = rgb(255, 255, 255);
constexpr Colour black = rgb(0, 0, 0);
constexpr Colour red = rgb(255, 0, 0);
constexpr Colour blue = rgb(0, 0, 255);

class PaintingTest : public PlatformTest {};

Window plain_window(int w = 120, int h = 80) {
  register_class({"plain", nullptr, 0, white});
  return create_window({"plain", "plain", style_visible, rect_of_size(0, 0, w, h)});
}

TEST_F(PaintingTest, ColoursKeepTheirIntegerForm) {
  EXPECT_EQ(rgb(0, 0, 222), 0xDE0000u) << "blue sits in the high byte";
  EXPECT_EQ(rgb(255, 0, 0), 0x0000FFu);
  EXPECT_EQ(red_of(0x123456), 0x56);
  EXPECT_EQ(green_of(0x123456), 0x34);
  EXPECT_EQ(blue_of(0x123456), 0x12);
}

TEST_F(PaintingTest, ALineDrawnOutsideAPaintingIsInTheCanvas) {
  const Window w = plain_window();
  DeviceContext& dc = window_dc(w);
  dc.select_pen({LineStyle::solid, 1, red});
  dc.move_to({10, 20});
  dc.line_to({60, 20});
  EXPECT_EQ(canvas_pixel(w, {30, 20}), red);
  EXPECT_EQ(canvas_pixel(w, {30, 21}), white);
  EXPECT_EQ(canvas_pixel(w, {9, 20}), white);
  EXPECT_EQ(dc.position(), (Point{60, 20}));
}

TEST_F(PaintingTest, DashedPensLeaveGaps) {
  const Window w = plain_window();
  DeviceContext& dc = window_dc(w);
  dc.select_pen({LineStyle::dot, 0, black});
  dc.move_to({0, 5});
  dc.line_to({100, 5});
  int on = 0;
  for (int x = 0; x < 96; ++x) on += canvas_pixel(w, {x, 5}) == black;
  EXPECT_NEAR(on, 48, 6) << "a dotted line covers about half its length";
}

std::vector<Rect> painted;

std::intptr_t painting_procedure(Window w, std::uint32_t code, std::uintptr_t p, std::intptr_t e) {
  if (code == msg_paint) {
    Painting paint(w);
    painted.push_back(paint.rect());
    paint.dc().fill_rect(client_rect(w), Brush{false, blue});  // clipped to the invalid area
    return 0;
  }
  return default_window_procedure(w, code, p, e);
}

TEST_F(PaintingTest, PaintMessagesDrawOnlyTheInvalidArea) {
  register_class({"painter", painting_procedure, 0, white});
  const Window w = create_window({"painter", "p", style_visible, rect_of_size(0, 0, 100, 60)});
  drain_messages();
  painted.clear();
  window_dc(w).fill_rect(client_rect(w), Brush{false, white});

  invalidate(w, Rect{10, 10, 30, 20});
  EXPECT_EQ(invalid_rect(w), (Rect{10, 10, 30, 20}));
  update_window(w);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (Rect{10, 10, 30, 20}));
  EXPECT_TRUE(invalid_rect(w).empty());
  EXPECT_EQ(canvas_pixel(w, {15, 15}), blue);
  EXPECT_EQ(canvas_pixel(w, {35, 15}), white);

  drain_messages();
  EXPECT_EQ(painted.size(), 1u) << "a valid window gets no paint message";
}

TEST_F(PaintingTest, ScrollingMovesTheContentsAndInvalidatesWhatItUncovers) {
  const Window w = plain_window(100, 60);
  DeviceContext& dc = window_dc(w);
  dc.fill_rect({0, 20, 100, 22}, Brush{false, red});
  validate(w);

  scroll_window(w, 0, -10);
  EXPECT_EQ(canvas_pixel(w, {50, 10}), red);
  EXPECT_EQ(canvas_pixel(w, {50, 11}), red);
  EXPECT_EQ(canvas_pixel(w, {50, 20}), white);
  EXPECT_EQ(invalid_rect(w), (Rect{0, 50, 100, 60}));

  // Moving one part sideways leaves the rest where it was; what it uncovers keeps its
  // old pixels until it is painted.
  validate(w);
  dc.set_pixel({10, 30}, blue);
  dc.set_pixel({60, 30}, blue);
  scroll_window(w, 5, 0, Rect{0, 0, 50, 60});
  EXPECT_EQ(canvas_pixel(w, {15, 30}), blue);
  EXPECT_EQ(canvas_pixel(w, {60, 30}), blue);
  EXPECT_EQ(canvas_pixel(w, {65, 30}), white);
  EXPECT_EQ(invalid_rect(w), (Rect{0, 0, 5, 60}));
}

TEST_F(PaintingTest, PutOffDrawingRunsOnceBeforeTheCanvasIsUsed) {
  const struct {
    const char* use;
    std::function<void(Window)> act;
  } uses[] = {
      {"pixel",
       [](Window w) {
         canvas_pixel(w, {5, 5});
       }},
      {"canvas", [](Window w) { canvas(w); }},
      {"window_dc", [](Window w) { window_dc(w); }},
      {"painting",
       [](Window w) {
         validate(w);
         invalidate(w, Rect{0, 0, 10, 10});
         const Painting p(w);
       }},
      {"picture", [](Window w) { grab_window(w, false); }},
      // The move carries the line drawn before it.
      {"scroll", [](Window w) { scroll_window(w, 0, -10); }},
  };
  for (const auto& u : uses) {
    const Window w = plain_window(100, 60);
    int runs = 0;
    defer_drawing(w, [w, &runs] {
      ++runs;
      window_dc(w).fill_rect({0, 30, 100, 31}, Brush{false, red});
    });
    u.act(w);
    u.act(w);
    EXPECT_EQ(runs, 1) << u.use;
    EXPECT_EQ(canvas_pixel(w, {5, u.use == std::string("scroll") ? 10 : 30}), red) << u.use;
    destroy_window(w);
  }
}

TEST_F(PaintingTest, PutOffDrawingRunsWhenTheLoopIsIdleAndDiesWithItsWindow) {
  const Window w = plain_window();
  bool ran = false;
  // Its invalidation is the next message, taken after the loop found nothing else to do.
  defer_drawing(w, [w, &ran] {
    ran = true;
    invalidate(w);
  });
  Message m;
  ASSERT_TRUE(get_message(m));
  EXPECT_TRUE(ran);
  EXPECT_EQ(m.code, msg_paint);
  validate(w);

  ran = false;
  defer_drawing(w, [&ran] { ran = true; });
  destroy_window(w);
  finish_drawing(w);
  EXPECT_FALSE(ran);
}

TEST_F(PaintingTest, AVerticalScrollMovesEveryRowOfItsAreaAndNothingBesideIt) {
  // Each row of the window a colour of its own, so a row read after it was overwritten
  // shows.
  const auto row_colour = [](int y) { return rgb(y * 3, 255 - y * 3, 7); };
  for (const int dy : {-7, 7, -1, 1}) {
    const Window w = plain_window(100, 60);
    DeviceContext& dc = window_dc(w);
    for (int y = 0; y < 60; ++y) dc.fill_rect({0, y, 100, y + 1}, Brush{false, row_colour(y)});
    const Rect area{20, 10, 70, 50};
    scroll_window(w, 0, dy, area, area);
    for (int y = 0; y < 60; ++y) {
      const bool moved = y >= area.top && y < area.bottom && y - dy >= area.top && y - dy < area.bottom;
      const Colour inside = moved ? row_colour(y - dy) : row_colour(y);
      EXPECT_EQ(canvas_pixel(w, {20, y}), inside) << "dy " << dy << " row " << y;
      EXPECT_EQ(canvas_pixel(w, {69, y}), inside) << "dy " << dy << " row " << y;
      EXPECT_EQ(canvas_pixel(w, {19, y}), row_colour(y)) << "dy " << dy << " row " << y;
      EXPECT_EQ(canvas_pixel(w, {70, y}), row_colour(y)) << "dy " << dy << " row " << y;
    }
    destroy_window(w);
  }
}

// Window w's context set to draw black text in font on its baseline, no background.
DeviceContext& text_context(Window w, const Font& font) {
  DeviceContext& dc = window_dc(w);
  dc.select_font(font);
  dc.set_text_align(TextAlign::baseline);
  dc.set_background_mode(BackgroundMode::transparent);
  dc.set_text_colour(black);
  return dc;
}

TEST_F(PaintingTest, HeadlessTextStandsOneCharacterPerCellAsIfDrawnOneByOne) {
  ASSERT_TRUE(deterministic_font_metrics());
  std::string text;
  for (char c = ' '; c < 127; ++c) text += c;
  for (const std::string& shown : {text, std::string("x\xc3\xa9\xe2\x84\xab\xe4\xb8\xad y")}) {
    for (const int height : {12, 16, 23}) {
      const Font font(cell_font(height));
      const Window w = plain_window(1200, 40);
      text_context(w, font).text_out({3, 25}, shown);
      QImage expected(canvas(w).size(), canvas(w).format());
      expected.fill(Qt::white);
      {
        QPainter p(&expected);
        p.setFont(font.qfont());
        p.setPen(Qt::black);
        int x = 3;
        for (char32_t c : QString::fromStdString(shown).toUcs4()) {
          p.drawText(QPoint(x, 25), QString::fromUcs4(&c, 1));
          x += font.text_width("x");
        }
      }
      EXPECT_TRUE(canvas(w) == expected) << "cell height " << height << ": " << shown;
      destroy_window(w);
    }
  }
}

TEST_F(PaintingTest, TextInColumnsStandsEachCharacterAtItsFirstBytesColumnInOneDrawing) {
  // A table counts its columns in bytes: a character of two or three bytes takes that many
  // columns, and the columns need not be the font's own width.
  const std::string shown = "a\xc2\xb5m |\xe2\x84\xab 0.5";
  struct Case {
    int height, column;
  };
  for (const Case c : {Case{16, 0}, Case{16, 13}, Case{23, 9}}) {
    const Font font(cell_font(c.height));
    const int column = c.column ? c.column : font.text_width("x");
    const Window w = plain_window(400, 40);
    text_context(w, font).text_out_in_columns({3, 25}, shown, column);
    QImage expected(canvas(w).size(), canvas(w).format());
    expected.fill(Qt::white);
    {
      QPainter p(&expected);
      p.setFont(font.qfont());
      p.setPen(Qt::black);
      for (std::size_t b = 0; b < shown.size();) {
        std::size_t next = b + 1;
        while (next < shown.size() && (static_cast<unsigned char>(shown[next]) & 0xC0) == 0x80) ++next;
        p.drawText(QPoint(3 + static_cast<int>(b) * column, 25), QString::fromUtf8(shown.substr(b, next - b)));
        b = next;
      }
    }
    EXPECT_TRUE(canvas(w) == expected) << "cell height " << c.height << ", column " << column;
    destroy_window(w);
  }
}

TEST_F(PaintingTest, FocusRectangleVanishesWhenDrawnTwice) {
  const Window w = plain_window();
  DeviceContext& dc = window_dc(w);
  const QImage before = canvas(w).copy();
  dc.focus_rect({10, 10, 40, 30});
  EXPECT_NE(canvas(w), before);
  EXPECT_EQ(canvas_pixel(w, {10, 10}), black);
  dc.focus_rect({10, 10, 40, 30});
  EXPECT_EQ(canvas(w), before);
}

TEST_F(PaintingTest, ShapesFillWithTheBrushAndOutlineWithThePen) {
  const Window w = plain_window();
  DeviceContext& dc = window_dc(w);
  dc.select_pen({LineStyle::solid, 1, black});
  dc.select_brush({false, red});
  dc.rectangle({10, 10, 30, 30});
  EXPECT_EQ(canvas_pixel(w, {10, 10}), black);
  EXPECT_EQ(canvas_pixel(w, {29, 29}), black);
  EXPECT_EQ(canvas_pixel(w, {30, 30}), white) << "right and bottom edges are outside";
  EXPECT_EQ(canvas_pixel(w, {20, 20}), red);

  dc.select_brush(hollow_brush);
  dc.ellipse({40, 10, 80, 50});
  EXPECT_EQ(canvas_pixel(w, {60, 30}), white) << "a hollow brush leaves the inside";

  dc.select_brush({false, blue});
  dc.polygon({{90, 10}, {110, 10}, {100, 30}});
  EXPECT_EQ(canvas_pixel(w, {100, 15}), blue);
}

TEST_F(PaintingTest, ClipRectangleLimitsDrawing) {
  const Window w = plain_window();
  DeviceContext& dc = window_dc(w);
  dc.set_clip(Rect{0, 0, 50, 80});
  dc.fill_rect({0, 0, 100, 80}, Brush{false, red});
  dc.set_clip(std::nullopt);
  EXPECT_EQ(canvas_pixel(w, {49, 5}), red);
  EXPECT_EQ(canvas_pixel(w, {50, 5}), white);
}

// Dots and single pixels go straight into an image; the painter's one-pixel lines and
// 1x1 fills are the reference, pixel for pixel, at the edges, beyond them and with a clip.
TEST_F(PaintingTest, DotsAndPixelsSetWhatThePainterSets) {
  const std::vector<Point> points = {{0, 0},   {39, 29}, {38, 29}, {39, 0},      {0, 29},    {-1, 5},  {40, 5},
                                     {5, -1},  {5, 30},  {-9, -9}, {9, 10},      {10, 10},   {19, 19}, {20, 20},
                                     {25, 12}, {10, 9},  {30, 21}, {-100000, 3}, {3, 100000}};
  for (const bool clipped : {false, true}) {
    QImage fast(40, 30, QImage::Format_RGB32), slow(40, 30, QImage::Format_RGB32);
    fast.fill(Qt::white);
    slow.fill(Qt::white);
    DeviceContext a(&fast), b(&slow);
    for (DeviceContext* dc : {&a, &b}) {
      dc->select_pen({LineStyle::solid, 0, red});
      if (clipped) dc->set_clip(Rect{10, 10, 20, 20});
    }
    a.dots(points);
    for (const Point& p : points) {
      b.move_to(p);
      b.line_to({p.x + 1, p.y});
    }
    QPainter painter(&slow);
    if (clipped) painter.setClipRect(QRect(10, 10, 10, 10));
    for (const Point& p : points) {
      a.set_pixel({p.x + 1, p.y + 1}, blue);
      painter.fillRect(QRect(p.x + 1, p.y + 1, 1, 1), QColor(0, 0, 255));
    }
    painter.end();
    EXPECT_EQ(fast, slow) << "clipped " << clipped;
    EXPECT_EQ(a.position(), (Point{4, 100000}));
  }
}

// One-pixel solid polylines are set straight into the image; the painter's own polyline is
// the reference, pixel for pixel: along the axes, sloped, turning back on themselves, closed,
// with repeated points, running far beyond the image and under a clip, then a seeded sweep
// of short and long runs.
TEST_F(PaintingTest, PolylinesSetWhatThePainterSets) {
  struct Case {
    const char* what;
    std::vector<Point> points;
    std::optional<Rect> clip;
  };
  std::vector<Case> cases = {
      {"horizontal both ways", {{2, 3}, {37, 3}, {5, 3}}, {}},
      {"vertical both ways", {{4, 1}, {4, 28}, {4, 6}}, {}},
      {"rectangle outline", {{1, 1}, {38, 1}, {38, 28}, {1, 28}, {1, 1}}, {}},
      {"frame on the edges", {{0, 29}, {39, 29}, {39, 0}, {0, 0}, {0, 29}}, {}},
      {"shallow and steep", {{0, 0}, {39, 7}, {31, 29}, {30, 0}}, {}},
      {"diagonals", {{0, 0}, {29, 29}, {39, 19}, {10, 19}, {0, 29}}, {}},
      {"zigzag turning back", {{5, 5}, {25, 6}, {6, 7}, {26, 9}, {26, 2}, {27, 20}}, {}},
      {"repeated points", {{3, 3}, {3, 3}, {9, 4}, {9, 4}, {9, 12}}, {}},
      {"single steps", {{10, 10}, {11, 11}, {12, 11}, {12, 12}, {11, 13}, {10, 12}}, {}},
      {"far beyond the image", {{-100000, 15}, {100000, 16}, {20, -100000}, {21, 100000}}, {}},
      {"ends just outside", {{-1, -1}, {40, 30}, {-1, 30}, {40, -1}}, {}},
      {"clipped", {{0, 0}, {39, 29}, {0, 29}, {39, 0}, {0, 0}}, Rect{8, 6, 30, 22}},
      {"clip beyond the image", {{2, 2}, {37, 27}, {2, 27}}, Rect{-5, -5, 20, 50}},
      {"clip given right to left", {{0, 0}, {39, 29}, {0, 29}, {39, 0}}, Rect{30, 22, 8, 6}},
  };
  std::mt19937 random(33);
  const auto coordinate = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size + 20)) - 10; };
  for (int k = 0; k < 400; ++k) {
    Case c{"random", {}, {}};
    const int n = 2 + static_cast<int>(random() % 7);
    for (int i = 0; i < n; ++i) {
      Point p{coordinate(40), coordinate(30)};
      if (k % 2 && i > 0) p = {c.points.back().x + coordinate(0) / 3, c.points.back().y + coordinate(0) / 3};
      c.points.push_back(p);
    }
    if (k % 5 == 0) c.points.push_back(c.points.front());
    if (k % 7 == 0) c.clip = Rect{coordinate(20), coordinate(15), 20 + coordinate(20), 15 + coordinate(15)};
    cases.push_back(c);
  }
  int index = 0;
  for (const Case& c : cases) {
    QImage fast(40, 30, QImage::Format_RGB32), slow(40, 30, QImage::Format_RGB32);
    fast.fill(Qt::white);
    slow.fill(Qt::white);
    DeviceContext dc(&fast);
    dc.select_pen({LineStyle::solid, 1, red});
    dc.set_clip(c.clip);
    dc.polyline(c.points);
    QPainter painter(&slow);
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    if (c.clip) painter.setClipRect(QRect(c.clip->left, c.clip->top, c.clip->width(), c.clip->height()));
    QPolygon line;
    for (const Point& p : c.points) line << QPoint(p.x, p.y);
    painter.drawPolyline(line);
    painter.end();
    EXPECT_EQ(fast, slow) << c.what << " (case " << index << ")";
    ++index;
  }
}

// Filled rectangles are set straight into the image, one or many at a time; the painter's
// own fill is the reference, pixel for pixel: inside, on the edges, beyond the image, empty
// and turned round, under a clip (one given right to left among them), overlapping in the
// order given, then a seeded sweep.
TEST_F(PaintingTest, FilledRectanglesSetWhatThePainterSets) {
  struct Case {
    const char* what;
    std::vector<Rect> rects;
    std::optional<Rect> clip;
  };
  std::vector<Case> cases = {
      {"inside", {{3, 4, 20, 9}}, {}},
      {"one pixel", {{7, 7, 8, 8}}, {}},
      {"on the edges", {{0, 0, 40, 1}, {0, 29, 40, 30}, {0, 0, 1, 30}, {39, 0, 40, 30}}, {}},
      {"beyond the image", {{-100000, 10, 100000, 12}, {-5, -5, 3, 100}}, {}},
      {"empty and turned round", {{10, 10, 10, 20}, {10, 10, 20, 10}, {20, 20, 10, 10}}, {}},
      {"overlapping, later over earlier", {{2, 2, 30, 20}, {10, 5, 35, 25}}, {}},
      {"clipped", {{0, 0, 40, 30}}, Rect{8, 6, 30, 22}},
      {"clip beyond the image", {{2, 2, 37, 27}}, Rect{-5, -5, 20, 50}},
      {"clip given right to left", {{0, 0, 40, 30}}, Rect{30, 22, 8, 6}},
      {"outside the clip", {{0, 0, 5, 5}}, Rect{10, 10, 20, 20}},
  };
  std::mt19937 random(41);
  const auto coordinate = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size + 20)) - 10; };
  for (int k = 0; k < 200; ++k) {
    Case c{"random", {}, {}};
    for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
      c.rects.push_back({coordinate(40), coordinate(30), coordinate(40), coordinate(30)});
    if (k % 3 == 0) c.clip = Rect{coordinate(40), coordinate(30), coordinate(40), coordinate(30)};
    cases.push_back(c);
  }
  const Colour colours[] = {red, blue, black};
  int index = 0;
  for (const Case& c : cases) {
    for (const bool together : {false, true}) {
      QImage fast(40, 30, QImage::Format_RGB32), slow(40, 30, QImage::Format_RGB32);
      fast.fill(Qt::white);
      slow.fill(Qt::white);
      DeviceContext dc(&fast);
      dc.set_clip(c.clip);
      QPainter painter(&slow);
      if (c.clip) painter.setClipRect(QRect(c.clip->left, c.clip->top, c.clip->width(), c.clip->height()));
      // Together: all in one colour at once; one by one: each in a colour of its own.
      for (std::size_t r = 0; r < c.rects.size(); ++r) {
        const Colour colour = together ? red : colours[r % 3];
        if (!together) dc.fill_rect(c.rects[r], Brush{false, colour});
        if (c.rects[r].empty()) continue;
        const Rect& q = c.rects[r];
        painter.fillRect(QRect(q.left, q.top, q.width(), q.height()),
                         QColor(red_of(colour), green_of(colour), blue_of(colour)));
      }
      if (together) dc.fill_rects(c.rects, Brush{false, red});
      painter.end();
      EXPECT_EQ(fast, slow) << c.what << (together ? " together" : " one by one") << " (case " << index << ")";
    }
    ++index;
  }
}

// The spreadsheet draws its rules and underlines as two-point polylines: the pixels the
// painter's line sets, last pixel left out, in each direction along the axes and sloped.
// (Its lines always have a length: a rule spans its row's band, an underline runs between
// two different columns; a line of no length is a dot to the painter and nothing here.)
TEST_F(PaintingTest, TwoPointPolylinesSetWhatThePaintersLineSets) {
  std::mt19937 random(7);
  const auto coordinate = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size + 20)) - 10; };
  std::vector<std::pair<Point, Point>> lines = {{{3, 0}, {3, 29}}, {{3, 29}, {3, 0}}, {{0, 5}, {39, 5}},
                                                {{39, 5}, {0, 5}}, {{6, 6}, {6, 7}},  {{0, 0}, {40, 30}}};
  for (int k = 0; k < 300; ++k) {
    const Point a{coordinate(40), coordinate(30)};
    const int axis = k % 3;  // vertical, horizontal, sloped
    const Point b{axis == 0 ? a.x : coordinate(40), axis == 1 ? a.y : coordinate(30)};
    if (b.x != a.x || b.y != a.y) lines.push_back({a, b});
  }
  for (const auto& [a, b] : lines) {
    QImage fast(40, 30, QImage::Format_RGB32), slow(40, 30, QImage::Format_RGB32);
    fast.fill(Qt::white);
    slow.fill(Qt::white);
    DeviceContext dc(&fast);
    dc.select_pen({LineStyle::solid, 0, red});
    dc.polyline({a, b});
    DeviceContext painted(&slow);
    painted.select_pen({LineStyle::solid, 0, red});
    painted.move_to(a);
    painted.line_to(b);
    EXPECT_EQ(fast, slow) << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
  }
}

TEST_F(PaintingTest, HeadlessFontsHaveFixedCellMetrics) {
  ASSERT_TRUE(deterministic_font_metrics());
  // Cell height 16: characters 10 wide, ascent 13, descent 3.
  const Font f(cell_font(16));
  const TextMetrics m = f.metrics();
  EXPECT_EQ(m.height, 16);
  EXPECT_EQ(m.average_char_width, 10);
  EXPECT_EQ(m.ascent, 13);
  EXPECT_EQ(m.descent, 3);
  EXPECT_EQ(f.text_width("hello"), 50);
  EXPECT_EQ(Font(character_font(10)).metrics().height, 12) << "character height 10 is cell 12";
}

TEST_F(PaintingTest, OpaqueTextFillsItsCellsAndTransparentTextDoesNot) {
  const Window w = plain_window(200, 40);
  DeviceContext& dc = window_dc(w);
  dc.select_font(Font(cell_font(16)));
  dc.set_text_align(TextAlign::baseline);
  dc.set_background_colour(blue);
  dc.set_text_colour(white);
  dc.text_out({10, 20}, "ab");  // cells x 10..29, y 7..22
  EXPECT_EQ(canvas_pixel(w, {10, 7}), blue);
  EXPECT_EQ(canvas_pixel(w, {29, 22}), blue);
  EXPECT_EQ(canvas_pixel(w, {30, 22}), white);
  EXPECT_EQ(canvas_pixel(w, {10, 23}), white);

  dc.set_background_mode(BackgroundMode::transparent);
  dc.set_text_colour(black);
  dc.text_out({100, 20}, "..");
  EXPECT_EQ(canvas_pixel(w, {100, 7}), white);
}

TEST_F(PaintingTest, BitmapsBlitAndSaveAsPng) {
  const Window w = plain_window();
  Bitmap b(4, 4, red);
  window_dc(w).blit({20, 20, 24, 24}, b, {0, 0});
  EXPECT_EQ(canvas_pixel(w, {23, 23}), red);
  EXPECT_EQ(canvas_pixel(w, {24, 24}), white);

  const std::string file = testing::TempDir() + "canvas.png";
  ASSERT_TRUE(save_canvas_png(w, file));
  const Bitmap back(file);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.width(), 120);
  EXPECT_EQ(QColor(back.image().pixel(21, 21)), QColor(255, 0, 0));
}

TEST_F(PaintingTest, GrowingAWindowKeepsItsPictureAndInvalidatesTheNewPart) {
  const Window w = plain_window(100, 50);
  window_dc(w).set_pixel({5, 5}, red);
  validate(w);
  move_window(w, rect_of_size(0, 0, 150, 50));
  EXPECT_EQ(client_rect(w), (Rect{0, 0, 150, 50}));
  EXPECT_EQ(canvas_pixel(w, {5, 5}), red);
  EXPECT_EQ(invalid_rect(w), (Rect{100, 0, 150, 50}));
}

}  // namespace

namespace {

std::intptr_t keeps_its_background(Window w, std::uint32_t code, std::uintptr_t p, std::intptr_t e) {
  if (code == msg_erase_background) return 1;  // says it erased, and leaves the canvas
  return default_window_procedure(w, code, p, e);
}

TEST_F(PaintingTest, ErasingFillsOnlyTheInvalidAreaUnlessTheProcedureTakesIt) {
  register_class({"plain", nullptr, 0, white});
  register_class({"keeper", keeps_its_background, 0, white});
  for (const char* name : {"plain", "keeper"}) {
    const Window w = create_window({name, name, style_visible, rect_of_size(0, 0, 100, 60)});
    update_window(w);
    window_dc(w).fill_rect(client_rect(w), Brush{false, red});
    invalidate(w, Rect{0, 0, 10, 10});
    invalidate(w, Rect{50, 50, 60, 60});
    update_window(w);
    const bool default_erase = std::string(name) == "plain";
    EXPECT_EQ(canvas_pixel(w, {5, 5}), default_erase ? white : red) << name;
    EXPECT_EQ(canvas_pixel(w, {55, 55}), default_erase ? white : red) << name;
    EXPECT_EQ(canvas_pixel(w, {30, 30}), red) << name;
    EXPECT_TRUE(invalid_rect(w).empty());
  }
}

}  // namespace

namespace {

TEST_F(PaintingTest, PenWidthsAndRasterOperations) {
  const Window w = plain_window();
  DeviceContext& dc = window_dc(w);
  const struct {
    int width;
    int rows;  // rows a horizontal line covers
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {5, 5}};
  int y = 10;
  for (const auto& c : cases) {
    dc.select_pen({LineStyle::dash, c.width, black});  // wide pens are solid whatever the style
    dc.move_to({20, y});
    dc.line_to({100, y});
    int covered = 0;
    for (int row = y - 4; row <= y + 4; ++row) covered += canvas_pixel(w, {25, row}) == black;
    EXPECT_EQ(covered, c.rows) << c.width;
    y += 15;
  }

  dc.set_raster_op(RasterOp::invert);
  dc.select_pen({LineStyle::solid, 1, red});
  dc.move_to({0, 75});
  dc.line_to({50, 75});
  EXPECT_EQ(canvas_pixel(w, {10, 75}), black) << "inverting ignores the pen's colour";
  dc.move_to({0, 75});
  dc.line_to({50, 75});
  EXPECT_EQ(canvas_pixel(w, {10, 75}), white) << "twice is nothing";
  dc.set_raster_op(RasterOp::copy);
}

}  // namespace

namespace {

Colour painted_with = 0;

std::intptr_t report_pen(Window w, std::uint32_t code, std::uintptr_t p, std::intptr_t e) {
  if (code == msg_paint) {
    Painting paint(w);
    painted_with = paint.dc().pen().colour;
    return 0;
  }
  return default_window_procedure(w, code, p, e);
}

TEST_F(PaintingTest, OwnContextsKeepTheirSelectionsInPaintings) {
  register_class({"own", report_pen, class_own_context, white});
  register_class({"shared", report_pen, 0, white});
  for (const char* name : {"own", "shared"}) {
    const Window w = create_window({name, name, style_visible, rect_of_size(0, 0, 50, 50)});
    window_dc(w).select_pen({LineStyle::solid, 1, blue});
    painted_with = white;
    update_window(w);
    EXPECT_EQ(painted_with, std::string(name) == "own" ? blue : black) << name;
  }
}

TEST_F(PaintingTest, GrabbedWindowsShowTheClientOrTheWholeChild) {
  register_class({"frame", nullptr});
  register_class({"plain", nullptr, 0, white});
  const Window frame = create_window({"frame", "KERU", style_mdi_frame | style_visible, rect_of_size(0, 0, 500, 400)});
  const Window child =
      create_window({"plain", "Sheet", style_mdi_child | style_visible, rect_of_size(0, 0, 200, 150), frame});
  window_dc(child).fill_rect(Rect{0, 0, 10, 10}, Brush{false, blue});
  const Bitmap client = grab_window(child, false);
  EXPECT_EQ(client.width(), client_rect(child).width());
  EXPECT_EQ(client.height(), client_rect(child).height());
  EXPECT_EQ(client.image().pixelColor(5, 5), QColor(0, 0, 255));
  const Bitmap whole = grab_window(child, true);
  EXPECT_EQ(whole.width(), window_rect(child).width());
  EXPECT_GT(whole.height(), client.height()) << "the caption is in the picture";
  // Headless, a title waits until a grab with the frame, which shows it in the caption.
  const int caption = whole.height() - client.height();
  const auto caption_of = [caption](const Bitmap& b) { return b.image().copy(0, 0, b.width(), caption); };
  set_window_title(child, "");
  const QImage untitled = caption_of(grab_window(child, true));
  set_window_title(child, "Sheet of the lens");
  EXPECT_EQ(window_title(child), "Sheet of the lens");
  EXPECT_NE(caption_of(grab_window(child, true)), untitled) << "the title is drawn in the caption";
}

}  // namespace

namespace {

// Refilling a canvas whole in the colour it was last filled with rewrites only what was
// drawn since: whatever drew, and through whatever path, none of it may survive.
TEST_F(PaintingTest, RefillingAnImageWholeLeavesNothingOfWhatWasDrawnSince) {
  using draw = std::function<void(Bitmap&, DeviceContext&)>;
  const Rect whole{0, 0, 300, 200};
  const struct {
    const char* what;
    draw drawing;
  } cases[] = {
      {"a one-pixel polyline across the image",
       [](Bitmap&, DeviceContext& dc) {
         dc.select_pen({LineStyle::solid, 1, red});
         dc.polyline({{-20, 5}, {150, 190}, {310, 3}, {299, 199}});
       }},
      {"a wide dashed polyline",
       [](Bitmap&, DeviceContext& dc) {
         dc.select_pen({LineStyle::dash, 7, red});
         dc.polyline({{10, 10}, {280, 180}, {20, 190}});
       }},
      {"a wide line",
       [](Bitmap&, DeviceContext& dc) {
         dc.select_pen({LineStyle::solid, 9, blue});
         dc.move_to({5, 100});
         dc.line_to({295, 130});
       }},
      {"dots, a pixel, a filled rectangle, an ellipse and a polygon",
       [](Bitmap&, DeviceContext& dc) {
         dc.select_pen({LineStyle::solid, 3, red});
         dc.select_brush({false, blue});
         dc.dots({{1, 1}, {298, 198}, {150, 100}});
         dc.set_pixel({63, 7}, white);
         dc.fill_rect({60, 60, 140, 90}, Brush{false, white});
         dc.ellipse({200, 20, 280, 80});
         dc.rectangle({20, 120, 90, 190});
         dc.polygon({{100, 150}, {250, 199}, {299, 120}});
       }},
      {"frames filled together",
       [](Bitmap&, DeviceContext& dc) {
         const Rect frames[] = {{5, 5, 295, 6}, {5, 194, 295, 195}, {5, 5, 6, 195}, {294, 5, 295, 195}};
         dc.fill_rects(frames, Brush{false, white});
       }},
      {"text through the painter",
       [](Bitmap&, DeviceContext& dc) {
         dc.set_text_colour(white);
         dc.text_out({40, 40}, "Transfer function");
       }},
      {"a bitmap and a copy of the canvas onto itself",
       [](Bitmap&, DeviceContext& dc) {
         Bitmap patch(30, 20, white);
         dc.draw_bitmap(patch, {250, 170});
         dc.blit({0, 0, 30, 20}, dc, {250, 170});
       }},
      {"an inverted focus rectangle",
       [](Bitmap&, DeviceContext& dc) {
         dc.focus_rect({100, 20, 180, 60});
       }},
      {"pixels set by hand in the image", [](Bitmap& b, DeviceContext&) { b.image().setPixel(170, 130, 0xffffffff); }},
      {"another context on the same image",
       [](Bitmap& b, DeviceContext&) {
         DeviceContext other(&b.image());
         other.fill_rect({0, 0, 300, 200}, Brush{false, white});
       }},
      {"a painter of its own",
       [](Bitmap& b, DeviceContext&) {
         QPainter p(&b.image());
         p.fillRect(QRect(120, 80, 40, 30), Qt::white);
       }},
  };
  for (const auto& c : cases) {
    Bitmap canvas(300, 200, white);
    DeviceContext dc(&canvas.image());
    for (const Colour paper : {black, black, white}) {
      dc.fill_rect(whole, Brush{false, black});
      c.drawing(canvas, dc);
      // A second round between fills must not hide the first.
      dc.fill_rect(whole, Brush{false, black});
      dc.select_pen({LineStyle::solid, 1, red});
      dc.polyline({{10, 190}, {40, 170}});
      dc.fill_rect(whole, Brush{false, paper});
      int left = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) left += dc.pixel({x, y}) != paper;
      EXPECT_EQ(left, 0) << c.what << " on " << (paper == black ? "black" : "white");
    }
  }
}

// What a refill rewrites: the tiles near what was drawn, not the box of a long line.
TEST_F(PaintingTest, DirtyTilesFollowTheLinesDrawn) {
  const struct {
    Point a, b;
    long most;  // pixels a refill may rewrite
  } cases[] = {
      {{0, 100}, {999, 100}, 1000L * 8},      // one band
      {{500, 0}, {500, 624}, 16L * 625 * 2},  // one or two columns of tiles
      {{0, 624}, {999, 0}, 1000L * 625 / 8},  // a diagonal across a plot, far less than its box
      {{-50, 300}, {1200, 300}, 1000L * 8},   // cut to the image
  };
  for (const auto& c : cases) {
    DirtyTiles tiles(1000, 625);
    tiles.mark_segment(c.a, c.b, 2);
    long area = 0;
    tiles.for_each_run([&](Rect r) {
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1000 && r.bottom <= 625);
      area += static_cast<long>(r.width()) * r.height();
    });
    EXPECT_GT(area, 0);
    EXPECT_LE(area, c.most) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
  }
}

}  // namespace

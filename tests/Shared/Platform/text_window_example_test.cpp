// The pattern later windows follow: a class whose procedure keeps its own state, paints
// it on msg_paint, and answers keys; driven headless by posted input and checked on the
// canvas and on standard output.
#include "Platform/Application.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"
#include "test_window.h"

#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr Colour paper = rgb(255, 255, 255);
constexpr Colour ink = rgb(0, 0, 0);
constexpr Colour rule = rgb(255, 0, 0);

struct Lines {
  std::vector<std::string> done;
  std::string typing;
};
Lines lines;

const Font& row_font() {
  static const Font f(cell_font(16));
  return f;
}

std::intptr_t lines_procedure(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  const int row = row_font().metrics().height + 1;
  switch (code) {
    case msg_character:
      if (param == '\r') {
        lines.done.push_back(lines.typing);
        console_output(lines.typing);
        lines.typing.clear();
        invalidate(w);
      } else if (param >= ' ' && param < 0x7f) {
        lines.typing += static_cast<char>(param);
        invalidate(
            w, Rect{0, static_cast<int>(lines.done.size()) * row, 1000, static_cast<int>(lines.done.size() + 1) * row});
      }
      return 0;
    case msg_key_down:
      if (param == key_escape) {
        lines.typing.clear();
        invalidate(w);
        return 0;
      }
      return default_window_procedure(w, code, param, extra);
    case msg_paint: {
      Painting p(w);
      DeviceContext& dc = p.dc();
      dc.select_font(row_font());
      dc.set_text_align(TextAlign::baseline);
      dc.set_text_colour(ink);
      dc.set_background_colour(paper);
      int y = 0;
      for (const std::string& l : lines.done) {
        dc.text_out({2, y + row_font().metrics().ascent}, l);
        y += row;
      }
      dc.text_out({2, y + row_font().metrics().ascent}, lines.typing + "_");
      dc.select_pen({LineStyle::solid, 1, rule});
      dc.move_to({0, y - 1});
      dc.line_to({client_rect(w).right, y - 1});
      return 0;
    }
    default: return default_window_procedure(w, code, param, extra);
  }
}

class TextWindowExample : public PlatformTest {};

TEST_F(TextWindowExample, TypedLinesArePaintedAndPrinted) {
  lines = {};
  register_class({"lines", lines_procedure, class_redraw_on_resize, paper});
  const Window w = create_window({"lines", "Text", style_visible, rect_of_size(0, 0, 300, 120)});
  for (char c : std::string("ab\rxy")) post_message(w, msg_character, static_cast<unsigned char>(c));
  post_message(w, msg_key_down, key_escape);
  for (char c : std::string("cd\r")) post_message(w, msg_character, static_cast<unsigned char>(c));

  testing::internal::CaptureStdout();
  drain_messages();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ab\ncd\n");

  // Rows are 17 pixels: the rule under the two finished lines lies at y = 33.
  EXPECT_EQ(canvas_pixel(w, {150, 33}), rule);
  EXPECT_EQ(canvas_pixel(w, {150, 16}), paper) << "the first rule was painted over";
  int inked = 0;
  for (int x = 2; x < 22; ++x)
    for (int y = 0; y < 16; ++y) inked += canvas_pixel(w, {x, y}) != paper;
  EXPECT_GT(inked, 10) << "the first line's two characters are on the canvas";
  ASSERT_TRUE(save_canvas_png(w, testing::TempDir() + "text_window_example.png"));
}

}  // namespace

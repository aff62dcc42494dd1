// Device space, zoom, colour requests, text settings, splines and plot-file text.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "gfx_fixture.h"
#include "graphics/spline_plot.h"

namespace {

using view_and_colour = gfx_fixture;

TEST_F(view_and_colour, AspectIsClampedAndGivesTheHalfExtents) {
  const struct {
    double aspect;
    int a, b;
  } cases[] = {{0.1, 10240, 2560}, {10, 2560, 10240}, {0.625, 10240, 6400}, {2, 5120, 10240}};
  for (const auto& c : cases) {
    gfx_set_aspect(c.aspect);
    EXPECT_EQ(gfx_state.centre_x, c.a) << c.aspect;
    EXPECT_EQ(gfx_state.centre_y, c.b) << c.aspect;
  }
}

TEST_F(view_and_colour, ZoomStaysWithinItsLimits) {
  gfx_move(0.2, 0.2);
  gfx_draw(0.8, 0.8);
  gfx_flush(0);
  ASSERT_TRUE(ccl_flag_test(flag_graphics_has_picture));
  gfx_zoom(2, -1, -1);
  EXPECT_EQ(gfx_cur->zoom, 2000);
  EXPECT_EQ(gfx_cur->precision_shift, 17);
  gfx_zoom(0.5, -1, -1);
  EXPECT_EQ(gfx_cur->zoom, 1000);
  EXPECT_EQ(gfx_cur->precision_shift, 18);
  gfx_zoom(100, -1, -1);
  EXPECT_EQ(gfx_cur->zoom, 16000);
  EXPECT_EQ(gfx_cur->precision_shift, 14);
  // At 16 times the pixel scale still fits 32 bits.
  EXPECT_GT(gfx_state.pixel_scale.x, 0);
  gfx_zoom(0.001, 0.25, 0.75);
  EXPECT_EQ(gfx_cur->zoom, 1000);
  EXPECT_EQ(gfx_cur->zoom_centre_x, 2500);
  EXPECT_EQ(gfx_cur->zoom_centre_y, 2500);
}

TEST_F(view_and_colour, ZoomedPixelsFollowTheCentre) {
  gfx_move(0.5, 0.5);
  gfx_draw(0.6, 0.5);
  gfx_flush(0);
  const gfx_device_point centre{10240, 6400};
  EXPECT_EQ(gfx_device_to_pixel(centre).x, 500);
  gfx_zoom(2, 0.5, 0.5);
  // Twice as large about the centre: the centre stays, a quarter point moves out.
  EXPECT_NEAR(gfx_device_to_pixel(centre).x, 500, 1);
  EXPECT_NEAR(gfx_device_to_pixel({5120, 3200}).x, 0, 1);
  EXPECT_NEAR(gfx_device_to_pixel({5120, 3200}).y, 0, 1);
}

TEST_F(view_and_colour, ColourRequests) {
  gfx_colour_count = 6;
  EXPECT_EQ(gfx_resolve_colour(7), 1);

  const int cycle[] = {3, 5, 0};
  gfx_set_colour_cycle(cycle);
  gfx_colour_count = 15;
  std::vector<int> got;
  for (int request : {0, -1, -1, -1}) got.push_back(gfx_resolve_colour(request));
  EXPECT_EQ(got, (std::vector<int>{3, 5, 3, 5}));
  EXPECT_EQ(gfx_resolve_colour(4), 4);
  EXPECT_EQ(gfx_resolve_colour(-1), 3);

  gfx_set_colour_cycle(nullptr);
  gfx_cur->colour = 15;
  EXPECT_EQ(gfx_resolve_colour(0), 1);

  gfx_monochrome = true;
  EXPECT_EQ(gfx_resolve_colour(9), 1);
  EXPECT_EQ(gfx_resolve_colour(-1), 1);
}

TEST_F(view_and_colour, DefiningAColourNeverWritesPastTheTable) {
  EXPECT_EQ(gfx_define_colour(256, 0, 0), -251);
  EXPECT_EQ(gfx_define_colour(0, -1, 0), -251);
  gfx_colour_count = 7;
  ASSERT_EQ(gfx_define_colour(10, 20, 30), 0);
  EXPECT_EQ(gfx_colour_table[7], platform::rgb(10, 20, 30));
  // Every slot defined: the last one is redefined.
  gfx_colour_count = 256;
  ASSERT_EQ(gfx_define_colour(1, 2, 3), 0);
  EXPECT_EQ(gfx_colour_table[255], platform::rgb(1, 2, 3));
}

TEST_F(view_and_colour, TextSizeAndFontCodes) {
  const struct {
    double height;
    int stored;
  } heights[] = {{0.04, 10}, {0.05, 1}, {2.5, 25}, {0, 10}};
  for (const auto& h : heights) {
    gfx_text_size(h.height, 0, 0);
    EXPECT_EQ(gfx_state.text_height, h.stored) << h.height;
  }
  gfx_text_size(1, -0.6, 0);
  EXPECT_EQ(gfx_state.char_spacing, 9);
  const struct {
    int code, family, style, weight;
  } fonts[] = {{0, 0, 0, 0}, {13, 0, 2, 4}, {27, 2, 0, 8}, {9, 2, 2, 0}};
  for (const auto& f : fonts) {
    gfx_text_font(f.code, 0);
    EXPECT_EQ(gfx_state.font_family, f.family) << f.code;
    EXPECT_EQ(gfx_state.font_style, f.style) << f.code;
    EXPECT_EQ(gfx_state.font_weight, f.weight) << f.code;
  }
  for (int slant : {45, -45, 46, -90}) {
    gfx_text_command(34, 0, slant);
    EXPECT_EQ(gfx_state.text_slant, std::abs(slant) <= 45 ? slant : 0) << slant;
  }
}

TEST_F(view_and_colour, TextLayoutFromTheCurrentPoint) {
  // Three characters at the default spacing are 40 + 2 x 40 glyph units wide; code 5 centres
  // them (60 units to the left) and lowers them by 22 units. A cell of height 1.0 in a
  // full-window viewport is 8 device units per glyph unit both ways.
  gfx_move(0.5, 0.5);
  const gfx_device_point origin = gfx_user_to_device(0.5, 0.5);
  gfx_text_font(5, 0);
  gfx_text_out("ABC");
  const std::vector<gfx_list_item> items = gfx_list_items(*gfx_cur);
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[1].code, gfx_item_text);
  EXPECT_EQ(items[1].payload[0] + gfx_state.centre_x, origin.x - 60 * 8);
  EXPECT_EQ(items[1].payload[1] + gfx_state.centre_y, origin.y + 22 * 8);
  // The next text is back to the defaults.
  EXPECT_EQ(gfx_state.font_family, 0);
  EXPECT_EQ(gfx_state.text_is_default, 1);
}

TEST_F(view_and_colour, ColourEscapesLastForTheirText) {
  gfx_colour(2);
  gfx_move(0.3, 0.5);
  gfx_text_out(
      std::string("A\x0c"
                  "3B"));
  EXPECT_EQ(gfx_cur->colour, 2);
  const std::vector<gfx_list_item> items = gfx_list_items(*gfx_cur);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().code | items.back().value, 0x0802);
}

TEST_F(view_and_colour, TrailingEscapesAndUnknownCodesAreSafe) {
  gfx_move(0.3, 0.5);
  for (const std::string& text :
       {std::string("AB@"), std::string("AB\x0c"), std::string("\xc8\xff@"), std::string(2000, 'x')}) {
    gfx_text_out(text);
  }
  SUCCEED();
}

TEST_F(view_and_colour, SplineReproducesACubic) {
  const double x[] = {0, 1, 2, 3, 4};
  double y[5];
  for (int i = 0; i < 5; ++i) y[i] = x[i] * x[i] * x[i];
  double y2[5];
  ASSERT_EQ(spline_fit(x, y, 5, 1e30, 1e30, y2), 0);
  double v = 0;
  ASSERT_EQ(spline_eval(x, y, y2, 5, 2.5, v), 0);
  EXPECT_NEAR(v, 15.625, 1e-12);
  // Second derivative of x^3 is 6x at every knot.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(y2[i], 6 * x[i], 1e-10) << i;
  ASSERT_EQ(spline_eval(x, y, y2, 5, 5, v), 0);
  EXPECT_EQ(v, 64);

  const double same[] = {0, 1, 1, 3};
  const double any[] = {0, 1, 2, 3};
  double out[4] = {7, 7, 7, 7};
  EXPECT_EQ(spline_fit(same, any, 4, 1e30, 1e30, out), -192);
  EXPECT_EQ(out[0], 7);

  ASSERT_EQ(plot_spline(x, y, y2, 5, 10, 0), 0);
  EXPECT_FALSE(gfx_list_items(*gfx_cur).empty());
}

TEST_F(view_and_colour, PlotTextBreaksLongCoordinateLists) {
  char name[] = "/tmp/keru_plot_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  plot_file_fd = fd;
  gfx_hpgl_put("PU0,0", 3);
  gfx_hpgl_put("PD", 1);
  for (int i = 0; i < 20; ++i) gfx_hpgl_put("1000,2000", i == 19 ? 3 : 2);
  gfx_hpgl_put("SP1;", 3);
  gfx_plot_finish();
  ::close(fd);
  plot_file_fd = -1;
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(name);
  const std::string s = text.str();
  EXPECT_EQ(s.rfind("PU0,0;PD1000,2000,", 0), 0u) << s;
  EXPECT_NE(s.find(";\r\nPD1000,2000"), std::string::npos) << s;
  EXPECT_EQ(s.find(";;"), std::string::npos) << s;
  std::istringstream lines(s);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 81u) << line;  // with its CR
}

TEST_F(view_and_colour, ShortPlotWriteIsKeptForTheWriter) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);  // nobody reads: the write fails
  signal(SIGPIPE, SIG_IGN);
  plot_file_fd = pipe_fds[1];
  for (int i = 0; i < 200; ++i) gfx_hpgl_put("PD1,1", 3);
  gfx_plot_finish();
  EXPECT_EQ(plot_file_fd, -1);
  EXPECT_TRUE(plot_output.short_write);
}

}  // namespace

namespace {

// A pixel of the window as a fraction of the whole picture: the view shows 1/Z of it,
// centred on the zoom centre but never past the picture's edges.
TEST_F(view_and_colour, PixelsMapToFractionsOfTheWholePicture) {
  gfx_move(0.2, 0.2);
  gfx_draw(0.8, 0.8);
  gfx_flush(0);
  const int n = gfx_output_window;
  const double w = gfx_cur->width_px, h = gfx_cur->height_px;
  struct row {
    const char* what;
    double factor, cx, cy;  // the zoom asked for, its centre (-1 keeps it)
    double px, py;          // pixel as fractions of the window
    double fx, fy;
  };
  const row rows[] = {
      {"the centre of an unzoomed window", 0, -1, -1, 0.5, 0.5, 0.5, 0.5},
      {"a corner of an unzoomed window", 0, -1, -1, 0, 1, 0, 1},
      // Z = 2 about the centre: the view starts a quarter in, (0.25 + 0.5 * 0.5).
      {"twice about the centre", 2, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
      {"its top left corner", 1, -1, -1, 0, 0, 0.25, 0.25},
      // Centre (0.1, top 0.1) at Z = 2 would start before the picture: the view starts at 0.
      {"a view held inside the picture", 1, 0.1, 0.9, 0, 0, 0, 0},
      {"its bottom right", 1, -1, -1, 1, 1, 0.5, 0.5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    gfx_zoom(r.factor, r.cx, r.cy);
    double fx = -1, fy = -1;
    ASSERT_EQ(gfx_point_to_unit(n, r.px * w, r.py * h, fx, fy), 0);
    EXPECT_NEAR(fx, r.fx, 1e-9);
    EXPECT_NEAR(fy, r.fy, 1e-9);
  }
  double fx = 0, fy = 0;
  EXPECT_EQ(gfx_point_to_unit(n, w + 1, 0, fx, fy), -1);
  EXPECT_EQ(gfx_point_to_unit(n, 0, -1, fx, fy), -1);
}

}  // namespace

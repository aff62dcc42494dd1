// The grid painters read back from the display list: cell colours from the value bands and
// fringes, cell places for both orientations and aspects, and the perspective's profiles at
// the heights the values ask for, hidden behind nearer rows only where those rise.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/grid_painters.h"
#include "anagraphics/plot_frames.h"
#include "analysis_plot_fixture.h"
#include "numerics/memory.h"

namespace {

struct grid_store {
  double** m;
  int rows, n;
  grid_store(int rows_, int n_, double fill) : m(alloc_matrix<double>(rows_, n_)), rows(rows_), n(n_) {
    for (int r = 0; r < rows; ++r) std::fill(m[r], m[r] + n, fill);
  }
  ~grid_store() { free_matrix(m); }
  grid_store(const grid_store&) = delete;
  grid_store& operator=(const grid_store&) = delete;
};

struct cell {
  double x, y, w, h;
  int fill;
};

class grid_painters_test : public analysis_plot_test {
 protected:
  static constexpr user_limits map_window{-1.5, 1.5, -1.5, 1.5};

  void SetUp() override {
    analysis_plot_test::SetUp();
    fresh();
  }
  // A cleared window in the limits the cells are read back in.
  static void fresh() {
    gfx_clear(1);
    set_user_window(map_window.x0, map_window.x1, map_window.y0, map_window.y1);
  }

  // Filled cells as centre, size and fill colour.
  static std::vector<cell> cells() {
    gfx_flush(0);
    std::vector<cell> out;
    for (const coloured_polyline& p : coloured_polylines(map_window)) {
      if (p.fill == 0) continue;
      double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
      for (const user_point& q : p.points) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
      }
      out.push_back({(x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0, p.fill});
    }
    return out;
  }
};

TEST_F(grid_painters_test, map_colours_follow_the_bands_and_skip_missing_samples) {
  struct row {
    int scheme;
    double low, high, value;
    int colour;  // 0: no cell
  };
  const row rows[] = {
      {0, 0, 1, 0, 185},       {0, 0, 1, 1, 138},       {0, 0, 1, 0.5, 162},   {0, 0, 1, -3, 185},
      {1, 0, 1, 0, 9},         {1, 0, 1, 1, 41},        {1, 0, 1, 0.5, 25},    {1, 0, 1, 7, 41},
      {0, 0.3, 0.3, 0.3, 185}, {0, 0.3, 0.3, 1.3, 138}, {1, 0.3, 0.3, 0.3, 9}, {1, 0.3, 0.3, 1.3, 41},
      {0, 0, 1, 1e20, 0},      {0, 0, 1, -1e20, 0},     {0, 0, 1, 2e20, 138},  {1, 0, 1, 2e20, 41},
  };
  for (const row& r : rows) {
    fresh();
    grid_store g(1, 1, r.value);
    ASSERT_EQ(plot_grid_map(1, r.scheme, 1, 0, g.m, r.low, r.high, 0, 0, 0, 1), 0);
    const std::vector<cell> painted = cells();
    if (r.colour == 0) {
      EXPECT_TRUE(painted.empty()) << r.value;
      continue;
    }
    ASSERT_EQ(painted.size(), 1u) << r.value;
    EXPECT_EQ(painted[0].fill, r.colour) << r.scheme << " " << r.low << " " << r.high << " " << r.value;
    EXPECT_NEAR(painted[0].w, 2.15, 0.01);
    EXPECT_NEAR(painted[0].h, 2.15, 0.01);
  }
}

TEST_F(grid_painters_test, map_cells_take_their_sample_by_orientation_and_aspect) {
  // Two stacked 2 x 2 grids; the second (first row 2) holds 10 + 2 x row + column.
  grid_store g(4, 2, -5);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) g.m[2 + r][c] = 10 + 2 * r + c;
  struct row {
    int transposed;
    double aspect, width, height;
  };
  for (const row& r : {row{1, 2, 2.15, 1.075}, row{0, 0.5, 1.075, 2.15}, row{1, 0, 2.15, 2.15}}) {
    fresh();
    // Scheme 1 over 10..13: value v takes colour 9 + floor((v - 10) x 32 / 3).
    ASSERT_EQ(plot_grid_map(r.transposed, 1, 2, 2, g.m, 10, 13, 0, 0, 0, r.aspect), 0);
    const std::vector<cell> painted = cells();
    ASSERT_EQ(painted.size(), 4u);
    for (const cell& c : painted) {
      EXPECT_NEAR(c.w, r.width / 2, 0.01);
      EXPECT_NEAR(c.h, r.height / 2, 0.01);
      const int i = c.x > 0, j = c.y > 0;  // column from the left, row from the bottom
      const double v = r.transposed ? 10 + 2 * j + i : 10 + 2 * i + j;
      EXPECT_EQ(c.fill, 9 + static_cast<int>(std::floor((v - 10) * 32 / 3))) << r.transposed << " " << i << j;
      EXPECT_NEAR(std::fabs(c.x), r.width / 4, 0.01);
      EXPECT_NEAR(std::fabs(c.y), r.height / 4, 0.01);
    }
  }
}

TEST_F(grid_painters_test, fringes_follow_the_wavefront_and_its_tilts) {
  // Intensity cos^2(pi (v / p - tilt terms / 2)) over colours 9..41: a bright fringe (41)
  // at a whole period, dark (9) at half a period, half bright (25) at a quarter.
  for (const auto& [value, colour] : {std::pair{0.0, 41}, {0.25, 9}, {0.125, 25}, {0.5, 41}}) {
    fresh();
    grid_store g(1, 1, value);
    ASSERT_EQ(plot_grid_map(1, 0, 1, 0, g.m, 0, 1, 0.5, 0, 0, 1), 0);
    ASSERT_EQ(cells().size(), 1u);
    EXPECT_EQ(cells()[0].fill, colour) << value;
  }
  // On a picture twice as wide as high the cells sit at x +-0.5375 and y +-0.26875. A tilt
  // of 1/0.5375 per unit turns the phase by a quarter at the x centres (dark, 9) and by an
  // eighth at the y centres (25); the orientation decides which axis an index runs along.
  grid_store flat(2, 2, 0);
  const double tilt = 1 / 0.5375;
  for (int transposed : {1, 0}) {
    fresh();
    ASSERT_EQ(plot_grid_map(transposed, 0, 2, 0, flat.m, 0, 1, 1, tilt, 0, 2), 0);
    for (const cell& c : cells()) EXPECT_EQ(c.fill, transposed ? 9 : 25) << "second " << transposed;
    fresh();
    ASSERT_EQ(plot_grid_map(transposed, 0, 2, 0, flat.m, 0, 1, 1, 0, tilt, 2), 0);
    for (const cell& c : cells()) EXPECT_EQ(c.fill, transposed ? 25 : 9) << "first " << transposed;
  }
}

class perspective_test : public analysis_plot_test {
 protected:
  static constexpr user_limits window{-2000, 40000, -2000, 50000};

  void SetUp() override {
    analysis_plot_test::SetUp();
    gfx_clear(1);
    set_user_window(window.x0, window.x1, window.y0, window.y1);
    set_user_window(window.x0, window.x1, window.y0, window.y1);
  }

  // The drawn points of the given colour class: the value bands (not 32) or the lines over
  // missing samples (32).
  static std::vector<user_point> drawn(bool missing_lines) {
    gfx_flush(0);
    std::vector<user_point> out;
    for (const coloured_polyline& p : coloured_polylines(window))
      if ((p.colour == 32) == missing_lines) out.insert(out.end(), p.points.begin(), p.points.end());
    return out;
  }
  static bool near_level(const user_point& p, double y) { return std::fabs(p.y - y) < 40; }
};

TEST_F(perspective_test, nothing_for_an_empty_grid) {
  grid_store g(1, 1, 1);
  ASSERT_EQ(plot_grid_perspective(1, 0, 0, g.m, 0, 1, 1, 1, 0), 0);
  ASSERT_EQ(plot_grid_map(1, 0, 0, 0, g.m, 0, 1, 0, 0, 0, 1), 0);
  EXPECT_TRUE(coloured_polylines(window).empty());
}

TEST_F(perspective_test, squeezed_rows_stand_at_their_heights_between_missing_rows) {
  // n 10, aspect 2: five rows of data (grid rows 1, 3, 5, 7, 9, each holding its number + 1)
  // at view rows 3 to 7; style 1 rows rise 800 and a value v rises 5000 v / 10 above it.
  grid_store g(10, 10, 0);
  for (int r = 0; r < 10; ++r) std::fill(g.m[r], g.m[r] + 10, r + 1.0);
  ASSERT_EQ(plot_grid_perspective(1, 10, 0, g.m, 0, 10, 10, 2, 1), 0);
  const std::vector<user_point> bands = drawn(false);
  ASSERT_FALSE(bands.empty());
  for (const user_point& p : bands) {
    bool on_a_row = false;
    for (int k = 0; k < 5; ++k) on_a_row |= near_level(p, (3 + k) * 800 + 500 * (2 * k + 2));
    EXPECT_TRUE(on_a_row) << p.x << " " << p.y;
  }
  for (int k = 0; k < 5; ++k) {
    const double level = (3 + k) * 800 + 500 * (2 * k + 2);
    EXPECT_TRUE(std::any_of(bands.begin(), bands.end(), [&](const user_point& p) { return near_level(p, level); }))
        << "row " << 3 + k;
  }
  // The missing rows in front (0 to 2) are whole lines at their bases in colour 32.
  const std::vector<user_point> missing = drawn(true);
  const double dx = 827.5 / 10, last = (32 * 9 - 1) * dx;
  for (int r = 0; r < 3; ++r) {
    const double base = r * 800, x0 = 8 * r * dx;
    const auto on = [&](double x) {
      return std::any_of(missing.begin(), missing.end(),
                         [&](const user_point& p) { return near_level(p, base) && std::fabs(p.x - x) < 60; });
    };
    EXPECT_TRUE(on(x0) && on(x0 + last)) << "row " << r;
  }
}

TEST_F(perspective_test, a_tall_front_row_hides_the_rows_behind_it) {
  // Row 0 stands at 10000 over samples 0..95; rows 1..3 are flat at their bases 2000 to
  // 6000 and shifted right by 8 samples per row, so only their ends past the front row show.
  grid_store g(4, 4, 0);
  std::fill(g.m[0], g.m[0] + 4, 2.0);
  ASSERT_EQ(plot_grid_perspective(1, 4, 0, g.m, -1, 1, 1, 1, 1), 0);
  const double dx = 827.5 / 4, front_end = 95 * dx;
  for (const user_point& p : drawn(false)) {
    if (near_level(p, 10000)) continue;
    EXPECT_GT(p.x, front_end - 1) << p.y;
  }
  for (int r = 1; r <= 3; ++r)
    EXPECT_TRUE(std::ranges::any_of(
        drawn(false),
        [&](const user_point& p) { return near_level(p, 2000 * r) && std::fabs(p.x - (95 + 8 * r) * dx) < 60; }))
        << "row " << r;
}

TEST_F(perspective_test, heights_beyond_the_horizon_words_do_not_hide_anything) {
  // The front row stands at 40000, above what the 16-bit horizon holds: the row behind it
  // is drawn over its whole length.
  grid_store g(2, 2, 0);
  std::fill(g.m[0], g.m[0] + 2, 8.0);
  ASSERT_EQ(plot_grid_perspective(1, 2, 0, g.m, -1, 1, 1, 1, 1), 0);
  const double dx = 827.5 / 2;
  const std::vector<user_point> bands = drawn(false);
  EXPECT_TRUE(std::ranges::any_of(bands, [&](const user_point& p) { return near_level(p, 40000); }));
  const auto behind_at = [&](double x) {
    return std::ranges::any_of(bands,
                               [&](const user_point& p) { return near_level(p, 4000) && std::fabs(p.x - x) < 60; });
  };
  EXPECT_TRUE(behind_at(8 * dx + dx) && behind_at(8 * dx + 31 * dx));
}

}  // namespace

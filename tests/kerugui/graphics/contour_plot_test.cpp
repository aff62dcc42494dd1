// Contour levels and level lines, checked against the analytic lines of small grids: the
// circles of a radial Gaussian, the straight lines of a plane, the crossing lines of a saddle.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/contour_plot.h"

namespace {

// A grid of n x n samples of f over the plot square (-1..1 both ways), with its rows.
struct grid {
  std::vector<double> values;
  std::vector<const double*> rows;
  int n;
  template <typename F>
  grid(int size, F f) : values(static_cast<size_t>(size * size)), n(size) {
    const double h = 2.0 / (n - 1);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) values[static_cast<size_t>(r * n + c)] = f(r * h - 1, c * h - 1);
    for (int r = 0; r < n; ++r) rows.push_back(&values[static_cast<size_t>(r * n)]);
  }
  const double* const* z() const { return rows.data(); }
};

bool closed(const contour_chain& c) { return c.size() > 3 && c.front().x == c.back().x && c.front().y == c.back().y; }

TEST(contour_plot, RadialGaussianGivesOneClosedCircleAtEachLevel) {
  const grid g(41, [](double x, double y) { return std::exp(-(x * x + y * y) / 0.25); });
  const std::vector<double> levels = contour_levels(g.z(), g.n, g.n, 5, 0.1, 0.9, false, nullptr);
  ASSERT_EQ(levels.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(levels[static_cast<size_t>(i)], 0.9 - 0.2 * i, 1e-15);
  for (double level : levels) {
    const std::vector<contour_chain> chains = contour_level_chains(g.z(), g.n, g.n, level, 1e-12, false);
    ASSERT_EQ(chains.size(), 1u) << level;
    ASSERT_TRUE(closed(chains[0])) << level;
    // exp(-r^2/0.25) = L at r = 0.5 sqrt(-ln L); linear interpolation along the edges
    // keeps the crossings within 2 % of it on this grid (1 % at the smallest ring, 3 cells
    // across, where the curvature of the profile between samples is largest).
    const double r = 0.5 * std::sqrt(-std::log(level));
    for (const contour_point& p : chains[0]) EXPECT_NEAR(std::hypot(p.x, p.y), r, 0.02 * r) << level;
  }
}

TEST(contour_plot, LevelsCountRangeAndDecibels) {
  const grid g(5, [](double x, double y) { return 10 + 90 * (x + 1) * (y + 1) / 4; });  // 10 .. 100
  // No count gives ten levels over the given limits, not the data's.
  const std::vector<double> ten = contour_levels(g.z(), g.n, g.n, 0, 1, 10, false, nullptr);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_DOUBLE_EQ(ten.front(), 10);
  EXPECT_DOUBLE_EQ(ten.back(), 1);
  // Equal limits: the data range, in decibels with the flag (10 .. 100 is 10 .. 20 dB).
  const std::vector<double> data = contour_levels(g.z(), g.n, g.n, 3, 5, 5, false, nullptr);
  EXPECT_EQ(data, (std::vector<double>{100, 55, 10}));
  const std::vector<double> db = contour_levels(g.z(), g.n, g.n, 3, 0, 0, true, nullptr);
  EXPECT_NEAR(db[0], 20, 1e-12);
  EXPECT_NEAR(db[2], 10, 1e-12);
  // One level is the highest alone; listed levels are taken as listed.
  EXPECT_EQ(contour_levels(g.z(), g.n, g.n, 1, 2, 7, false, nullptr), std::vector<double>{7});
  const double listed[] = {3, 1, 2};
  EXPECT_EQ(contour_levels(g.z(), g.n, g.n, 2, 0, 0, false, listed), (std::vector<double>{3, 1}));
}

TEST(contour_plot, LineToTheEdgeIsOpenAndStraight) {
  // z = x: the level 0.3 is the line x = 0.3 across the whole square.
  const grid g(9, [](double x, double) { return x; });
  const std::vector<contour_chain> chains = contour_level_chains(g.z(), g.n, g.n, 0.3, 1e-12, false);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_FALSE(closed(chains[0]));
  EXPECT_EQ(chains[0].size(), 9u);  // one point on each row of cell edges
  for (const contour_point& p : chains[0]) EXPECT_NEAR(p.x, 0.3, 1e-12);
  EXPECT_NEAR(std::fabs(chains[0].front().y - chains[0].back().y), 2, 1e-12);
}

TEST(contour_plot, SaddleLevelCrossesAtTheSaddlePoint) {
  // z = x y: the level 0 is both axes, which cross at the saddle in the middle cell.
  const grid g(4, [](double x, double y) { return x * y; });
  std::vector<contour_chain> chains = contour_level_chains(g.z(), g.n, g.n, 0, 1e-12, false);
  double on_axes = 0;
  size_t points = 0;
  for (const contour_chain& c : chains)
    for (const contour_point& p : c) on_axes = std::max(on_axes, std::min(std::fabs(p.x), std::fabs(p.y))), ++points;
  EXPECT_GT(points, 0u);
  EXPECT_LT(on_axes, 1e-12);
  // Off the saddle level the lines are the hyperbolas x y = 0.1, one in each of two quadrants.
  chains = contour_level_chains(g.z(), g.n, g.n, 0.1, 1e-12, false);
  ASSERT_EQ(chains.size(), 2u);
  for (const contour_chain& c : chains)
    for (const contour_point& p : c) EXPECT_GT(p.x * p.y, 0);
}

TEST(contour_plot, MissingSamples) {
  // Nothing at all when every sample is missing. Without its peak sample a Gaussian still
  // gives one closed ring at a level between the peak's neighbours (0.990) and its
  // diagonal samples (0.980): the four cells around the hole take a value above the
  // neighbours in the hole's place.
  const grid none(6, [](double, double) { return 1e20; });
  EXPECT_TRUE(contour_level_chains(none.z(), none.n, none.n, 0.5, 1e-12, false).empty());
  grid hole(41, [](double x, double y) { return std::exp(-(x * x + y * y) / 0.25); });
  hole.values[20 * 41 + 20] = 1e30;
  const std::vector<contour_chain> chains = contour_level_chains(hole.z(), hole.n, hole.n, 0.985, 1e-12, false);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_TRUE(closed(chains[0]));
}

}  // namespace

// The curve plotter: resampling reproduces what a cubic spline must reproduce, markers fall
// on the samples their spacing rule names, failures leave nothing drawn.
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "analysis_plot_fixture.h"

namespace {

class curve_plot_test : public analysis_plot_test {
 protected:
  static std::vector<double> marker_xs() {
    std::vector<double> xs;
    for (const decoded_item& d : items(gfx_item_markers, {0, 1, 0, 1}))
      for (const user_point& p : d.points) xs.push_back(p.x);
    return xs;
  }
};

TEST_F(curve_plot_test, resampling_reproduces_lines_and_cubics) {
  // The end slopes from one-sided differences are exact for a cubic, so the clamped spline
  // through 0, 1, 8, 27, 64 is x^3 itself.
  const std::vector<double> cube = {0, 1, 8, 27, 64};
  std::vector<double> out(17);
  ASSERT_EQ(plot_curves(5, 0, 1, 4, 1, 2, 0, cube.data(), out.data()), 0);
  for (int k = 0; k <= 16; ++k) EXPECT_NEAR(out[k], std::pow(k / 4.0, 3), 1e-12) << k;
  // Three samples, five steps: eleven values through the parabola the samples lie on.
  const std::vector<double> parabola = {0, 1, 4};
  std::vector<double> eleven(11);
  ASSERT_EQ(plot_curves(3, 0, 1, 5, 2, 2, 0, parabola.data(), eleven.data()), 0);
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(eleven[k], std::pow(k / 5.0, 2) / 2, 1e-12) << k;
  // Two samples, four steps: five values on the straight line.
  const std::vector<double> two = {1, 3};
  std::vector<double> five(5);
  ASSERT_EQ(plot_curves(2, 0, 1, 4, 1, 2, 0, two.data(), five.data()), 0);
  for (int k = 0; k <= 4; ++k) EXPECT_NEAR(five[k], 1 + 0.5 * k, 1e-12) << k;
}

TEST_F(curve_plot_test, markers_follow_the_spacing_rule) {
  struct row {
    int count, marker;
    std::vector<int> marked;
  };
  const row rows[] = {
      {41, 3, {0, 10, 20, 30, 40}}, {41, -3, {0, 20, 40}}, {9, 2, {0, 2, 4, 6, 8}}, {9, -2, {0, 4, 8}}, {3, 1, {0, 2}},
  };
  for (const row& r : rows) {
    gfx_clear(1);
    std::vector<double> values(static_cast<size_t>(r.count), 0.5);
    const double step = 0.5 / (r.count - 1);
    ASSERT_EQ(plot_curves(r.count, 0.25, step, 5, 1, 0, r.marker, values.data(), nullptr), 0);
    const std::vector<double> xs = marker_xs();
    ASSERT_EQ(xs.size(), r.marked.size()) << r.count << " " << r.marker;
    for (std::size_t j = 0; j < xs.size(); ++j) EXPECT_NEAR(xs[j], 0.25 + r.marked[j] * step, 2e-4);
  }
}

TEST_F(curve_plot_test, refused_fit_draws_nothing) {
  // A start slope asks for the fitted spline, which refuses abscissae that do not rise.
  const std::vector<double> values = {0, 1, 0, 1};
  double slope = 0;
  gfx_clear(1);
  EXPECT_EQ(plot_curves(4, 0, -0.1, 5, 1, 0, 0, values.data(), &slope), -2272);
  EXPECT_TRUE(items(gfx_item_polyline, {0, 1, 0, 1}).empty());
}

}  // namespace

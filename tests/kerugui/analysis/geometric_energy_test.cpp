// Geometric encircled and ensquared energy of a defocused perfect mirror, whose spot is a
// uniformly lit disc.
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/geometric_energy.h"
#include "spot_fixture.h"

namespace {

class geometric_energy_test : public spot_test {};

TEST_F(geometric_energy_test, a_uniform_disc_holds_energy_as_its_area) {
  // One unit inside the focus the rim ray (height 5, 99.9375 from the focus along the
  // axis) is 5 / 99.9375 from the axis: a disc of that radius, lit uniformly to 1e-3, holds
  // (r / rho)^2 within radius r, and 4 a^2 / (pi rho^2) within the square of half side
  // a <= rho / sqrt 2.
  paraboloid(1.0);
  ASSERT_EQ(compute(64), 0);
  const double rho = 5.0 / 99.9375;
  std::vector<double> radius, side;
  ASSERT_EQ(energy_curve_from_spots(10, true, 0.0, radius), 0);
  ASSERT_EQ(energy_curve_from_spots(10, false, 0.0, side), 0);
  ASSERT_EQ(radius.size(), 11u);
  EXPECT_EQ(radius[0], 0.0);
  for (int j = 1; j <= 10; ++j) {
    const double f = j / 10.0;
    EXPECT_NEAR(radius[j] / rho, std::sqrt(f), 0.02) << f;
    if (f <= 0.6) {
      EXPECT_NEAR(side[j] / 2 / rho, std::sqrt(f * std::numbers::pi / 4), 0.02) << f;
    }
  }
  // The whole energy lies within the farthest ray.
  std::vector<double> distances, cumulative;
  ASSERT_EQ(energy_curve_from_spots(1, true, 0.0, radius, &distances, &cumulative), 0);
  EXPECT_DOUBLE_EQ(radius[1], distances.back());
  EXPECT_NEAR(cumulative.back(), spot_moments[mom_weight_sum], 1e-9 * cumulative.back());
  // Focusing back onto the image plane by the focus shift collapses the disc.
  ASSERT_EQ(energy_curve_from_spots(2, true, -1.0, radius), 0);
  EXPECT_LT(radius[2], 1e-6 * rho);
}

TEST_F(geometric_energy_test, the_fraction_step_sets_the_table_rows) {
  paraboloid(1.0);
  struct {
    const char* line;
    int rows;
  } cases[] = {{"encircled_energy 0.3", 3},
               {"encircled_energy 0.1", 10},
               {"ensquared_energy 0", 10},
               {"encircled_energy 2.5", 0}};
  for (const auto& c : cases) {
    printed();
    ASSERT_EQ(run(c.line), 0) << c.line << printed();
    const std::string text = printed();
    int rows = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++rows;
    // The title and the column heading, then one line per fraction.
    EXPECT_EQ(rows, c.rows + 2) << c.line << "\n" << text;
  }
}

}  // namespace

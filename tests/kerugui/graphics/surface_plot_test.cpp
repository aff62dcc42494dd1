// The value range and colour scale of surface plots, against hand values: a flat grid is
// widened to +-1e-20 and sits in the middle of the scale; limits map to the scale's ends.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/surface_plot.h"

namespace {

TEST(surface_plot, RangeAndColourEntries) {
  const std::vector<double> zeros(6, 0.0);
  const double* rows[2] = {zeros.data(), zeros.data() + 3};
  // All zero with automatic limits: -1e-20 .. 1e-20, and 0 is entry floor(23.5 + 0.5) = 24,
  // the yellow-green (198, 254, 0).
  const surface_range flat = surface_plot_range(rows, 2, 3, false, 0, 0);
  EXPECT_DOUBLE_EQ(flat.low, -1e-20);
  EXPECT_DOUBLE_EQ(flat.high, 1e-20);
  EXPECT_EQ(surface_colour_entry(0, flat), 24);
  EXPECT_EQ(surface_colour_scale()[24], (std::array<unsigned char, 3>{198, 254, 0}));
  // Given limits are kept; values at and beyond them take the end entries; the middle is
  // entry floor(47/2 + 0.5) = 24.
  const surface_range given = surface_plot_range(rows, 2, 3, false, 2, 4);
  EXPECT_EQ(given.low, 2);
  EXPECT_EQ(given.high, 4);
  EXPECT_EQ(surface_colour_entry(2, given), 0);
  EXPECT_EQ(surface_colour_entry(4, given), 47);
  EXPECT_EQ(surface_colour_entry(-7, given), 0);
  EXPECT_EQ(surface_colour_entry(9, given), 47);
  EXPECT_EQ(surface_colour_entry(3, given), 24);
  // Automatic limits in decibels: 1 .. 1000 (a missing sample aside) is 0 .. 30 dB.
  const std::vector<double> data = {1, 10, 1e20, 100, 1000, 10};
  const double* data_rows[2] = {data.data(), data.data() + 3};
  const surface_range db = surface_plot_range(data_rows, 2, 3, true, 0, 0);
  EXPECT_NEAR(db.low, 0, 1e-12);
  EXPECT_NEAR(db.high, 30, 1e-12);
}

}  // namespace

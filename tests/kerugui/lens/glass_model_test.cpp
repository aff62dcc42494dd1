#include "glass_test_support.h"

#include "lens/glass_output.h"
#include "lens/glass_table.h"
#include "lens/model_glass.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double initial[6] = {0.724006757580147, -0.000478971605446, 1.48749006855839,
                               0.006924105143404, 0.079208499674583,  0.025283911063413};

int add_model_glass(const char* name, std::vector<double> wavelengths, std::vector<double> values) {
  glass_table_entry e;
  std::snprintf(e.name, sizeof e.name, "%-10s", name);
  e.dispersion_kind = dispersion_model;
  const int k = add_glass_entry(e);
  auto& entry = glass_table[static_cast<size_t>(k)];
  wavelengths.resize(25, 0.0);
  values.resize(25, 0.0);
  entry.dispersion_kind = dispersion_model;
  entry.model_wavelengths = wavelengths;
  entry.model_values = values;
  return k;
}

}  // namespace

using model_glass = glass_test;

TEST_F(model_glass, reference_values_from_the_reference_glasses_equal_the_stored_ones) {
  // Computing afresh (after another wavelength set) must give the values the
  // program starts with; they rest on the flint's Abbe number taken at w2.
  set_wavelengths({0.55, 0.45, 0.65});
  double values[6];
  model_glass_reference_values(values);
  set_wavelengths({0.58756, 0.48613, 0.65627});
  model_glass_reference_values(values);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(values[i], initial[i], 1e-12 * std::max(1.0, std::fabs(initial[i]))) << i;

  // With two wavelengths the last three-wavelength values stay.
  set_wavelengths({0.5, 0.6});
  double kept[6];
  model_glass_reference_values(kept);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kept[i], values[i]);
}

TEST_F(model_glass, index_and_abbe_number_become_three_indices) {
  create_glass_table();
  double reference[6];
  model_glass_reference_values(reference);
  struct row {
    double n, q, expected_d;
  };
  const row rows[] = {
      {1.5, 50.0, 0.01},
      // A dispersion factor of 0 lies on the G3-G5 line, 1 on the G3-G4 line.
      {1.6, 0.0, initial[3] + (1.6 - initial[2]) * initial[5]},
      {1.6, 1.0, initial[3] + (1.6 - initial[2]) * initial[4]},
  };
  for (const auto& r : rows) {
    const int k = add_model_glass("MODEL", {0.58756, 0.48613, 0.65627}, {r.n, r.q, 0.0});
    auto& entry = glass_table[static_cast<size_t>(k)];
    convert_model_glass_form(entry, reference);
    const double second = r.n + r.expected_d * (initial[0] + initial[1] * (r.n - 1.0) / r.expected_d);
    EXPECT_NEAR(entry.model_values[1], second, 1e-12);
    EXPECT_NEAR(entry.model_values[2], second - r.expected_d, 1e-12);
  }
  // N = 1.5, V = 50 in closed form.
  const auto& first = glass_table[1];
  EXPECT_NEAR(first.model_values[1], 1.5 + 0.01 * (0.724006757580147 - 0.000478971605446 * 50), 1e-14);
  EXPECT_NEAR(first.model_values[2], first.model_values[1] - 0.01, 1e-14);

  // Converted once: a second pass changes nothing.
  auto again = glass_table[1].model_values;
  convert_model_glass_form(glass_table[1], reference);
  EXPECT_EQ(glass_table[1].model_values, again);
}

TEST_F(model_glass, interpolation_reproduces_defining_points) {
  create_glass_table();
  set_wavelengths({0.58756, 0.48613, 0.65627});
  const int k = add_model_glass("THREE", {0.58756, 0.48613, 0.65627}, {1.6, 1.61, 1.595});
  EXPECT_EQ(model_table_indices(k), k);
  const auto& indices = glass_table[static_cast<size_t>(k)].indices;
  EXPECT_NEAR(indices[0], 1.6, 1e-12);
  EXPECT_NEAR(indices[1], 1.61, 1e-12);
  EXPECT_NEAR(indices[2], 1.595, 1e-12);

  // One defining point: the same index everywhere.
  set_wavelengths({0.4, 0.5, 0.7, 1.0});
  const int single = add_model_glass("ONE", {0.55}, {1.7});
  EXPECT_EQ(model_table_indices(single), single);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(glass_table[static_cast<size_t>(single)].indices[static_cast<size_t>(i)], 1.7, 1e-12);

  // A wavelength below the usable limit takes the defining values position by position.
  set_wavelengths({0.1, 0.5});
  const int raw = add_model_glass("RAW", {0.55, 0.6}, {1.7, 1.69});
  EXPECT_EQ(model_table_indices(raw), raw);
  EXPECT_EQ(glass_table[static_cast<size_t>(raw)].indices[0], 1.7);
  EXPECT_EQ(glass_table[static_cast<size_t>(raw)].indices[1], 1.69);
}

TEST_F(model_glass, close_lens_wavelengths_and_refusals) {
  create_glass_table();
  // Two wavelengths within 1e-10: the coordinate is centred on w1 with scale 1, and
  // the glass still interpolates its two points.
  set_wavelengths({0.55, 0.55 + 1e-11});
  const int k = add_model_glass("CLOSE", {0.5, 0.6}, {1.7, 1.69});
  EXPECT_EQ(model_table_indices(k), k);
  EXPECT_NEAR(glass_table[static_cast<size_t>(k)].indices[0], 1.695, 1e-3);

  // No defining wavelength above the pole: refused, indices untouched, message shown.
  set_wavelengths({0.5, 0.6});
  const int none = add_model_glass("NONE", {0.1}, {1.7});
  glass_table[static_cast<size_t>(none)].indices[0] = 42.0;
  EXPECT_EQ(model_table_indices(none), -(none + 1));
  EXPECT_EQ(glass_table[static_cast<size_t>(none)].indices[0], 42.0);
  EXPECT_TRUE(glass_output_has(-1417));
}

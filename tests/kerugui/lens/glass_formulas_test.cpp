#include "glass_test_support.h"

#include "lens/air_index.h"
#include "lens/dispersion_formulas.h"
#include "lens/glass_output.h"
#include "lens/glass_table.h"

#include <cmath>
#include <cstring>

namespace {

// N-BK7, manufacturer's Sellmeier data and dn/dT constants (data sheet: nd 1.51680,
// nF 1.52238, nC 1.51432).
glass_table_entry n_bk7() {
  glass_table_entry e;
  std::memcpy(e.name, "N-BK7     ", 11);
  e.dispersion_kind = dispersion_sellmeier;
  e.dispersion_count = 6;
  const double c[6] = {1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, 103.560653};
  std::copy(c, c + 6, e.dispersion);
  e.dndt_kind = dndt_schott;
  const double d[6] = {1.86e-6, 1.31e-8, -1.37e-11, 4.34e-7, 6.27e-10, 0.17};
  std::copy(d, d + 6, e.dndt);
  return e;
}

glass_table_entry formula_glass(int32_t kind, std::vector<double> c) {
  glass_table_entry e;
  std::memcpy(e.name, "TEST      ", 11);
  e.dispersion_kind = kind;
  std::copy(c.begin(), c.end(), e.dispersion);
  return e;
}

}  // namespace

using glass_formulas = glass_test;

TEST_F(glass_formulas, air_index_matches_textbook_air_and_its_reference_conditions) {
  // Edlen standard air at the sodium d line: n - 1 = 2.7716e-4 (15 C, 1 atm).
  EXPECT_NEAR(air_index_standard(0.58756) - 1.0, 2.7716e-4, 2e-8);
  EXPECT_DOUBLE_EQ(air_index_standard(0.0), 1.000064328);
  // The lens's air at 20 C and 1 atm is the catalogs' reference air.
  for (double w : {0.4, 0.58756, 1.0, 10.0})
    EXPECT_NEAR(air_index_at(w, 20.0, 1.0), air_index_reference(w), 1e-12) << w;
  // Refractivity scales nearly as density (ideal gas: P / T).
  const double ratio = (air_index_at(0.55, 40.0, 1.5) - 1.0) / (air_index_at(0.55, 20.0, 1.0) - 1.0);
  EXPECT_NEAR(ratio, 1.5 * 293.15 / 313.15, 2e-3);
}

TEST_F(glass_formulas, each_formula_kind_gives_its_closed_form) {
  struct row {
    int32_t kind;
    std::vector<double> c;
    double w;
    double expected;
  };
  const double w = 0.5;
  const row rows[] = {
      // n^2 = 2.25 + 0.01 w^2 + 0.01 w^-2
      {dispersion_laurent, {2.25, 0.01, 0.01, 0, 0, 0}, w, std::sqrt(2.25 + 0.0025 + 0.04)},
      // n = 1.5 + 0.01 / w + 0.001 w^-3.5
      {dispersion_conrady, {1.5, 0.01, 0.001}, w, 1.5 + 0.02 + 0.001 * std::pow(2.0, 3.5)},
      // n^2 = 2 + w^4 term + w^-12 term
      {dispersion_hikari, {2.0, 0, 0.1, 0, 0, 0, 0, 0, 1e-5}, w, std::sqrt(2.0 + 0.1 * 0.0625 + 1e-5 * 4096.0)},
      // n = 1.6 + 0.01 / (w^2 - 0.028)
      {dispersion_herzberger, {1.6, 0.01, 0, 0, 0, 0}, w, 1.6 + 0.01 / (0.25 - 0.028)},
  };
  for (const auto& r : rows) {
    double n = 0;
    ASSERT_EQ(dispersion_index(r.kind, r.c.data(), r.w, n), formula_result::value) << r.kind;
    EXPECT_NEAR(n, r.expected, 1e-14) << r.kind;
  }
  glass_table_entry bk7 = n_bk7();
  double nd = 0, nf = 0, nc = 0;
  dispersion_index(dispersion_sellmeier, bk7.dispersion, 0.58756, nd);
  dispersion_index(dispersion_sellmeier, bk7.dispersion, 0.48613, nf);
  dispersion_index(dispersion_sellmeier, bk7.dispersion, 0.65627, nc);
  EXPECT_NEAR(nd, 1.51680, 1e-5);
  EXPECT_NEAR(nf, 1.52238, 1e-5);
  EXPECT_NEAR(nc, 1.51432, 1e-5);
}

TEST_F(glass_formulas, every_power_series_term_matches_catalog_indices) {
  // BK7 in the manufacturer's older six-term power series (A0 .. A5); the catalog gives
  // nd 1.51680, nF 1.52238, nC 1.51432, ng 1.52668. The nine-term series holds the same
  // terms with a zero lambda^4 coefficient and zeros past lambda^-8.
  const double a[6] = {2.2718929, -1.0108077e-2, 1.0592509e-2, 2.0816965e-4, -7.6472538e-6, 4.9240991e-7};
  const double laurent[6] = {a[0], a[1], a[2], a[3], a[4], a[5]};
  const double hikari[9] = {a[0], a[1], 0.0, a[2], a[3], a[4], a[5], 0.0, 0.0};
  const struct {
    double w, catalog;
  } lines[] = {{0.58756, 1.51680}, {0.48613, 1.52238}, {0.65627, 1.51432}, {0.435835, 1.52668}};
  for (const auto& line : lines) {
    double n = 0;
    ASSERT_EQ(dispersion_index(dispersion_laurent, laurent, line.w, n), formula_result::value);
    EXPECT_NEAR(n, line.catalog, 2e-5) << line.w;
    double h = 0;
    ASSERT_EQ(dispersion_index(dispersion_hikari, hikari, line.w, h), formula_result::value);
    EXPECT_NEAR(h, n, 1e-14) << line.w;
  }
}

TEST_F(glass_formulas, invalid_squares_are_marked_and_conrady_never_is) {
  double n = 0;
  const double laurent[6] = {0.5, 0, 0, 0, 0, 0};
  EXPECT_EQ(dispersion_index(dispersion_laurent, laurent, 0.5, n), formula_result::invalid_square);
  const double conrady[3] = {0.2, 0, 0};
  EXPECT_EQ(dispersion_index(dispersion_conrady, conrady, 0.5, n), formula_result::value);
  EXPECT_DOUBLE_EQ(n, 0.2);
  EXPECT_EQ(dispersion_index(dispersion_unsupported, laurent, 0.5, n), formula_result::no_value);

  // An invalid wavelength poisons only itself, and no temperature correction is made.
  set_wavelengths({0.5, 2.0});
  lens_temperature = 30.0;
  glass_table_entry e = formula_glass(dispersion_laurent, {1.0, -0.1, 0.1, 0, 0, 0});
  double out[2] = {};
  EXPECT_EQ(glass_indices(e, 2, out), 1);
  EXPECT_DOUBLE_EQ(out[0], std::sqrt(1.0 - 0.025 + 0.4));
  EXPECT_EQ(out[1], 1e20);
}

TEST_F(glass_formulas, air_and_pressure_corrections) {
  set_wavelengths({0.48613, 0.58756, 0.65627});
  glass_table_entry air = formula_glass(dispersion_none, {});
  double out[3] = {};
  EXPECT_EQ(glass_indices(air, 3, out), 0);
  for (double n : out) EXPECT_EQ(n, 1.0);

  lens_temperature = 30.0;
  glass_indices(air, 3, out);
  for (int i = 0; i < 3; ++i) {
    const double w = wavelength_table[i].wavelength;
    EXPECT_DOUBLE_EQ(out[i], air_index_reference(w) / air_index_at(w, 30.0, 1.0));
    EXPECT_GT(out[i], 1.0);  // warmer air is thinner
  }

  lens_temperature = 20.0;
  air_pressure = 2.0;
  glass_table_entry bk7 = n_bk7();
  bk7.dndt_kind = dndt_none;
  double at_one[3] = {}, at_two[3] = {};
  air_pressure = 1.0;
  glass_indices(bk7, 3, at_one);
  air_pressure = 2.0;
  glass_indices(bk7, 3, at_two);
  for (int i = 0; i < 3; ++i) {
    const double w = wavelength_table[i].wavelength;
    EXPECT_DOUBLE_EQ(at_two[i], at_one[i] * air_index_reference(w) / air_index_at(w, 20.0, 2.0));
    EXPECT_LT(at_two[i], at_one[i]);
  }
}

TEST_F(glass_formulas, schott_dndt_follows_the_thermodynamics_of_glass_and_air) {
  // Relative index change for 1 K near 20 C: the absolute dn/dT of the glass from
  // its constants, plus n times the fall of the air's index (refractivity ~ 1/T).
  set_wavelengths({0.58756});
  glass_table_entry bk7 = n_bk7();
  double n20 = 0, n21 = 0;
  glass_indices(bk7, 1, &n20);
  lens_temperature = 21.0;
  glass_indices(bk7, 1, &n21);
  const double w2 = 0.58756 * 0.58756;
  const double absolute = (n20 * n20 - 1) / (2 * n20) * (1.86e-6 + 4.34e-7 / (w2 - 0.17 * 0.17));
  const double air = (air_index_reference(0.58756) - 1.0) / 293.15;
  EXPECT_NEAR(n21 - n20, absolute + n20 * air, 0.05 * (absolute + n20 * air));

  // Plain and Corning coefficients are per 1e-6 and per kelvin.
  const double plain[1] = {2.5};
  EXPECT_DOUBLE_EQ(dndt_change(dndt_plain, plain, 1.5, 0.5, 10.0, 1.0003), 2.5e-5);
  const double corning[4] = {1.0, 0.5, 0.25, 0.125};
  EXPECT_DOUBLE_EQ(dndt_change(dndt_corning, corning, 1.5, 1.0, 2.0, 1.0003), 2e-6 * 1.875);
  EXPECT_DOUBLE_EQ(dndt_change(dndt_corning, corning, 1.5, 0.0, 2.0, 1.0003), 2e-6);
}

TEST_F(glass_formulas, valid_range_warns_once_until_the_glass_is_used_inside_it) {
  glass_table_entry bk7 = n_bk7();
  bk7.wavelength_min = 0.4;
  bk7.wavelength_max = 0.7;
  set_wavelengths({0.35, 0.5});
  double out[2] = {};
  glass_indices(bk7, 2, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_NEAR(out[1], 1.5214, 1e-4);
  EXPECT_EQ(bk7.range_warned, 1);
  ASSERT_TRUE(glass_output_has(-1435));
  EXPECT_EQ(glass_output_log()[0].text, "N-BK7");

  reset_glass_output();
  glass_indices(bk7, 2, out);
  EXPECT_FALSE(glass_output_has(-1435));

  set_wavelengths({0.5});
  glass_indices(bk7, 1, out);
  EXPECT_EQ(bk7.range_warned, 0);

  bk7.range_warned = 1;
  glass_indices(bk7, 0, out);
  EXPECT_EQ(bk7.range_warned, 0);

  // A range without an upper end is no range.
  bk7.wavelength_max = 0.0;
  set_wavelengths({0.35});
  glass_indices(bk7, 1, out);
  EXPECT_GT(out[0], 1.5);
}

TEST_F(glass_formulas, unsupported_kind_leaves_the_array_as_it_was) {
  glass_table_entry e = formula_glass(dispersion_unsupported, {});
  double out[3] = {7.0, 8.0, 9.0};
  EXPECT_EQ(glass_indices(e, 3, out), 0);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(out[2], 9.0);
}

#include "glass_test_support.h"

#include "lens/glass_table.h"

#include <cmath>
#include <cstring>

namespace {

glass_table_entry catalog_record(const char* name, int32_t kind) {
  glass_table_entry e;
  std::snprintf(e.name, sizeof e.name, "%-10s", name);
  e.dispersion_kind = kind;
  for (int i = 0; i < 9; ++i) e.dispersion[i] = i == 0 ? 1.5 : 1e-3 * i;
  return e;
}

}  // namespace

using glass_table_suite = glass_test;

TEST_F(glass_table_suite, air_is_entry_zero_under_its_padded_name) {
  create_glass_table();
  EXPECT_EQ(glass_table_count, 1);
  EXPECT_EQ(glass_table_capacity, 20);
  EXPECT_EQ(find_glass_table_entry("AIR       "), 0);
  EXPECT_EQ(find_glass_table_entry("AIR"), -1);
  EXPECT_EQ(find_glass_table_entry(nullptr), -1);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(glass_table[0].indices[static_cast<size_t>(i)], 1.0);
}

TEST_F(glass_table_suite, growth_keeps_the_arrays_surfaces_borrow) {
  create_glass_table();
  std::vector<const double*> borrowed;
  for (int i = 1; i <= 20; ++i) {
    glass_table_entry e = catalog_record(("G" + std::to_string(i)).c_str(), dispersion_conrady);
    const int k = add_glass_entry(e);
    ASSERT_EQ(k, i);
    borrowed.push_back(glass_table[static_cast<size_t>(k)].indices.data());
  }
  EXPECT_EQ(glass_table_capacity, 40);
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(glass_table[static_cast<size_t>(i)].indices.data(), borrowed[static_cast<size_t>(i - 1)]);
    EXPECT_NEAR(glass_table[static_cast<size_t>(i)].indices[0], 1.5 + 1e-3 / 0.58756 + 2e-3 * std::pow(0.58756, -3.5),
                1e-12);
  }
  // A new lens blanks the names and keeps the records.
  create_glass_table();
  EXPECT_EQ(glass_table_count, 1);
  EXPECT_EQ(glass_table_capacity, 40);
  EXPECT_EQ(find_glass_table_entry("G1        "), -1);
}

TEST_F(glass_table_suite, coefficients_copied_by_kind) {
  create_glass_table();
  glass_table_entry herzberger = catalog_record("HZ", dispersion_herzberger);
  const int k = add_glass_entry(herzberger);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(glass_table[static_cast<size_t>(k)].dispersion[i], herzberger.dispersion[i]);
  EXPECT_EQ(glass_table[static_cast<size_t>(k)].dispersion[6], 0.0);

  // A reused record keeps nothing of its former glass.
  create_glass_table();
  glass_table_entry conrady = catalog_record("CO", dispersion_conrady);
  add_glass_entry(conrady);
  EXPECT_EQ(glass_table[1].dispersion[3], 0.0);

  // A catalog line of the model kind has no defining points and gives no values.
  glass_table_entry model = catalog_record("MO", dispersion_model);
  EXPECT_EQ(glass_table[static_cast<size_t>(add_glass_entry(model))].dispersion_kind, dispersion_unsupported);
}

TEST_F(glass_table_suite, transmission_interpolation) {
  create_glass_table();
  set_wavelengths({0.45, 0.3, 0.8, 0.65});
  glass_table_entry e = catalog_record("TR", dispersion_conrady);
  e.absorption_kind = 1;
  e.transmission_count = 4;
  const double t[4] = {0.4, 0.5, 0.6, 0.7}, v[4] = {0.9, 0.95, 0.97, 0.98};
  std::copy(t, t + 4, e.transmission_wavelengths);
  std::copy(v, v + 4, e.transmission_values);
  const int k = add_glass_entry(e);
  const auto& tr = glass_table[static_cast<size_t>(k)].transmissions;
  // Lagrange through (0.4, 0.9), (0.5, 0.95), (0.6, 0.97) at 0.45: 0.92875.
  EXPECT_DOUBLE_EQ(tr[0], 0.929);
  EXPECT_DOUBLE_EQ(tr[1], 0.9);
  EXPECT_DOUBLE_EQ(tr[2], 0.98);
  // 0.65 lies in the last interval: points 1, 2, 3 give 0.97625.
  EXPECT_DOUBLE_EQ(tr[3], 0.976);

  // Two points: linear; a falling table below zero is stored as 0.
  set_wavelengths({0.45, 0.55});
  glass_table_entry two = catalog_record("T2", dispersion_conrady);
  two.absorption_kind = 1;
  two.transmission_count = 2;
  two.transmission_wavelengths[0] = 0.4;
  two.transmission_wavelengths[1] = 0.5;
  two.transmission_values[0] = 0.1;
  two.transmission_values[1] = -0.3;
  const auto& lin = glass_table[static_cast<size_t>(add_glass_entry(two))].transmissions;
  EXPECT_DOUBLE_EQ(lin[0], 0.0);
  EXPECT_DOUBLE_EQ(lin[1], 0.0);

  // Kind 1 with no points: 0 everywhere.
  glass_table_entry empty = catalog_record("T0", dispersion_conrady);
  empty.absorption_kind = 1;
  const auto& zero = glass_table[static_cast<size_t>(add_glass_entry(empty))].transmissions;
  EXPECT_EQ(zero[0], 0.0);
}

TEST_F(glass_table_suite, update_follows_the_wavelengths) {
  create_glass_table();
  glass_table_entry e = catalog_record("UP", dispersion_conrady);
  const int k = add_glass_entry(e);
  set_wavelengths({1.0});
  update_glass_table();
  EXPECT_NEAR(glass_table[static_cast<size_t>(k)].indices[0], 1.5 + 1e-3 + 2e-3, 1e-14);
  EXPECT_EQ(glass_table[0].indices[0], 1.0);
}

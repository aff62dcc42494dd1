#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/status_codes.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "../recording_sink.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_fixture.h"
#include "base/program_folders.h"

using SurfaceArray = LensDatabaseTest;

namespace {

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// Zernike radial polynomial R(2n, 0) at rho, written out from the textbook forms.
double zernike_radial(int n, double rho) {
  const double r2 = rho * rho;
  switch (n) {
    case 0: return 1;
    case 1: return 2 * r2 - 1;
    case 2: return 6 * r2 * r2 - 6 * r2 + 1;
    case 3: return 20 * r2 * r2 * r2 - 30 * r2 * r2 + 12 * r2 - 1;
    default: return NAN;
  }
}

double polynomial_in_r2(const double* c, int count, double r) {
  double sum = 0, power = 1;
  for (int k = 0; k < count; ++k, power *= r * r) sum += c[k] * power;
  return sum;
}

std::string ini_path_result;

}  // namespace

TEST_F(SurfaceArray, ZernikeTableMatchesTheRadialPolynomials) {
  for (int n = 0; n <= 3; ++n) {
    double c[4] = {};
    for (int k = 0; k <= n; ++k) c[k] = zernike_radial_coefficient(n, k);
    for (double rho : {0.0, 0.3, 0.7, 1.0}) EXPECT_NEAR(polynomial_in_r2(c, 4, rho), zernike_radial(n, rho), 1e-12);
  }
  // Every polynomial of the table is 1 at the rim.
  for (int n = 0; n <= 20; ++n) {
    double sum = 0;
    for (int k = 0; k <= n; ++k) sum += zernike_radial_coefficient(n, k);
    EXPECT_DOUBLE_EQ(sum, 1) << n;
  }
  EXPECT_EQ(zernike_radial_coefficient(21, 0), 0);
  EXPECT_EQ(zernike_radial_coefficient(3, 4), 0);
}

TEST_F(SurfaceArray, ZernikeSagBecomesAPolynomialInRadiusSquared) {
  double nominal[3] = {0.5, 0, 2}, working[3] = {};
  asphere_record asph{3, 3, 0, asphere_zernike_symmetric, 1, working, nominal};
  surface_record& r = surface_array[1];
  r.AP = 4;
  copy_asphere_coefficients(asph, r);
  EXPECT_EQ(asph.changed, 0);
  for (double radius : {0.0, 1.0, 2.5, 4.0}) {
    const double expected = 0.5 * zernike_radial(0, radius / 4) + 2 * zernike_radial(2, radius / 4);
    EXPECT_NEAR(polynomial_in_r2(working, 3, radius), expected, 1e-12) << radius;
  }
}

TEST_F(SurfaceArray, ZernikeFormUnderAZeroApertureGetsAUnitAperture) {
  double nominal[2] = {0, 1}, working[2] = {};
  asphere_record asph{2, 2, 0, asphere_zernike_symmetric, 1, working, nominal};
  surface_record& r = surface_array[1];
  recorded_output.clear();
  copy_asphere_coefficients(asph, r);
  EXPECT_EQ(r.AP, 1);
  EXPECT_EQ(r.aperture_kind, 1);
  EXPECT_EQ(count_of(recorded_output, "<box -412>"), 1);
  copy_asphere_coefficients(asph, r);
  EXPECT_EQ(count_of(recorded_output, "<box -412>"), 1);
}

TEST_F(SurfaceArray, ZernikeSagUsesAtMostTwentyOneTerms) {
  double nominal[22], working_a[21] = {}, working_b[21] = {};
  for (int k = 0; k < 22; ++k) nominal[k] = 0.1 * (k + 1);
  surface_array[1].AP = 1;
  asphere_record many{21, 22, 0, asphere_zernike_symmetric, 1, working_a, nominal};
  copy_asphere_coefficients(many, surface_array[1]);
  asphere_record fewer{21, 21, 0, asphere_zernike_symmetric, 1, working_b, nominal};
  copy_asphere_coefficients(fewer, surface_array[1]);
  for (int k = 0; k < 21; ++k) EXPECT_EQ(working_a[k], working_b[k]) << k;
}

TEST_F(SurfaceArray, PlainKindsCopyAndRaiseTheCoefficientDimension) {
  double nominal[80], working[80] = {};
  for (int k = 0; k < 80; ++k) nominal[k] = k;
  asphere_record general{80, 80, 0, asphere_symmetric_general, 1, working, nominal};
  copy_asphere_coefficients(general, surface_array[1]);
  EXPECT_EQ(working[79], 79);
  EXPECT_EQ(ccl_app_variables[item_asphere_coefficient].dim2, 80);
  asphere_record special{80, 5, asphere_standard, asphere_special, 1, working, nominal};
  working[3] = -1;
  copy_asphere_coefficients(special, surface_array[1]);
  EXPECT_EQ(working[3], 3);
}

TEST_F(SurfaceArray, ZernikePhaseIsScaledByTheDesignWavelength) {
  double nominal[2] = {0, 1}, working[2] = {};
  diffractive_record doe{};
  doe.working_count = doe.nominal_count = 2;
  doe.doe_kind = 4;
  doe.use_design_wavelength = 1;
  doe.DWV = 0.5;
  doe.working = working;
  doe.nominal = nominal;
  doe.changed = 1;
  surface_array[1].diffractive_record = &doe;
  surface_array[1].AP = 2;
  lens_unit_mm = 10;
  copy_doe_coefficients(surface_array[1]);
  const double f = 0.5e-3 / 10;  // half a micrometre in centimetres
  EXPECT_NEAR(working[0], -f, 1e-18);
  EXPECT_NEAR(working[1], 2 * f / 4, 1e-18);
  EXPECT_EQ(doe.changed, 0);
}

TEST_F(SurfaceArray, PlainLensNeedsAReferenceSurfaceBeyondTheFirst) {
  reference_surface = 1;
  EXPECT_EQ(lens_is_plain(), 0);
  reference_surface = 3;
  EXPECT_EQ(lens_is_plain(), 1);
  extra_record user{};
  surface_array[1].extra_record = &user;
  EXPECT_EQ(lens_is_plain(), 1);
  user.non_plain = 1;
  EXPECT_EQ(lens_is_plain(), 0);
  surface_array[1].extra_record = nullptr;
  surface_array[3].ROD = 1;  // at the reference surface: not looked at
  EXPECT_EQ(lens_is_plain(), 1);
  surface_array[2].ROD = 1;
  EXPECT_EQ(lens_is_plain(), 0);
  surface_array[2].ROD = 0;
  surface_array[0].group_kind = 1;
  EXPECT_EQ(lens_is_plain(), 0);
}

TEST_F(SurfaceArray, DummySurfacesHaveNoOpticalEffect) {
  double glass[3] = {1.5, 1.5, 1.5};
  EXPECT_EQ(surface_is_dummy(surface_array[1], 1), 1);  // air after air
  surface_array[1].index_after = glass;
  EXPECT_EQ(surface_is_dummy(surface_array[1], 1), 0);  // enters glass
  EXPECT_EQ(surface_is_dummy(surface_array[2], 2), 0);  // leaves glass
  surface_array[2].index_after = glass;
  EXPECT_EQ(surface_is_dummy(surface_array[2], 2), 1);  // glass to the same glass
  surface_array[2].TIR = 1;
  EXPECT_EQ(surface_is_dummy(surface_array[3], 3), 0);  // medium before is that of surface 1
  surface_array[1].index_after = nullptr;
  EXPECT_EQ(surface_is_dummy(surface_array[3], 3), 1);
  surface_array[3].medium_kind = medium_reflect;
  EXPECT_EQ(surface_is_dummy(surface_array[3], 3), 0);
  surface_array[3].medium_kind = medium_air;
  surface_array[3].DOR = 1;
  EXPECT_EQ(surface_is_dummy(surface_array[3], 3), 1);  // an order without a grating
  surface_array[3].GSP = 0.001;
  EXPECT_EQ(surface_is_dummy(surface_array[3], 3), 0);
  surface_array[4].group_kind = 1;
  surface_array[4].group_role = 2;
  EXPECT_EQ(surface_is_dummy(surface_array[4], 4), 0);  // a member of a non-sequential group
}

TEST_F(SurfaceArray, WorkMatrixResizeKeepsAConsistentState) {
  work_matrices[0][5][7] = 42;
  double** before = work_matrices[0];
  EXPECT_EQ(resize_work_matrix(0, 100), 0);  // same size: untouched
  EXPECT_EQ(work_matrices[0], before);
  EXPECT_EQ(work_matrices[0][5][7], 42);
  recorded_output.clear();
  EXPECT_EQ(resize_work_matrix(0, 1 << 20), status_prepared);  // cannot be had
  EXPECT_EQ(work_matrices[0], before);                         // the old one stays usable
  EXPECT_EQ(work_matrices[0][5][7], 42);
  EXPECT_EQ(ccl_app_variables[item_work_matrix_0].dim1, 100);
  EXPECT_NE(recorded_output.find("<formatted -489>"), std::string::npos);
  EXPECT_EQ(resize_work_matrix(3, 10), status_prepared);
  EXPECT_EQ(resize_work_matrix(-1, 10), status_prepared);
  ASSERT_EQ(resize_work_matrix(2, 7), 0);
  EXPECT_EQ(ccl_app_variables[item_work_matrix_2].dim1, 7);
  EXPECT_EQ(ccl_app_variables[item_work_matrix_2].dim2, 7);
  EXPECT_EQ(lens_item_address(item_work_matrix_2, 6, 6), &work_matrices[2][6][6]);
  EXPECT_EQ(lens_item_address(item_work_matrix_2, 7, 0), nullptr);
}

TEST_F(SurfaceArray, FailedWorkMatrixAllocationHalvesItsSizeAndSavesIt) {
  ini_path_result = ini_path("halved.ini");
  ini_file_path = ini_path_result;
  set_pref_int_plain(pref_matrix_sizes, 40000, 1);
  EXPECT_EQ(alloc_work_matrices(), status_prepared);
  EXPECT_EQ(pref_int(pref_matrix_sizes, 1), 20000);
  EXPECT_EQ(work_matrices[1], nullptr);
  EXPECT_EQ(ccl_app_variables[item_work_matrix_1].dim1, 0);  // no dimensions without a matrix
  EXPECT_EQ(lens_item_address(item_work_matrix_1, 0, 0), nullptr);
  EXPECT_EQ(work_matrix_sizes[0], 100);
  std::ifstream in(ini_path_result);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Matrix_Sizes=100 20000 100"), std::string::npos);
}

TEST_F(SurfaceArray, SurfaceFlagsFollowTheirRecordedSize) {
  ASSERT_EQ(resize_surface_flags(3), 0);
  EXPECT_EQ(ccl_app_variables[item_surface_flags].dim1, 3);
  std::memcpy(surface_flags, "xyz", 4);
  char* cleared = clear_surface_flags();
  EXPECT_EQ(cleared[0], '\0');
  EXPECT_EQ(std::string(cleared + 1, 2), "  ");
  EXPECT_EQ(resize_surface_flags(-1), status_no_room);
  EXPECT_EQ(resize_surface_flags(40000), status_no_room);
  EXPECT_EQ(surface_flags_size, 3);
  EXPECT_EQ(ccl_app_variables[item_surface_flags].dim1, 3);
}

TEST_F(SurfaceArray, ClearingSpecialDataForgetsWithoutFreeing) {
  double values[3] = {};
  asphere_record asph{};
  surface_array[2].asphere_record = &asph;
  surface_array[2].index_after = values;
  surface_array[2].extra_pointer = values;
  surface_array[2].CV = 0.5;
  clear_surface_special(2);
  EXPECT_EQ(surface_array[2].asphere_record, nullptr);
  EXPECT_EQ(surface_array[2].index_after, nullptr);
  EXPECT_EQ(surface_array[2].extra_pointer, nullptr);
  EXPECT_EQ(surface_array[2].CV, 0.5);
  clear_surface_special(-1);
  clear_surface_special(surface_capacity);
}

// Arrays, linear algebra, splines, the FFT and sorting, reached from typed lines with the
// work arrays passed by reference.
#include <cmath>
#include <complex>
#include <numbers>

#include "base/status_codes.h"
#include "general_builtins_fixture.h"

namespace {

TEST_F(general_builtins, WholeArraysAndTheirExtremes) {
  ASSERT_EQ(run("array_fill &work_doubles, 2.5"), 0);
  EXPECT_EQ(doubles("work_doubles")[0], 2.5);
  EXPECT_EQ(doubles("work_doubles")[999], 2.5);
  ASSERT_EQ(run("array_scale &work_doubles, -2"), 0);
  EXPECT_EQ(doubles("work_doubles")[999], -5.0);

  double* a = doubles("work_doubles");
  const double values[] = {3, 7, 7, 1};
  for (int k = 0; k < 4; ++k) a[k] = values[k];
  ASSERT_EQ(run("array_max &work_doubles, &result_double, &result_int"), 0);
  EXPECT_EQ(result_double(), 7.0);
  EXPECT_EQ(result_int(), 1);  // the first of the equal largest
  ASSERT_EQ(run("array_min &work_doubles, &result_double, &result_int"), 0);
  EXPECT_EQ(result_double(), -5.0);
  EXPECT_EQ(result_int(), 4);

  // A matrix [3][3]: the largest element by row and column.
  double* m = doubles("matrix_a");
  for (int k = 0; k < 9; ++k) m[k] = k == 5 ? 10.0 : k;
  ASSERT_EQ(run("matrix_max &matrix_a, &result_double, &result_int, &result_int_2"), 0);
  EXPECT_EQ(result_double(), 10.0);
  EXPECT_EQ(result_int(), 1);
  EXPECT_EQ(ints("result_int_2")[0], 2);
  EXPECT_EQ(run("matrix_fill &work_doubles, 9"), status_not_reference);  // a vector is no matrix

  ASSERT_EQ(run("array_copy &vector_u, &work_doubles"), 0);
  EXPECT_EQ(run("array_copy &work_doubles, &vector_u"), -99);
  EXPECT_EQ(run("array_copy &vector_u, &matrix_a"), status_not_reference);  // a matrix is no vector
}

TEST_F(general_builtins, LinearSystemsSquareOverdeterminedAndSingular) {
  // 2x + y = 5, x + 3y = 10: x = 1, y = 3.
  double* a = doubles("matrix_a");
  const double square[9] = {2, 1, 0, 1, 3, 0, 0, 0, 1};
  std::memcpy(a, square, sizeof square);
  double* v = doubles("vector_v");
  v[0] = 5, v[1] = 10, v[2] = 4;
  ASSERT_EQ(run("solve_linear &matrix_a, &vector_u, &vector_v"), 0);
  const double* u = doubles("vector_u");
  EXPECT_NEAR(u[0], 1.0, 1e-14);
  EXPECT_NEAR(u[1], 3.0, 1e-14);
  EXPECT_NEAR(u[2], 4.0, 1e-14);

  // Three points on a line, x = 0, 1, 2 with y = 1, 2, 4: the least-squares line comes
  // from the normal equations A^T A p = A^T y, solved here by Cramer's rule.
  double* m = doubles("matrix_3x2");
  const double rows[6] = {0, 1, 1, 1, 2, 1};
  std::memcpy(m, rows, sizeof rows);
  v[0] = 1, v[1] = 2, v[2] = 4;
  ASSERT_EQ(run("solve_linear &matrix_3x2, &vector_2, &vector_v"), 0);
  const double sxx = 5, sx = 3, n = 3, sxy = 10, sy = 7;
  const double det = sxx * n - sx * sx;
  EXPECT_NEAR(doubles("vector_2")[0], (sxy * n - sx * sy) / det, 1e-12);
  EXPECT_NEAR(doubles("vector_2")[1], (sxx * sy - sx * sxy) / det, 1e-12);

  // A singular system x + y = 2 (twice): the SVD gives the shortest solution, x = y = 1.
  const double singular[9] = {1, 1, 0, 1, 1, 0, 0, 0, 0};
  std::memcpy(a, singular, sizeof singular);
  v[0] = 2, v[1] = 2, v[2] = 0;
  ASSERT_EQ(run("solve_linear &matrix_a, &vector_u, &vector_v"), 0);
  EXPECT_NEAR(u[0], 1.0, 1e-12);
  EXPECT_NEAR(u[1], 1.0, 1e-12);
  EXPECT_NEAR(u[2], 0.0, 1e-12);

  EXPECT_EQ(run("solve_linear &matrix_3x2, &vector_u, &vector_v"), -99);
  ASSERT_EQ(run("matrix_times_vector &matrix_3x2, &vector_2, &vector_v"), 0);
  EXPECT_NEAR(v[2], 2 * doubles("vector_2")[0] + doubles("vector_2")[1], 1e-14);
}

TEST_F(general_builtins, MatrixProductsCheckShapesBeforeWriting) {
  double* a = doubles("matrix_a");
  double* b = doubles("matrix_b");
  for (int k = 0; k < 9; ++k) a[k] = k + 1, b[k] = k == 0 || k == 4 || k == 8 ? 2.0 : 0.0;
  ASSERT_EQ(run("matrix_multiply &matrix_a, &matrix_b, &matrix_c"), 0);
  EXPECT_EQ(doubles("matrix_c")[5], 12.0);
  // The product into one of its own factors still multiplies the old values.
  ASSERT_EQ(run("matrix_multiply &matrix_a, &matrix_b, &matrix_a"), 0);
  EXPECT_EQ(a[8], 18.0);
  ASSERT_EQ(run("transpose_times_matrix &matrix_b, &matrix_c"), 0);
  EXPECT_EQ(doubles("matrix_c")[0], 4.0);

  double* c = doubles("matrix_c");
  c[0] = -1.0;
  EXPECT_EQ(run("matrix_multiply &matrix_a, &matrix_3x2, &matrix_c"), -99);
  EXPECT_EQ(run("matrix_multiply &matrix_a, &vector_u, &matrix_c"), status_not_reference);
  EXPECT_EQ(c[0], -1.0);
}

TEST_F(general_builtins, SplineThroughACubicReproducesIt) {
  double* x = doubles("table_x");
  double* y = doubles("table_y");
  for (int k = 0; k < 5; ++k) x[k] = k, y[k] = k * k * k - 2.0 * k;
  ASSERT_EQ(run("spline_setup &table_x, &table_y, 5"), 0);
  ASSERT_EQ(run("spline_derivative 2.5, &result_double, &result_double_2"), 0);
  EXPECT_NEAR(result_double(), 2.5 * 2.5 * 2.5 - 5.0, 1e-12);
  EXPECT_NEAR(doubles("result_double_2")[0], 3 * 2.5 * 2.5 - 2.0, 1e-12);
  EXPECT_EQ(run("spline_setup &table_x, &table_y, 1001"), -99);
  x[1] = 0.0;
  EXPECT_EQ(run("spline_setup &table_x, &table_y, 5"), -192);
  EXPECT_EQ(run("spline_derivative 2.5, &result_double, &result_double_2"), -193);
}

TEST_F(general_builtins, FftMatchesTheDirectSumAndItsInverseRestoresTheInput) {
  const int r = 4, c = 8;
  double* in = doubles("fft_input");
  for (int k = 0; k < 2 * r * c; ++k) in[k] = std::sin(0.37 * k * k + 1.0);
  ASSERT_EQ(run("fft2 &fft_input, &fft_output, 4, 8"), 0);
  const double* out = doubles("fft_output");
  // X(p, q) = sum x(s, t) exp(+2 pi i (p s / r + q t / c)), unscaled.
  for (int p = 0; p < r; ++p) {
    for (int q = 0; q < c; ++q) {
      std::complex<double> sum;
      for (int s = 0; s < r; ++s) {
        for (int t = 0; t < c; ++t) {
          const double phase = 2 * std::numbers::pi * (double(p * s) / r + double(q * t) / c);
          sum += std::complex<double>(in[2 * (s * c + t)], in[2 * (s * c + t) + 1]) * std::polar(1.0, phase);
        }
      }
      EXPECT_NEAR(out[2 * (p * c + q)], sum.real(), 1e-12);
      EXPECT_NEAR(out[2 * (p * c + q) + 1], sum.imag(), 1e-12);
    }
  }
  ASSERT_EQ(run("fft2_inverse &fft_output, &fft_output, 4, 8"), 0);
  for (int k = 0; k < 2 * r * c; ++k) EXPECT_NEAR(out[k], in[k], 1e-12) << k;

  const struct {
    const char* line;
    int status;
  } refusals[] = {{"fft2 &fft_input, &fft_output, 1, 1", -70},
                  {"fft2 &fft_input, &fft_output, 3, 4", -250},
                  {"fft2 &fft_input, &fft_output, 128, 128", -70},
                  {"fft2 &fft_input, &work_doubles, 32, 32", -70},
                  {"fft2 &fft_input, &fft_output, 0, 4", -250}};
  for (const auto& bad : refusals) EXPECT_EQ(run(bad.line), bad.status) << bad.line;
}

TEST_F(general_builtins, SortingGivesTheOrderOfTheKeys) {
  double* keys = doubles("work_doubles");
  keys[0] = 5, keys[1] = 1, keys[2] = 4;
  ASSERT_EQ(run("sort_index &work_ints, &work_doubles, 3"), 0);
  const std::int32_t* order = ints("work_ints");
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 0);

  // Rows of a character array compare as texts; the whole array without a count.
  for (int k = 0; k < 20; ++k) std::snprintf(text("work_text_rows") + 81 * k, 81, "row %02d", (k * 7) % 20);
  ASSERT_EQ(run("sort_index &work_ints, &work_text_rows"), 0);
  for (int k = 0; k < 20; ++k) EXPECT_EQ((order[k] * 7) % 20, k);

  const struct {
    const char* line;
    int status;
  } refusals[] = {{"sort_index &work_ints, &work_doubles, 1", -184},
                  {"sort_index &work_ints, &work_doubles, 1001", -184},
                  {"sort_index &work_ints, &matrix_a", -184},
                  {"sort_index &work_ints, &sort_keys, 2000", -184}};
  for (const auto& bad : refusals) EXPECT_EQ(run(bad.line), bad.status) << bad.line;
}

}  // namespace

namespace {

TEST_F(general_builtins, ApplicationArraysByNameReachTheBuiltins) {
  const double* a57 = static_cast<const double*>(ccl_app_variables[57].address);
  const double* a58 = static_cast<const double*>(ccl_app_variables[58].address);
  ASSERT_EQ(run("array_fill &general_array_57, 0"), 0);
  ASSERT_EQ(run("general_array_57[0] = 1"), 0);
  // A single 1 at the origin transforms to all ones; 32 x 32 complex numbers fill 2048 doubles.
  ASSERT_EQ(run("fft2 &general_array_57, &general_array_58, 32, 32"), 0);
  for (int k = 0; k < 2048; k += 2) {
    ASSERT_EQ(a58[k], 1.0) << k;
    ASSERT_EQ(a58[k + 1], 0.0) << k;
  }
  ASSERT_EQ(run("array_max &general_array_58, &result_double, &result_int"), 0);
  EXPECT_EQ(result_double(), 1.0);
  EXPECT_EQ(result_int(), 0);
  EXPECT_EQ(a57[0], 1.0);
  ASSERT_EQ(run("array_scale &general_array_58, -1"), 0);
  ASSERT_EQ(run("general_array_58[3] = -2"), 0);
  ASSERT_EQ(run("sort_index &work_ints, &general_array_58, 5"), 0);
  EXPECT_EQ(ints("work_ints")[0], 3);
  EXPECT_EQ(run("fft2 &general_array_57, &general_array_58, 64, 64"), -70);  // 8192 doubles > 4000
}

}  // namespace

#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

struct ComplexCase {
  const char* name;
  cplx result;
  cplx expected;
};

TEST(Complex, Arithmetic) {
  const ComplexCase cases[] = {
      {"sqrt(-4 + 0i)", cplx_sqrt({-4, 0.0}), {0, 2}},
      {"sqrt(-4 - 0i) takes the upper root", cplx_sqrt({-4, -0.0}), {0, 2}},
      {"sqrt(3 + 4i)", cplx_sqrt({3, 4}), {2, 1}},
      {"sqrt(-3 - 4i)", cplx_sqrt({-3, -4}), {1, -2}},
      {"sqrt(0)", cplx_sqrt({0, 0}), {0, 0}},
      {"(1 + 0i) / 2i", cplx_div({1, 0}, {0, 2}), {0, -0.5}},
      {"(1 + 2i) / (3 + 4i)", cplx_div({1, 2}, {3, 4}), {0.44, 0.08}},
      {"(1 + 2i)(3 + 4i)", cplx_mul({1, 2}, {3, 4}), {-5, 10}},
      {"add", cplx_add({1, 2}, {3, 4}), {4, 6}},
      {"sub", cplx_sub({1, 2}, {3, 4}), {-2, -2}},
      {"conj", cplx_conj(cplx_make(1, 2)), {1, -2}},
      {"scale", cplx_scale(2, {1, -3}), {2, -6}},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.result.re, c.expected.re, 1e-15) << c.name;
    EXPECT_NEAR(c.result.im, c.expected.im, 1e-15) << c.name;
  }
  EXPECT_EQ(cplx_abs({3, 4}), 5);
  EXPECT_EQ(cplx_abs({0, -7}), 7);
  EXPECT_DOUBLE_EQ(cplx_abs({3e200, 4e200}), 5e200) << "no overflow in the squares";
}

// Quotients whose parts are representable come out within a few ulp, even where the
// operands lie at the edges of the range.
TEST(Complex, DivisionStaysAccurateAtTheRangeEdges) {
  const double big = std::ldexp(1.0, 1023);
  const double tiny = std::ldexp(1.0, -1074);
  const ComplexCase cases[] = {
      {"(2^1023 + 2^1023 i) / (1 + i)", cplx_div({big, big}, {1, 1}), {big, 0}},
      {"2^-1074 (1 + i) / (2^-1073 + 2^-1074 i)", cplx_div({tiny, tiny}, {2 * tiny, tiny}), {0.6, 0.2}},
      {"(1 + i) / (2^1023 + 2^1023 i)", cplx_div({1, 1}, {big, big}), {1 / big, 0}},
      {"(2^1023 + 0i) / (0.5 + 0.5i)", cplx_div({big, 0}, {0.5, 0.5}), {big, -big}},
      {"(1 + 2i) / (3 + 4i)", cplx_div({1, 2}, {3, 4}), {0.44, 0.08}},
      {"(4 + 3i) / (1e-300 + 2e-300 i)", cplx_div({4, 3}, {1e-300, 2e-300}), {2e300, -1e300}},
  };
  const double ulp = std::numeric_limits<double>::epsilon();
  for (const auto& c : cases) {
    const double size = std::fmax(std::fabs(c.expected.re), std::fabs(c.expected.im));
    EXPECT_NEAR(c.result.re, c.expected.re, 4 * ulp * size) << c.name;
    EXPECT_NEAR(c.result.im, c.expected.im, 4 * ulp * size) << c.name;
  }
}

TEST(Complex, DivisionByZeroGivesNaNWithoutTrapping) {
  const cplx q = cplx_div({1, 1}, {0, 0});
  EXPECT_TRUE(std::isnan(q.re));
  EXPECT_TRUE(std::isnan(q.im));
}

TEST(Complex, MatrixProduct) {
  cplx** A = alloc_matrix<cplx>(1, 2);
  cplx** B = alloc_matrix<cplx>(2, 1);
  cplx** C = alloc_matrix<cplx>(1, 1);
  A[0][0] = {1, 1};
  A[0][1] = {0, 1};
  B[0][0] = {2, 0};
  B[1][0] = {0, 1};
  cplx_mat_mul(A, B, C, 1, 2, 1);
  EXPECT_EQ(C[0][0].re, 1);  // (2 + 2i) + (-1)
  EXPECT_EQ(C[0][0].im, 2);
  free_matrix(A);
  free_matrix(B);
  free_matrix(C);
}

// The transform written out as a double sum, with the kernel sign of the forward direction.
std::vector<cplx> direct_dft(const std::vector<cplx>& x, int rows, int cols) {
  std::vector<cplx> out(x.size());
  for (int k = 0; k < rows; ++k)
    for (int l = 0; l < cols; ++l) {
      long double re = 0, im = 0;
      for (int j = 0; j < rows; ++j)
        for (int m = 0; m < cols; ++m) {
          const long double phase =
              2.0L * std::numbers::pi_v<long double> *
              ((static_cast<long double>((j * k) % rows) / rows) + (static_cast<long double>((m * l) % cols) / cols));
          const cplx v = x[j * cols + m];
          re += v.re * std::cos(phase) - v.im * std::sin(phase);
          im += v.re * std::sin(phase) + v.im * std::cos(phase);
        }
      out[k * cols + l] = {static_cast<double>(re), static_cast<double>(im)};
    }
  return out;
}

struct GridSize {
  int rows;
  int cols;
};

void PrintTo(const GridSize& g, std::ostream* os) { *os << g.rows << "x" << g.cols; }

class Fft : public ::testing::TestWithParam<GridSize> {};

TEST_P(Fft, UnitImpulseGivesOnesAndInverseRestoresIt) {
  const auto [rows, cols] = GetParam();
  std::vector<cplx> grid(rows * cols, cplx{0, 0});
  grid[0] = {1, 0};
  std::vector<cplx> spectrum(grid.size());
  ASSERT_EQ(fft_2d(grid.data(), spectrum.data(), rows, cols, 0), 0);
  for (const cplx& v : spectrum) {
    EXPECT_EQ(v.re, 1.0);
    EXPECT_EQ(v.im, 0.0);
  }
  ASSERT_EQ(fft_2d(spectrum.data(), spectrum.data(), rows, cols, 1), 0);
  for (std::size_t k = 0; k < grid.size(); ++k) {
    EXPECT_NEAR(spectrum[k].re, grid[k].re, 1e-15);
    EXPECT_NEAR(spectrum[k].im, grid[k].im, 1e-15);
  }
}

TEST_P(Fft, RandomGridAgreesWithTheDirectSum) {
  const auto [rows, cols] = GetParam();
  rand_next(777);
  std::vector<cplx> grid(rows * cols);
  for (cplx& v : grid) v = {rand_uniform(0) - 0.5, rand_uniform(0) - 0.5};
  const std::vector<cplx> expected = direct_dft(grid, rows, cols);
  std::vector<cplx> spectrum(grid.size());
  ASSERT_EQ(fft_2d(grid.data(), spectrum.data(), rows, cols, 0), 0);
  double largest = 0;
  for (const cplx& v : expected) largest = std::max(largest, cplx_abs(v));
  for (std::size_t k = 0; k < grid.size(); ++k)
    EXPECT_LE(cplx_abs(cplx_sub(spectrum[k], expected[k])), 1e-12 * largest) << k;

  // The inverse uses the opposite kernel and divides by rows x cols.
  ASSERT_EQ(fft_2d(spectrum.data(), spectrum.data(), rows, cols, 1), 0);
  for (std::size_t k = 0; k < grid.size(); ++k) EXPECT_LE(cplx_abs(cplx_sub(spectrum[k], grid[k])), 1e-14) << k;
}

INSTANTIATE_TEST_SUITE_P(Numerics, Fft,
                         ::testing::Values(GridSize{1, 1}, GridSize{1, 16}, GridSize{16, 1}, GridSize{8, 8},
                                           GridSize{4, 32}, GridSize{64, 16}));

TEST(FftRow, SingleRowIsTransformedAlongItOnly) {
  // exp(+2 pi i m / 4) along the row: the +1 kernel sends it to bin 3 (k = -1), scaled by 4.
  std::vector<cplx> row = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  ASSERT_EQ(fft_2d(row.data(), row.data(), 1, 4, 0), 0);
  const double expected[4] = {0, 0, 0, 4};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(row[k].re, expected[k], 1e-15) << k;
    EXPECT_NEAR(row[k].im, 0.0, 1e-15) << k;
  }
}

TEST(FftSizes, NonPowerOfTwoIsRefusedAndNothingTouched) {
  const GridSize bad[] = {{3, 4}, {4, 6}, {0, 4}, {4, -8}};
  for (const auto& [rows, cols] : bad) {
    std::vector<cplx> src(24, cplx{1, 2});
    std::vector<cplx> dst(24, cplx{9, 9});
    EXPECT_EQ(fft_2d(src.data(), dst.data(), rows, cols, 0), fft_bad_size) << rows << "x" << cols;
    EXPECT_EQ(dst[0].re, 9) << "not even copied";
  }
}

}  // namespace

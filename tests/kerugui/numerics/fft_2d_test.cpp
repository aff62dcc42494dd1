// Both builds of the FFT (for any x86-64 and for AVX2) against the transform summed
// directly in long double, against transforms known in closed form at the large sizes
// where a direct sum would be slow, and against each other.
#include "numerics/fft_lanes.h"
#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using fft_build = void (*)(const cplx*, cplx*, int, int, bool);

struct Build {
  const char* name;
  fft_build run;
  bool (*available)();
};

bool always() { return true; }

const Build builds[] = {{"baseline", fft_2d_baseline, always}, {"avx2", fft_2d_avx2, fft_avx2_available}};

void PrintTo(const Build& b, std::ostream* os) { *os << b.name; }

std::vector<cplx> noise_grid(int rows, int cols, int seed) {
  rand_next(seed);
  std::vector<cplx> grid(static_cast<std::size_t>(rows) * cols);
  for (cplx& v : grid) v = {rand_uniform(0) - 0.5, rand_uniform(0) - 0.5};
  return grid;
}

// The transform as sums along the rows and then along the columns, in long double, with
// the kernel exp(sign 2 pi i jk/N) and the given final factor.
std::vector<cplx> summed_transform(const std::vector<cplx>& x, int rows, int cols, int sign, long double factor) {
  struct lcplx {
    long double re = 0, im = 0;
  };
  const auto sums = [sign](std::vector<lcplx>& v, int count, int n, std::ptrdiff_t lane_step, std::ptrdiff_t step) {
    std::vector<lcplx> kernel(n);
    for (int t = 0; t < n; ++t) {
      const long double angle = sign * 2 * std::numbers::pi_v<long double> * t / n;
      kernel[t] = {std::cos(angle), std::sin(angle)};
    }
    std::vector<lcplx> out(n);
    for (int l = 0; l < count; ++l) {
      for (int k = 0; k < n; ++k) {
        lcplx s;
        for (int j = 0; j < n; ++j) {
          const lcplx& a = v[l * lane_step + j * step];
          const lcplx& w = kernel[static_cast<long long>(j) * k % n];
          s.re += a.re * w.re - a.im * w.im;
          s.im += a.re * w.im + a.im * w.re;
        }
        out[k] = s;
      }
      for (int k = 0; k < n; ++k) v[l * lane_step + k * step] = out[k];
    }
  };
  std::vector<lcplx> v(x.size());
  for (std::size_t k = 0; k < x.size(); ++k) v[k] = {x[k].re, x[k].im};
  sums(v, rows, cols, cols, 1);
  sums(v, cols, rows, 1, cols);
  std::vector<cplx> out(x.size());
  for (std::size_t k = 0; k < x.size(); ++k)
    out[k] = {static_cast<double>(v[k].re * factor), static_cast<double>(v[k].im * factor)};
  return out;
}

// The largest deviation from expected, relative to expected's largest element.
double relative_deviation(const std::vector<cplx>& result, const std::vector<cplx>& expected) {
  double largest = 0, deviation = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    largest = std::max(largest, cplx_abs(expected[k]));
    deviation = std::max(deviation, cplx_abs(cplx_sub(result[k], expected[k])));
  }
  return deviation / largest;
}

struct Shape {
  int rows;
  int cols;
};

class FftBuild : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    if (!GetParam().available()) GTEST_SKIP() << "this processor has no AVX2";
  }
};

// Every shape the lanes are filled differently for: single rows and columns, fewer than
// four rows or columns, odd and even numbers of radix-2 stages, and the square grids the
// point-spread and fiber-coupling computations use.
TEST_P(FftBuild, BothDirectionsAgreeWithTheDirectSum) {
  const Shape sizes[] = {{1, 1}, {1, 2},   {2, 1},   {2, 2}, {1, 512}, {512, 1}, {2, 64},  {64, 2},    {4, 8},
                         {8, 4}, {16, 32}, {32, 16}, {1, 8}, {8, 1},   {32, 32}, {64, 64}, {128, 128}, {256, 256}};
  for (const auto [rows, cols] : sizes) {
    const std::string shape = std::to_string(rows) + "x" + std::to_string(cols);
    const std::vector<cplx> grid = noise_grid(rows, cols, 31);
    std::vector<cplx> result(grid.size());
    GetParam().run(grid.data(), result.data(), rows, cols, false);
    EXPECT_LE(relative_deviation(result, summed_transform(grid, rows, cols, +1, 1)), 1e-13) << shape << " forward";
    GetParam().run(grid.data(), result.data(), rows, cols, true);
    EXPECT_LE(relative_deviation(result, summed_transform(grid, rows, cols, -1, 1.0L / (rows * cols))), 1e-13)
        << shape << " inverse";
  }
}

// exp(-2 pi i (a j / rows + b m / cols)) goes to rows x cols at bin (a, b) forward and
// nothing elsewhere; the inverse sends the conjugate tone to (a, b) scaled to 1.
TEST_P(FftBuild, SingleToneGoesToItsBin) {
  const struct {
    int rows, cols, a, b;
  } tones[] = {{1024, 1024, 3, 1000}, {512, 512, 255, 1}, {2048, 256, 1023, 77}, {256, 2048, 0, 2047}};
  for (const auto& t : tones) {
    // The tone is the product of one along the rows and one along the columns.
    const auto tone = [](int n, int f) {
      std::vector<std::pair<long double, long double>> v(n);
      for (int j = 0; j < n; ++j) {
        const long double angle = -2 * std::numbers::pi_v<long double> * (static_cast<long long>(f) * j % n) / n;
        v[j] = {std::cos(angle), std::sin(angle)};
      }
      return v;
    };
    const auto down = tone(t.rows, t.a), across = tone(t.cols, t.b);
    std::vector<cplx> grid(static_cast<std::size_t>(t.rows) * t.cols);
    for (int j = 0; j < t.rows; ++j)
      for (int m = 0; m < t.cols; ++m) {
        const auto [p, q] = down[j];
        const auto [r, s] = across[m];
        grid[static_cast<std::size_t>(j) * t.cols + m] = {static_cast<double>(p * r - q * s),
                                                          static_cast<double>(p * s + q * r)};
      }
    const std::size_t bin = static_cast<std::size_t>(t.a) * t.cols + t.b;
    for (const bool inverse : {false, true}) {
      std::vector<cplx> x = grid;
      if (inverse)
        for (cplx& v : x) v.im = -v.im;
      GetParam().run(x.data(), x.data(), t.rows, t.cols, inverse);
      const double peak = inverse ? 1.0 : static_cast<double>(t.rows) * t.cols;
      std::vector<cplx> expected(x.size(), cplx{0, 0});
      expected[bin] = {peak, 0};
      EXPECT_LE(relative_deviation(x, expected), 1e-13)
          << t.rows << "x" << t.cols << (inverse ? " inverse" : " forward");
    }
  }
}

TEST_P(FftBuild, InverseUndoesForwardOnLargeGrids) {
  const Shape sizes[] = {{1024, 1024}, {4096, 4}, {4, 4096}};
  for (const auto [rows, cols] : sizes) {
    const std::vector<cplx> grid = noise_grid(rows, cols, 5);
    std::vector<cplx> x(grid.size());
    GetParam().run(grid.data(), x.data(), rows, cols, false);
    GetParam().run(x.data(), x.data(), rows, cols, true);
    EXPECT_LE(relative_deviation(x, grid), 1e-14) << rows << "x" << cols;
  }
}

// The source is only read, and transforming in place gives what transforming into another
// grid gives.
TEST_P(FftBuild, InPlaceEqualsOutOfPlace) {
  const std::vector<cplx> grid = noise_grid(64, 128, 9);
  for (const bool inverse : {false, true}) {
    std::vector<cplx> src = grid, out(grid.size()), in_place = grid;
    GetParam().run(src.data(), out.data(), 64, 128, inverse);
    GetParam().run(in_place.data(), in_place.data(), 64, 128, inverse);
    EXPECT_EQ(std::memcmp(src.data(), grid.data(), grid.size() * sizeof(cplx)), 0);
    EXPECT_EQ(std::memcmp(out.data(), in_place.data(), grid.size() * sizeof(cplx)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Numerics, FftBuild, ::testing::ValuesIn(builds),
                         [](const ::testing::TestParamInfo<Build>& info) { return std::string(info.param.name); });

// The two builds round alike, so a result does not depend on the processor it ran on.
TEST(FftBuilds, GiveTheSameBits) {
  if (!fft_avx2_available()) GTEST_SKIP() << "this processor has no AVX2";
  const Shape sizes[] = {{1, 1}, {2, 1}, {1, 16}, {2, 8}, {8, 2}, {64, 64}, {512, 128}, {128, 1024}};
  for (const auto [rows, cols] : sizes)
    for (const bool inverse : {false, true}) {
      const std::vector<cplx> grid = noise_grid(rows, cols, 17);
      std::vector<cplx> baseline(grid.size()), avx2(grid.size());
      fft_2d_baseline(grid.data(), baseline.data(), rows, cols, inverse);
      fft_2d_avx2(grid.data(), avx2.data(), rows, cols, inverse);
      EXPECT_EQ(std::memcmp(baseline.data(), avx2.data(), grid.size() * sizeof(cplx)), 0)
          << rows << "x" << cols << (inverse ? " inverse" : " forward");
    }
}

}  // namespace

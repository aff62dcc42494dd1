// Two-dimensional complex FFT: the radix-2 Danielson-Lanczos transform along every row,
// then along every column. Only the order of independent butterflies differs from one
// transform at a time, for the sake of the cache: rows go in batches sharing each stage's
// twiddles, and the column pass combines whole contiguous rows, running its early stages
// group by group of rows. Every element sees exactly the arithmetic of the plain order,
// with the same twiddle recurrence.
#include "numerics/numerics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr int max_stages = 31;

// Bytes of a group of rows the column pass keeps in cache through its early stages.
constexpr std::size_t group_bytes = 1024 * 1024;
// Rows transformed together, and twiddles generated ahead, in the row pass.
constexpr int row_batch = 16;
constexpr int twiddle_chunk = 256;
constexpr int short_half = 8;
constexpr int pair_chunk = 512;

// Per stage s (butterfly half-span 2^s, angle theta = +-pi / 2^s), the twiddle step
// w <- w + w (wpr + i wpi) with wpr = -2 sin^2(theta/2) and wpi = sin theta: the small
// wpr keeps the recurrence accurate where cos(theta) - 1 would lose digits. The sine of
// each half angle is the next stage's sin theta, so each stage costs one sine.
struct Twiddles {
  double wpr[max_stages];
  double wpi[max_stages];
};

Twiddles twiddles_for(int n, double sign) {
  Twiddles t{};
  double sine = std::sin(sign * std::numbers::pi);
  for (int s = 0, half = 1; half < n; ++s, half <<= 1) {
    const double theta = sign * std::numbers::pi / half;
    const double half_sine = std::sin(0.5 * theta);
    t.wpr[s] = -2.0 * half_sine * half_sine;
    t.wpi[s] = sine;
    sine = half_sine;
  }
  return t;
}

void advance(double& wr, double& wi, const Twiddles& t, int s) {
  const double previous = wr;
  wr = previous * t.wpr[s] - wi * t.wpi[s] + wr;
  wi = wi * t.wpr[s] + previous * t.wpi[s] + wi;
}

// x[j] = x[i] - w x[j], x[i] = x[i] + w x[j] for count adjacent pairs, the twiddle of
// pair c being (wr, wi)[c x step]: step 0 applies one twiddle to all of them.
template <int step>
void butterflies(cplx* xi, cplx* xj, int count, const double* wr, const double* wi) {
  for (int c = 0; c < count; ++c) {
    const double tr = wr[c * step] * xj[c].re - wi[c * step] * xj[c].im;
    const double ti = wr[c * step] * xj[c].im + wi[c * step] * xj[c].re;
    xj[c].re = xi[c].re - tr;
    xj[c].im = xi[c].im - ti;
    xi[c].re += tr;
    xi[c].im += ti;
  }
}

// Calls swap(i, j) for every pair of indices 0..n-1 exchanged by bit reversal.
template <typename Swap>
void bit_reversal(int n, Swap swap) {
  for (int i = 0, j = 0; i < n; ++i) {
    if (j > i) swap(i, j);
    int bit = n >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

// Bit reversal along the rows of a batch: the exchanged index pairs are listed a chunk at
// a time and applied row by row, so the index arithmetic is shared and each row is worked
// through while it is in cache.
void reverse_columns(cplx* batch, int batch_rows, int cols) {
  int first[pair_chunk];
  int second[pair_chunk];
  int count = 0;
  auto apply = [&] {
    for (int r = 0; r < batch_rows; ++r) {
      cplx* x = batch + static_cast<std::size_t>(r) * cols;
      for (int k = 0; k < count; ++k) std::swap(x[first[k]], x[second[k]]);
    }
    count = 0;
  };
  bit_reversal(cols, [&](int i, int j) {
    first[count] = i;
    second[count] = j;
    if (++count == pair_chunk) apply();
  });
  apply();
}

// The rows are transformed in batches that stay in cache. The bit reversal moves whole
// columns of a batch; the twiddles of a stage are generated once per batch, a
// chunk at a time, and applied to every row of the batch. Short half-spans run the pairs
// of one twiddle across the row, longer ones the contiguous pairs of one block.
void transform_rows(cplx* data, int rows, int cols, const Twiddles& t) {
  const auto stride = static_cast<std::size_t>(cols);
  double wr_chunk[twiddle_chunk];
  double wi_chunk[twiddle_chunk];
  for (int r0 = 0; r0 < rows; r0 += row_batch) {
    cplx* batch = data + r0 * stride;
    const int batch_rows = std::min(row_batch, rows - r0);
    reverse_columns(batch, batch_rows, cols);
    for (int s = 0, half = 1; half < cols; ++s, half <<= 1) {
      double wr = 1.0;
      double wi = 0.0;
      for (int m0 = 0; m0 < half; m0 += twiddle_chunk) {
        const int chunk = std::min(twiddle_chunk, half - m0);
        for (int k = 0; k < chunk; ++k) {
          wr_chunk[k] = wr;
          wi_chunk[k] = wi;
          advance(wr, wi, t, s);
        }
        for (int r = 0; r < batch_rows; ++r) {
          cplx* x = batch + r * stride + m0;
          if (half < short_half) {
            for (int k = 0; k < chunk; ++k)
              for (int b = k; b < cols; b += 2 * half)
                butterflies<0>(x + b, x + b + half, 1, wr_chunk + k, wi_chunk + k);
          } else {
            for (int b = 0; b < cols; b += 2 * half) butterflies<1>(x + b, x + b + half, chunk, wr_chunk, wi_chunk);
          }
        }
      }
    }
  }
}

// Stages half_from, 2 half_from, ... < rows of the column transform of rows x cols
// elements at base: each butterfly combines two whole rows, w being the same across them.
void column_stages(cplx* base, int rows, int cols, int half_from, const Twiddles& t) {
  const auto stride = static_cast<std::size_t>(cols);
  int s = std::countr_zero(static_cast<unsigned>(half_from));
  for (int half = half_from; half < rows; ++s, half <<= 1) {
    double wr = 1.0;
    double wi = 0.0;
    for (int m = 0; m < half; ++m) {
      for (int i = m; i < rows; i += 2 * half)
        butterflies<0>(base + i * stride, base + (i + half) * stride, cols, &wr, &wi);
      advance(wr, wi, t, s);
    }
  }
}

void transform_columns(cplx* data, int rows, int cols, const Twiddles& t) {
  const auto stride = static_cast<std::size_t>(cols);
  bit_reversal(rows, [data, stride](int i, int j) {
    std::swap_ranges(data + i * stride, data + (i + 1) * stride, data + j * stride);
  });
  // The early stages combine rows within groups of 2 half; groups that fit in cache run
  // all those stages before the next group is touched.
  const std::size_t fitting = group_bytes / (sizeof(cplx) * stride);
  const int group = static_cast<int>(
      std::min<std::size_t>(std::bit_floor(std::max<std::size_t>(fitting, 2)), static_cast<std::size_t>(rows)));
  for (int g = 0; g < rows; g += group) column_stages(data + g * stride, group, cols, 1, t);
  column_stages(data, rows, cols, group, t);
}

bool power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

}  // namespace

int fft_2d(const cplx* src, cplx* dst, int rows, int cols, int inverse) {
  if (!power_of_two(rows) || !power_of_two(cols)) return fft_bad_size;
  const std::size_t count = static_cast<std::size_t>(rows) * cols;
  if (src != dst) std::copy(src, src + count, dst);
  const double sign = inverse ? -1.0 : 1.0;

  transform_rows(dst, rows, cols, twiddles_for(cols, sign));
  transform_columns(dst, rows, cols, twiddles_for(rows, sign));

  if (inverse) {
    const double n = static_cast<double>(count);
    for (std::size_t k = 0; k < count; ++k) {
      dst[k].re /= n;
      dst[k].im /= n;
    }
  }
  return 0;
}

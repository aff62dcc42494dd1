// Two-dimensional complex FFT: the radix-2 Danielson-Lanczos transform along every row,
// then along every column. The column pass runs over blocks of adjacent columns, each
// butterfly sweeping a short contiguous row segment, so a block stays in cache through all
// its stages; every element still sees exactly the arithmetic of a column-by-column pass.
#include "numerics/numerics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr int max_stages = 31;

// Bytes of a column block the column pass keeps in cache while it runs all its stages.
constexpr std::size_t column_block_bytes = 256 * 1024;

// Per stage s (butterfly half-span 2^s, angle theta = +-pi / 2^s), the twiddle step
// w <- w + w (wpr + i wpi) with wpr = -2 sin^2(theta/2) and wpi = sin theta: the small
// wpr keeps the recurrence accurate where cos(theta) - 1 would lose digits. The sine of
// each half angle is the next stage's sin theta, so each stage costs one sine.
struct Twiddles {
    double wpr[max_stages];
    double wpi[max_stages];
};

Twiddles twiddles_for(int n, double sign)
{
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

void advance(double& wr, double& wi, const Twiddles& t, int s)
{
    const double previous = wr;
    wr = previous * t.wpr[s] - wi * t.wpi[s] + wr;
    wi = wi * t.wpr[s] + previous * t.wpi[s] + wi;
}

// x[j] = x[i] - w x[j], x[i] = x[i] + w x[j], for count adjacent pairs.
void butterfly(cplx* xi, cplx* xj, int count, double wr, double wi)
{
    for (int c = 0; c < count; ++c) {
        const double tr = wr * xj[c].re - wi * xj[c].im;
        const double ti = wr * xj[c].im + wi * xj[c].re;
        xj[c].re = xi[c].re - tr;
        xj[c].im = xi[c].im - ti;
        xi[c].re += tr;
        xi[c].im += ti;
    }
}

// Calls swap(i, j) for every pair of indices 0..n-1 exchanged by bit reversal.
template <typename Swap>
void bit_reversal(int n, Swap swap)
{
    for (int i = 0, j = 0; i < n; ++i) {
        if (j > i)
            swap(i, j);
        int bit = n >> 1;
        while (bit >= 1 && (j & bit)) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

void transform_row(cplx* x, int n, const Twiddles& t)
{
    bit_reversal(n, [x](int i, int j) { std::swap(x[i], x[j]); });
    for (int s = 0, half = 1; half < n; ++s, half <<= 1) {
        double wr = 1.0;
        double wi = 0.0;
        for (int m = 0; m < half; ++m) {
            for (int i = m; i < n; i += 2 * half)
                butterfly(x + i, x + i + half, 1, wr, wi);
            advance(wr, wi, t, s);
        }
    }
}

void transform_columns(cplx* data, int rows, int cols, const Twiddles& t)
{
    const auto stride = static_cast<std::size_t>(cols);
    bit_reversal(rows, [data, stride](int i, int j) {
        std::swap_ranges(data + i * stride, data + (i + 1) * stride, data + j * stride);
    });
    const std::size_t fitting = column_block_bytes / (sizeof(cplx) * rows);
    const int width = static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(fitting, 4), cols));
    for (int c0 = 0; c0 < cols; c0 += width) {
        const int count = std::min(width, cols - c0);
        cplx* block = data + c0;
        for (int s = 0, half = 1; half < rows; ++s, half <<= 1) {
            double wr = 1.0;
            double wi = 0.0;
            for (int m = 0; m < half; ++m) {
                for (int i = m; i < rows; i += 2 * half)
                    butterfly(block + i * stride, block + (i + half) * stride, count, wr, wi);
                advance(wr, wi, t, s);
            }
        }
    }
}

bool power_of_two(int n)
{
    return n >= 1 && (n & (n - 1)) == 0;
}

} // namespace

int fft_2d(const cplx* src, cplx* dst, int rows, int cols, int inverse)
{
    if (!power_of_two(rows) || !power_of_two(cols))
        return fft_bad_size;
    const std::size_t count = static_cast<std::size_t>(rows) * cols;
    if (src != dst)
        std::copy(src, src + count, dst);
    const double sign = inverse ? -1.0 : 1.0;

    const Twiddles along_rows = twiddles_for(cols, sign);
    for (int r = 0; r < rows; ++r)
        transform_row(dst + static_cast<std::size_t>(r) * cols, cols, along_rows);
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

// Only the code below the target pragma uses AVX2; the standard headers stay outside it, so
// none of their inline functions is compiled for AVX2 and shared with the rest of the program.
#include "numerics/fft_lanes.h"
#include "numerics/fft_twiddles.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

bool fft_avx2_available() { return __builtin_cpu_supports("avx2"); }

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
#include "numerics/fft_lanes_body.h"
}  // namespace

void fft_2d_avx2(const cplx* src, cplx* dst, int rows, int cols, bool inverse) {
  fft_2d_lanes(src, dst, rows, cols, inverse);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

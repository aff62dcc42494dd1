#include "numerics/fft_lanes.h"
#include "numerics/fft_twiddles.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

// The four-lane vectors are passed between functions of this file only, so the calling
// convention they would have across files without AVX does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
#include "numerics/fft_lanes_body.h"
}  // namespace

void fft_2d_baseline(const cplx* src, cplx* dst, int rows, int cols, bool inverse) {
  fft_2d_lanes(src, dst, rows, cols, inverse);
}

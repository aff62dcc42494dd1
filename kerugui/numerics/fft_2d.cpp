// Two-dimensional complex FFT: a one-dimensional transform along every row, then along
// every column (fft_lanes_body.h), in the build for the instruction set the processor has.
#include "numerics/fft_lanes.h"
#include "numerics/numerics.h"

namespace {

bool power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

}  // namespace

int fft_2d(const cplx* src, cplx* dst, int rows, int cols, int inverse) {
  if (!power_of_two(rows) || !power_of_two(cols)) return fft_bad_size;
  static const auto transform = fft_avx2_available() ? fft_2d_avx2 : fft_2d_baseline;
  transform(src, dst, rows, cols, inverse != 0);
  return 0;
}

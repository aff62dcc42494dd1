// The two-dimensional complex FFT of the command language: r rows of c complex numbers,
// each a pair of doubles, transformed by the numerical kit into the output array.

#include <cstddef>

#include "base/base.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/general_builtins.h"
#include "numerics/numerics.h"

namespace {

constexpr int status_not_power_of_two = -250;
constexpr int slot_fft = 39;
constexpr long smallest_doubles = 4;
constexpr long largest_doubles = 16384;

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

int fft_builtin() {
  const int r = argument_int(2);
  const int c = argument_int(3);
  if (!power_of_two(r) || !power_of_two(c)) return status_not_power_of_two;
  const long doubles = 2L * r * c;
  if (doubles < smallest_doubles || doubles > largest_doubles) return status_dimension;
  const auto in = array_argument<double>(0, ccl_type_double);
  const auto out = array_argument<double>(1, ccl_type_double);
  if (in.size() < static_cast<std::size_t>(doubles) || out.size() < static_cast<std::size_t>(doubles))
    return status_dimension;
  // A complex number is two consecutive doubles, the kit's own layout.
  static_assert(sizeof(cplx) == 2 * sizeof(double));
  fft_2d(reinterpret_cast<const cplx*>(in.data()), reinterpret_cast<cplx*>(out.data()), r, c,
         ccl_command == 169 ? 1 : 0);
  return 0;
}

}  // namespace

void register_fft_builtins() { ccl_builtin_table[slot_fft] = &fft_builtin; }

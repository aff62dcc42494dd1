// The remainder of a division as std::fmod gives it, to the bit, without fmod's bit-by-bit
// loop when the quotient is of moderate size; and a phase's whole degrees within a turn.
#pragma once

#include <cmath>
#include <cstdint>

// std::fmod(x, y) for a finite y > 0. With |x| at least y, the quotient |x| / y as rounded
// and truncated is the true truncated quotient q or q + 1. The exact |x| - q y is the
// remainder itself and |x| - (q + 1) y lies between -y and 0; both are multiples of y's last
// place smaller in size than y, so they are doubles and the fused multiply-add gives them
// exactly; a negative one means the quotient was one too many. Quotients from 2^48 on, and
// x not finite, go to std::fmod.
inline double exact_fmod(double x, double y) {
  const double a = std::fabs(x);
  if (!(a < 0x1p48 * y)) return std::fmod(x, y);
  if (a < y) return x;
  double q = std::trunc(a / y);
  double r = std::fma(-q, y, a);
  if (r < 0.0) {
    q -= 1.0;
    r = std::fma(-q, y, a);
  }
  return std::copysign(r, x);
}

// Whole degrees of a phase of a degrees (a >= 0), 0 .. 360, as fmod(a, 360) rounded half up.
// The whole turns are whole degrees, so they come off after the rounding; the quotient by a
// multiply may fall one turn short where n is a multiple of 360, which leaves 360, the same
// place in the table's period.
inline int whole_degrees(double a) {
  if (!(a < 0x1p40)) return static_cast<int>(exact_fmod(a, 360.0) + 0.5);
  const auto n = static_cast<std::int64_t>(a + 0.5);
  return static_cast<int>(n - 360 * static_cast<std::int64_t>(static_cast<double>(n) * (1.0 / 360)));
}

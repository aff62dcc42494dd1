#include "numerics/numerics.h"

#include <cmath>
#include <limits>

cplx cplx_make(double re, double im) { return {re, im}; }
cplx cplx_add(cplx a, cplx b) { return {a.re + b.re, a.im + b.im}; }
cplx cplx_sub(cplx a, cplx b) { return {a.re - b.re, a.im - b.im}; }
cplx cplx_mul(cplx a, cplx b) { return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im}; }
cplx cplx_conj(cplx a) { return {a.re, -a.im}; }
cplx cplx_scale(double x, cplx a) { return {x * a.re, x * a.im}; }

namespace {

// One part of Smith's quotient with r = d/c and t = 1/(c + d r): the order of the products
// avoids the underflow of b r when r is tiny.
double smith_part(double a, double b, double c, double d, double r, double t) {
  if (r != 0.0) {
    const double br = b * r;
    if (br != 0.0) return (a + br) * t;
    return a * t + (b * t) * r;
  }
  return (a + d * (b / c)) * t;
}

}  // namespace

// Smith's division, with the operands first scaled by powers of two away from the edges of
// the range (Baudin and Smith's robust form), so that neither the intermediate products nor
// the denominator overflow or underflow where the quotient itself is representable. A zero
// divisor has no quotient and gives NaN in both parts.
cplx cplx_div(cplx a, cplx b) {
  if (b.re == 0.0 && b.im == 0.0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  constexpr double big = std::numeric_limits<double>::max() / 2.0;
  constexpr double eps = std::numeric_limits<double>::epsilon();
  constexpr double small = std::numeric_limits<double>::min() * 2.0 / eps;
  constexpr double lift = 2.0 / (eps * eps);
  double ar = a.re, ai = a.im, br = b.re, bi = b.im;
  double scale = 1.0;
  const double ab = std::fmax(std::fabs(ar), std::fabs(ai));
  const double cd = std::fmax(std::fabs(br), std::fabs(bi));
  if (ab >= big) {
    ar *= 0.5;
    ai *= 0.5;
    scale *= 2.0;
  }
  if (cd >= big) {
    br *= 0.5;
    bi *= 0.5;
    scale *= 0.5;
  }
  if (ab <= small) {
    ar *= lift;
    ai *= lift;
    scale /= lift;
  }
  if (cd <= small) {
    br *= lift;
    bi *= lift;
    scale *= lift;
  }
  double re, im;
  if (std::fabs(bi) <= std::fabs(br)) {
    const double r = bi / br;
    const double t = 1.0 / (br + bi * r);
    re = smith_part(ar, ai, br, bi, r, t);
    im = smith_part(ai, -ar, br, bi, r, t);
  } else {
    const double r = br / bi;
    const double t = 1.0 / (bi + br * r);
    re = smith_part(ai, ar, bi, br, r, t);
    im = -smith_part(ar, -ai, bi, br, r, t);
  }
  return {re * scale, im * scale};
}

cplx cplx_sqrt(cplx z) {
  if (z.re == 0.0 && z.im == 0.0) return {0.0, 0.0};
  const double x = std::fabs(z.re);
  const double y = std::fabs(z.im);
  double w;
  if (x >= y) {
    const double r = y / x;
    w = std::sqrt(x) * std::sqrt(0.5 * (1.0 + std::sqrt(1.0 + r * r)));
  } else {
    const double r = x / y;
    w = std::sqrt(y) * std::sqrt(0.5 * (r + std::sqrt(1.0 + r * r)));
  }
  if (z.re >= 0.0) return {w, z.im / (2.0 * w)};
  const double im = z.im >= 0.0 ? w : -w;
  return {z.im / (2.0 * im), im};
}

double cplx_abs(cplx z) {
  const double x = std::fabs(z.re);
  const double y = std::fabs(z.im);
  if (x == 0.0) return y;
  if (y == 0.0) return x;
  if (x > y) {
    const double r = y / x;
    return x * std::sqrt(1.0 + r * r);
  }
  const double r = x / y;
  return y * std::sqrt(1.0 + r * r);
}

void cplx_mat_mul(cplx** A, cplx** B, cplx** C, int n, int k, int m) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      cplx sum{0.0, 0.0};
      for (int l = 0; l < k; ++l) sum = cplx_add(sum, cplx_mul(A[i][l], B[l][j]));
      C[i][j] = sum;
    }
}

// Roots of a complex polynomial by Laguerre's method, which converges cubically to simple
// roots from almost any start, with deflation by each root found.
#include "numerics/numerics.h"
#include "base/base.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int cycle_break_interval = 10;
constexpr int max_iterations = 80;
// Real roots are recognised when the imaginary part is this small relative to the real.
constexpr double real_root_tolerance = 4e-11;

}  // namespace

int laguerre_root(const cplx* a, int m, cplx* x) {
  // Every tenth step is shortened by one of these fractions, which breaks limit cycles.
  static const double fraction[] = {0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
  const double rounding = std::numeric_limits<double>::epsilon();
  for (int iteration = 1; iteration <= max_iterations; ++iteration) {
    // p, p' and p''/2 by Horner's scheme, with a bound on the rounding error of p.
    cplx p = a[m];
    cplx dp{0.0, 0.0};
    cplx half_d2p{0.0, 0.0};
    const double abs_x = cplx_abs(*x);
    double bound = cplx_abs(p);
    for (int j = m - 1; j >= 0; --j) {
      half_d2p = cplx_add(cplx_mul(*x, half_d2p), dp);
      dp = cplx_add(cplx_mul(*x, dp), p);
      p = cplx_add(cplx_mul(*x, p), a[j]);
      bound = cplx_abs(p) + abs_x * bound;
    }
    if (cplx_abs(p) <= bound * rounding) return iteration;
    const cplx g = cplx_div(dp, p);
    const cplx g2 = cplx_mul(g, g);
    const cplx h = cplx_sub(g2, cplx_scale(2.0, cplx_div(half_d2p, p)));
    const cplx root = cplx_sqrt(cplx_scale(m - 1.0, cplx_sub(cplx_scale(m, h), g2)));
    cplx plus = cplx_add(g, root);
    const cplx minus = cplx_sub(g, root);
    const double abs_plus = cplx_abs(plus);
    const double abs_minus = cplx_abs(minus);
    if (abs_plus < abs_minus) plus = minus;
    const double biggest = std::max(abs_plus, abs_minus);
    const cplx dx = biggest > 0.0 ? cplx_div(cplx_make(m, 0.0), plus)
                                  : cplx_scale(1.0 + abs_x, cplx_make(std::cos(iteration), std::sin(iteration)));
    const cplx next = cplx_sub(*x, dx);
    if (next.re == x->re && next.im == x->im) return iteration;
    if (iteration % cycle_break_interval != 0) *x = next;
    else *x = cplx_sub(*x, cplx_scale(fraction[iteration / cycle_break_interval - 1], dx));
  }
  return -1;
}

int poly_roots(const cplx* a, int m, cplx* roots, bool polish) {
  auto* deflated = static_cast<cplx*>(mem_alloc(m + 1, sizeof(cplx)));
  if (!deflated) return status_no_room;
  std::copy(a, a + m + 1, deflated);
  int status = 0;
  for (int j = m; j >= 1 && status == 0; --j) {
    cplx x{0.0, 0.0};
    if (laguerre_root(deflated, j, &x) < 0) {
      status = -1;
      break;
    }
    if (std::fabs(x.im) <= 2.0 * real_root_tolerance * std::fabs(x.re)) x.im = 0.0;
    roots[j - 1] = x;
    // Synthetic division by (z - x).
    cplx carry = deflated[j];
    for (int i = j - 1; i >= 0; --i) {
      const cplx coefficient = deflated[i];
      deflated[i] = carry;
      carry = cplx_add(cplx_mul(x, carry), coefficient);
    }
  }
  mem_free(deflated);
  if (status != 0) return status;
  if (polish)
    for (int j = 0; j < m; ++j)
      if (laguerre_root(a, m, &roots[j]) < 0) return -1;
  std::sort(roots, roots + m, [](cplx p, cplx q) { return p.re < q.re; });
  return 0;
}

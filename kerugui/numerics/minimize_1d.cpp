// Minimisation along a line: a bracket found by golden-ratio steps with parabolic
// extrapolation, then Brent's method, which takes a parabolic step through the three best
// points when that step is trustworthy and a golden-section step otherwise.
#include "numerics/numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr double golden_ratio = 1.618034;
constexpr double extrapolation_limit = 100.0;
constexpr double tiny = 1e-20;
constexpr double golden_section = 0.381966;
constexpr double absolute_floor = 1e-10;
constexpr int brent_iterations = 100;

double with_sign(double magnitude, double sign) { return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

}  // namespace

min_bracket bracket_minimum(double (*f)(double), double a, double b) {
  double fa = f(a);
  double fb = f(b);
  if (fb > fa) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  double c = b + golden_ratio * (b - a);
  double fc = f(c);
  while (fb > fc) {
    // Vertex of the parabola through a, b, c; tiny keeps a flat parabola finite.
    const double r = (b - a) * (fb - fc);
    const double q = (b - c) * (fb - fa);
    double u = b - ((b - c) * q - (b - a) * r) / (2.0 * with_sign(std::max(std::fabs(q - r), tiny), q - r));
    const double ulimit = b + extrapolation_limit * (c - b);
    double fu;
    if ((b - u) * (u - c) > 0.0) {
      fu = f(u);
      if (fu < fc) return {b, u, c, fb, fu, fc};
      if (fu > fb) return {a, b, u, fa, fb, fu};
      u = c + golden_ratio * (c - b);
      fu = f(u);
    } else if ((c - u) * (u - ulimit) > 0.0) {
      fu = f(u);
      if (fu < fc) {
        b = c;
        c = u;
        u = c + golden_ratio * (c - b);
        fb = fc;
        fc = fu;
        fu = f(u);
      }
    } else if ((u - ulimit) * (ulimit - c) >= 0.0) {
      u = ulimit;
      fu = f(u);
    } else {
      u = c + golden_ratio * (c - b);
      fu = f(u);
    }
    a = b;
    b = c;
    c = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
  return {a, b, c, fa, fb, fc};
}

double minimize_brent(double (*f)(double), const min_bracket& br, double tol, double* xmin, bool verbose) {
  double a = std::min(br.a, br.c);
  double b = std::max(br.a, br.c);
  double x = br.b, w = br.b, v = br.b;
  double fx = f(x), fw = fx, fv = fx;
  double d = 0.0;
  double e = 0.0;  // the step before last: a parabolic step must be less than half of it
  for (int iteration = 0; iteration < brent_iterations; ++iteration) {
    const double mid = 0.5 * (a + b);
    const double tol1 = tol * std::fabs(x) + absolute_floor;
    const double tol2 = 2.0 * tol1;
    if (std::fabs(x - mid) <= tol2 - 0.5 * (b - a)) {
      *xmin = x;
      return fx;
    }
    bool golden = true;
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      const double previous = e;
      e = d;
      if (std::fabs(p) < std::fabs(0.5 * q * previous) && p > q * (a - x) && p < q * (b - x)) {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = with_sign(tol1, mid - x);
        golden = false;
      }
    }
    if (golden) {
      e = x >= mid ? a - x : b - x;
      d = golden_section * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + with_sign(tol1, d);
    const double fu = f(u);
    if (fu <= fx) {
      (u >= x ? a : b) = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  if (verbose) std::printf("Too many iterations in BRENT.\n");
  *xmin = x;
  return fx;
}

double minimize_1d(double (*f)(double), double a, double b, double* xmin, bool verbose) {
  return minimize_brent(f, bracket_minimum(f, a, b), 2e-4, xmin, verbose);
}

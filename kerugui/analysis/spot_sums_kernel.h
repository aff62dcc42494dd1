// The body of the statistics' sums over stored rays, included by the two files that build the
// spot kernels. The sums of one ray are worked out side by side, four to a vector, from the
// record's neighbouring fields; each sum still takes the rays one after another, and each
// term is formed by the operations it always was, so every sum is the same to the last bit.
// The baseline build splits each vector into two of its registers.
#pragma once

#include "analysis/spot_ray.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

struct spot_sums_kernel {
  using v4 = double __attribute__((vector_size(32)));
  using v4m = long long __attribute__((vector_size(32)));
  using v2 = double __attribute__((vector_size(16)));
  using v2i = std::int32_t __attribute__((vector_size(8)));

  [[gnu::always_inline]] static v4 at(const double* p) {
    v4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }

  [[gnu::always_inline]] static v2 at2(const double* p) {
    v2 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }

  [[gnu::always_inline]] static v2 lattice_point(const spot_ray& r) {
    v2i l;
    __builtin_memcpy(&l, &r.lattice_x, sizeof l);
    return __builtin_convertvector(l, v2);
  }

  // dx, dy, dx_slope and dy_slope side by side: their weighted means, squares and products.
  static void moments(const spot_ray* rays, int count, double* m) {
    v4 mean = {m[mom_mean_dx], m[mom_mean_dy], m[mom_mean_dx_slope], m[mom_mean_dy_slope]};
    v4 square = {m[mom_var_dx], m[mom_var_dy], m[mom_var_dx_slope], m[mom_var_dy_slope]};
    v4 product = {m[mom_cov_dx], m[mom_cov_dy], 0.0, 0.0};  // the last two lanes unused
    double weight = m[mom_weight_sum];
    for (int b = 0; b < count; ++b) {
      const spot_ray& r = rays[b];
      const double w = r.weight * r.weight;
      const v4 ws = {w, w, w, w};
      const v4 a = at(&r.dx);
      mean += ws * a;
      square += ws * (a * a);
      product += ws * (a * v4{a[2], a[3], a[0], a[1]});
      weight += w;
    }
    m[mom_mean_dx] = mean[0];
    m[mom_mean_dy] = mean[1];
    m[mom_mean_dx_slope] = mean[2];
    m[mom_mean_dy_slope] = mean[3];
    m[mom_var_dx] = square[0];
    m[mom_var_dy] = square[1];
    m[mom_var_dx_slope] = square[2];
    m[mom_var_dy_slope] = square[3];
    m[mom_cov_dx] = product[0];
    m[mom_cov_dy] = product[1];
    m[mom_weight_sum] = weight;
  }

  // opd and the pupil direction vector side by side: their sums, the vector's squares, its
  // products with opd and with itself. Beside them the pupil extents: the pupil point and its
  // squared distance from the axis against their highest and lowest, and the lattice point
  // against its limits, the lowest negated so that one strict comparison finds every new limit
  // (and its ray) as the first ray to reach it.
  static void wavelength_sums(const spot_ray* rays, int first, int count, double* s, spot_pupil_extents& x) {
    v4 plain = {s[sum_opd], s[sum_e0], s[sum_e1], s[sum_e2]};
    v4 square = {0.0, s[sum_e00], s[sum_e11], s[sum_e22]};             // lane 0 unused
    v4 with_opd = {0.0, s[sum_e0_opd], s[sum_e1_opd], s[sum_e2_opd]};  // lane 0 unused
    // Lane 3 unused; filled with a sum rather than zero, from which the compiler may make a
    // register move that callgrind cannot run.
    v4 cross = {s[sum_e01], s[sum_e02], s[sum_e12], s[sum_e12]};
    double count_factor2 = s[sum_count_factor2];
    if (count > 0 && !x.any) {
      x.any = true;
      x.lx_min = x.lx_max = rays[0].lattice_x;
      x.ly_min = x.ly_max = rays[0].lattice_y;
      x.ix_min = x.ix_max = x.iy_min = x.iy_max = first;
    }
    // The pupil point's highest x and y and squared distance (lane 3 unused), lowest x and y
    // (lanes 2 and 3 unused).
    v4 high = {x.px_max, x.py_max, x.rho2, x.rho2}, low = {x.px_min, x.py_min, x.rho2, x.rho2};
    // The lattice's limits and their rays' store indices, exact in doubles.
    v4 limit = {double(x.lx_max), double(x.ly_max), -double(x.lx_min), -double(x.ly_min)};
    v4 limit_ray = {double(x.ix_max), double(x.iy_max), double(x.ix_min), double(x.iy_min)};
    v4 here = {double(first), double(first), double(first), double(first)};
    for (int b = 0; b < count; ++b) {
      const spot_ray& r = rays[b];
      const v4 e = at(&r.opd);
      const double opd = r.opd;
      plain += e;
      square += e * e;
      with_opd += e * v4{opd, opd, opd, opd};
      cross += v4{e[1], e[1], e[2], e[1]} * v4{e[2], e[3], e[3], e[1]};
      count_factor2 += r.count_factor * r.count_factor;
      const v2 q = at2(&r.pupil_x), q2 = q * q;
      const double rho2 = q2[0] + q2[1];
      const v4 p = {q[0], q[1], rho2, rho2};
      high = high < p ? p : high;
      low = p < low ? p : low;
      const v2 l = lattice_point(r);
      const v4 ls = {l[0], l[1], -l[0], -l[1]};
      const v4m beyond = ls > limit;
      limit = beyond ? ls : limit;
      limit_ray = beyond ? here : limit_ray;
      here += v4{1.0, 1.0, 1.0, 1.0};
    }
    s[sum_opd] = plain[0];
    s[sum_e0] = plain[1];
    s[sum_e1] = plain[2];
    s[sum_e2] = plain[3];
    s[sum_e00] = square[1];
    s[sum_e11] = square[2];
    s[sum_e22] = square[3];
    s[sum_e0_opd] = with_opd[1];
    s[sum_e1_opd] = with_opd[2];
    s[sum_e2_opd] = with_opd[3];
    s[sum_e01] = cross[0];
    s[sum_e02] = cross[1];
    s[sum_e12] = cross[2];
    s[sum_count_factor2] = count_factor2;
    x.px_max = high[0];
    x.py_max = high[1];
    x.rho2 = high[2];
    x.px_min = low[0];
    x.py_min = low[1];
    x.lx_max = static_cast<std::int32_t>(limit[0]);
    x.ly_max = static_cast<std::int32_t>(limit[1]);
    x.lx_min = static_cast<std::int32_t>(-limit[2]);
    x.ly_min = static_cast<std::int32_t>(-limit[3]);
    x.ix_max = static_cast<int>(limit_ray[0]);
    x.iy_max = static_cast<int>(limit_ray[1]);
    x.ix_min = static_cast<int>(limit_ray[2]);
    x.iy_min = static_cast<int>(limit_ray[3]);
  }
};

}  // namespace

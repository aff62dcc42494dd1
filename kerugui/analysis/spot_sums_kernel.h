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

  [[gnu::always_inline]] static v4 at(const double* p) {
    v4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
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
  // products with opd and with itself.
  static void wavelength_sums(const spot_ray* rays, int count, double* s) {
    v4 plain = {s[sum_opd], s[sum_e0], s[sum_e1], s[sum_e2]};
    v4 square = {0.0, s[sum_e00], s[sum_e11], s[sum_e22]};             // lane 0 unused
    v4 with_opd = {0.0, s[sum_e0_opd], s[sum_e1_opd], s[sum_e2_opd]};  // lane 0 unused
    v4 cross = {s[sum_e01], s[sum_e02], s[sum_e12], 0.0};              // lane 3 unused
    double count_factor2 = s[sum_count_factor2];
    for (int b = 0; b < count; ++b) {
      const spot_ray& r = rays[b];
      const v4 e = at(&r.opd);
      const double opd = r.opd;
      plain += e;
      square += e * e;
      with_opd += e * v4{opd, opd, opd, opd};
      cross += v4{e[1], e[1], e[2], e[1]} * v4{e[2], e[3], e[3], e[1]};
      count_factor2 += r.count_factor * r.count_factor;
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
  }
};

}  // namespace

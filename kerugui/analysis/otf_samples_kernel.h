// The body of the transfer function's sample sums, included by the two files that build it.
// The pairs' intervals, the row's parabolas there, the sincs, the whole degrees of the phases
// and the phasors' terms are worked out a vector at a time, lane by lane by the operations
// the plain loop makes; the terms are then added sample after sample, so the two builds give
// the same sums.
#pragma once

#include "analysis/otf_samples.h"
#include "analysis/sinc_series.h"
#include "raytrace/ray_lanes.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace {

struct otf_kernel {
  using L = lane_math;
  using vd = L::vd;
  static constexpr int width = L::width;
  static_assert(otf_sample_lanes % width == 0);

  // floor(x) for 0 <= x < 2^52, exactly: adding and taking off 2^52 rounds x to a whole
  // number, one too many where it rounded up.
  [[gnu::always_inline]] static vd floor_of(vd x) {
    const vd big = L::splat(0x1p52);
    const vd r = (x + big) - big;
    return r - (vd)((r > x) & (L::vm)L::splat(1.0));
  }

  // sin(t) / t lane by lane: the series to as many terms as the largest lane needs, the sine
  // in the lanes beyond the series' reach.
  [[gnu::always_inline]] static vd sinc_of(vd t) {
    using namespace sinc_detail;
    const vd t2 = t * t;
    vd s;
    if (!L::any(t2 > L::splat(0.25))) return series_sum<0, 7>(t2);
    if (!L::any(t2 > L::splat(1))) s = series_sum<0, 9>(t2);
    else if (!L::any(t2 > L::splat(4))) s = series_sum<0, 12>(t2);
    else s = series_sum<0, terms>(t2);
    const L::vm beyond = t2 > L::splat(last_series_square);
    if (L::any(beyond))
      for (int i = 0; i < width; ++i)
        if (beyond[i]) s[i] = __builtin_sin(t[i]) / t[i];
    return s;
  }

  using vm = L::vm;

  // The intervals of a vector's places: each lane's, and, where they lie within the first
  // lane's interval and the two after it, how far each lies from the first as a permute of
  // 32-bit halves takes them.
  struct intervals {
    vm at;
    int base;
    bool near;
    vm pick;
  };

  // The intervals of the lanes' places p, which go forward from interval k on: the first
  // whose end is not before p. A vector's places pass at most two knots but where the lattice
  // is coarse against the row's ends; the knots are then counted lane by lane.
  [[gnu::always_inline]] static intervals intervals_of(vd p, int& k, const double* end) {
    intervals r;
    r.base = k;
    r.near = !(p[width - 1] > end[k + 2]);
    if (r.near) {
      const vm from_base = vm{} - (p > L::splat(end[k])) - (p > L::splat(end[k + 1]));
      r.at = from_base + k;
      // A double's two halves as the 32-bit permute numbers them.
      r.pick = (from_base << 1) | (from_base << 33) | (vm{} + (1ll << 32));
    } else {
      for (int i = 0; i < width; ++i) {
        while (p[i] > end[k]) ++k;
        r.at[i] = k;
      }
    }
    k = static_cast<int>(r.at[width - 1]);
    return r;
  }

  // The lanes' numbers of a column of the intervals. Where the lanes' intervals lie near each
  // other the four numbers from the first are loaded and permuted into place: a gather costs
  // several times as long on some processors, and the columns are read past their last
  // interval (otf_curve_room).
  [[gnu::always_inline]] static vd gather(const double* column, const intervals& in) {
#ifdef __AVX2__
    if (in.near)
      return (vd)_mm256_permutevar8x32_ps(_mm256_loadu_ps(reinterpret_cast<const float*>(column + in.base)),
                                          (__m256i)in.pick);
#endif
    return gather(column, in.at);
  }
  // The lanes' numbers of a column at places k, one by one.
  [[gnu::always_inline]] static vd gather(const double* column, vm k) {
    vd v;
    for (int i = 0; i < width; ++i) v[i] = column[k[i]];
    return v;
  }

  // A curve and its slope at p, the parabolas of the intervals k.
  struct curve_at {
    vd value, slope;
  };
  [[gnu::always_inline]] static curve_at evaluate(const otf_curve& curve, const intervals& k, vd p) {
    const vd a = gather(curve.a, k), b = gather(curve.b, k), c = gather(curve.c, k);
    return {(a * p + b) * p + c, 2 * a * p + b};
  }

  // The lanes past the count are cleared and add nothing. The whole vectors and the last, part
  // filled one, are built apart, as are apodised rows, so that no vector tests for either.
  template <bool imaginary, bool apodised>
  static void add(const otf_samples& samples, const otf_sum_rule& rule, const double* sine_table, double& re,
                  double& im) {
    const vd per_path = L::splat(rule.degrees_per_path), half = L::splat(0.5), twice = L::splat(rule.twice);
    const vd turn = L::splat(360), per_turn = L::splat(1.0 / 360), far = L::splat(0x1p40);
    const vd half_radians = L::splat(rule.half_radians_per_path), length = L::splat(samples.step);
    const vd unit = L::splat(rule.unit), start = L::splat(samples.first), shift = L::splat(samples.shift);
    const double* end = samples.end;
    vd count_up;
    for (int i = 0; i < width; ++i) count_up[i] = samples.first_sample + i + 0.5;
    const vd full_lo = L::splat(samples.full_lo), full_end = L::splat(samples.full_hi + 1.0);
    const vd full_height = L::splat(samples.full_height), full_share = L::splat(samples.full_share);
    const vd per_height = L::splat(samples.share_per_height);
    // The vector that holds the sample counted once.
    const int once_first = rule.once >= 0 ? rule.once - rule.once % width : -1;
    int k1 = 0, k2 = 0;
    const auto vector_at = [&]<bool tail>(int first) {
      // Each point's interval, searched forward as the points go.
      const vd p1 = start + (count_up + first) * length, p2 = p1 + shift;
      const intervals at1 = intervals_of(p1, k1, end), at2 = intervals_of(p2, k2, end);
      const curve_at w1 = evaluate(samples.wave, at1, p1), w2 = evaluate(samples.wave, at2, p2);
      const curve_at c1 = evaluate(samples.across, at1, p1), c2 = evaluate(samples.across, at2, p2);
      const vd number = count_up + first;
      const vm full = (number > full_lo) & (number < full_end);
      const vd column = L::load(samples.height + first);
      const vd height = L::pick(full, full_height, column);
      vd share = L::pick(full, full_share, column * per_height);
      if constexpr (apodised)
        share = share * evaluate(samples.amplitude, at1, p1).value * evaluate(samples.amplitude, at2, p2).value;
      vd along = half_radians * (w1.slope - w2.slope) * length;
      vd across = half_radians * (c1.value - c2.value) * height / unit;
      if constexpr (tail) {
        // Past the count the points run off the row: nothing to add, no run to take into the
        // sincs.
        for (int i = samples.count - first; i < width; ++i) share[i] = along[i] = across[i] = 0;
      }
      const vd mean = share * sinc_of(along) * sinc_of(across);
      const vd path = w1.value - w2.value;
      const vd degrees = L::vabs(path) * per_path;
      const vd whole = floor_of(degrees + half);
      const vd in_turn = whole - turn * floor_of(whole * per_turn);
      vd real = twice * mean;
      if (first == once_first) real[rule.once - first] = mean[rule.once - first];
      const vd turned = L::pick(path >= L::splat(0), mean, -mean);
      // The whole degrees are whole numbers below 2^52, so adding 2^52 leaves them as the
      // low bits of the sum.
      const vd big = L::splat(0x1p52);
      vm g = (vm)(in_turn + big) - (vm)big;
      const L::vm near = degrees < far;
      if (L::any(~near))
        for (int i = 0; i < width; ++i)
          if (!near[i]) g[i] = otf_whole_degrees_far(degrees[i]);
      const vd re_terms = real * gather(sine_table + 90, g);
      for (int i = 0; i < width; ++i) re += re_terms[i];
      if constexpr (imaginary) {
        const vd im_terms = turned * gather(sine_table, g);
        for (int i = 0; i < width; ++i) im += im_terms[i];
      }
    };
    const int whole_vectors = samples.count - samples.count % width;
    for (int first = 0; first < whole_vectors; first += width) vector_at.template operator()<false>(first);
    if (whole_vectors < samples.count) vector_at.template operator()<true>(whole_vectors);
  }

  // Unsheared, each pair is one point taken twice: no phase, and no run along the row or
  // across it for the sincs, so each sample adds its share as the vector loop would add it,
  // the imaginary part nothing. The frequency 0 of every row, the transfer function's
  // normalisation, costs a sum of its shares.
  static void add_unsheared(const otf_samples& samples, const otf_sum_rule& rule, const double* sine_table,
                            double& re) {
    for (int s = 0; s < samples.count; ++s) {
      const int j = samples.first_sample + s;
      const double share = j >= samples.full_lo && j <= samples.full_hi ? samples.full_share
                                                                          : samples.height[s] * samples.share_per_height;
      re += (s == rule.once ? share : rule.twice * share) * sine_table[90];
    }
  }

  static void sums(const otf_samples& samples, const otf_sum_rule& rule, const double* sine_table, double& re,
                   double& im) {
    double sum_re = 0, sum_im = 0;
    const bool apodised = samples.amplitude.a != nullptr;
    if (samples.shift == 0 && !apodised && sine_table[0] == 0) add_unsheared(samples, rule, sine_table, sum_re);
    else if (rule.imaginary && apodised) add<true, true>(samples, rule, sine_table, sum_re, sum_im);
    else if (rule.imaginary) add<true, false>(samples, rule, sine_table, sum_re, sum_im);
    else if (apodised) add<false, true>(samples, rule, sine_table, sum_re, sum_im);
    else add<false, false>(samples, rule, sine_table, sum_re, sum_im);
    re += sum_re;
    im += sum_im;
  }
};

}  // namespace

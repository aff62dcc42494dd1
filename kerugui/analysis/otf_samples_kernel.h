// The body of the transfer function's sample sums, included by the two files that build it.
// The pairs' intervals, the row's parabolas there, the sincs, the whole degrees of the phases
// and the phasors' terms are worked out a vector at a time, lane by lane by the operations
// the plain loop makes; the terms go into running sums kept lane by lane, four of them
// whatever the build's width, so the two builds give the same sums.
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
  using vm = L::vm;
  static constexpr int width = L::width;
  static_assert(otf_sample_lanes % width == 0);
  // The build's vectors that make up the four running sums.
  static constexpr int sum_vectors = otf_sample_lanes / width;

  // floor(x) for 0 <= x < 2^52, exactly: the AVX rounding itself, or, in the baseline build
  // without it, adding and taking off 2^52, which rounds x to a whole number, one too many
  // where it rounded up.
  [[gnu::always_inline]] static vd floor_of(vd x) {
#ifdef __AVX2__
    return __builtin_ia32_roundpd256(x, 1);
#else
    const vd big = L::splat(0x1p52);
    const vd r = (x + big) - big;
    return r - (vd)((r > x) & (L::vm)L::splat(1.0));
#endif
  }
  // The whole numbers below 2^52 of x as the 64-bit integers of the lanes: adding 2^52
  // leaves them as the low bits of the sum.
  [[gnu::always_inline]] static vm whole_of(vd x) {
    const vd big = L::splat(0x1p52);
    return (vm)(x + big) - (vm)big;
  }

  // sin(t) / t lane by lane: the series to as many terms as the largest lane needs, the sine
  // in the lanes beyond the series' reach.
  [[gnu::always_inline]] static vd sinc_of(vd t) {
    using namespace sinc_detail;
    const vd t2 = t * t;
    if (!L::any(t2 > L::splat(0.25))) return series_sum<7>(t2);
    if (!L::any(t2 > L::splat(1))) return series_sum<9>(t2);
    if (!L::any(t2 > L::splat(4))) return series_sum<12>(t2);
    // Only a lane past 2 can be past the series' reach.
    vd s = series_sum<terms>(t2);
    const L::vm beyond = t2 > L::splat(last_series_square);
    if (L::any(beyond))
      for (int i = 0; i < width; ++i)
        if (beyond[i]) s[i] = __builtin_sin(t[i]) / t[i];
    return s;
  }

  // The intervals of a vector's places: each lane's, and, where they lie within the first
  // lane's interval and the one after it, that interval and the lanes in the next.
  struct intervals {
    vm at;
    int base;
    vd next;
  };

  // One number of a column in every lane.
  [[gnu::always_inline]] static vd splat_of(const double* at) {
#ifdef __AVX2__
    return (vd)_mm256_broadcast_sd(at);
#else
    return L::splat(*at);
#endif
  }

  // Where the knots stand evenly and a vector's places lie within a spacing, the first lane's
  // interval is the spacings counted from the first knot, rounded up (a place on a knot ends
  // the interval before it), and a lane lies in the next where it lies past that interval's
  // end: one comparison where the knots' ends would take three.
  struct even_knots {
    double knot, per_step, last;
  };
  [[gnu::always_inline]] static intervals even_intervals(vd p, const even_knots& e, const double* end) {
    double t = (p[0] - e.knot) * e.per_step;
    t = t > e.last ? e.last : t;
    t = t > 0 ? t : 0;
    intervals r;
    r.base = static_cast<int>(__builtin_ceil(t));
    const vm next = p > splat_of(end + r.base);
    r.next = (vd)next;
    r.at = r.base - next;
    return r;
  }
  // The intervals searched forward from interval k on (the first whose end is not before the
  // first lane's place), lane by lane.
  [[gnu::always_inline]] static void searched_intervals(vd p, int& k, const double* end, intervals& r) {
    for (int i = 0; i < width; ++i) {
      while (p[i] > end[k]) ++k;
      r.at[i] = k;
    }
  }

  // The lanes' numbers of a column of the intervals: where the lanes lie in an interval and the
  // next, the two numbers blended, where a gather or a permute across the vector's halves costs
  // several times as long on some processors; the columns are read past their last interval
  // (otf_curve_room).
  template <bool near>
  [[gnu::always_inline]] static vd gather(const double* column, const intervals& in) {
    if constexpr (near) {
#ifdef __AVX2__
      return (vd)_mm256_blendv_pd(_mm256_broadcast_sd(column + in.base), _mm256_broadcast_sd(column + in.base + 1),
                                  (__m256d)in.next);
#else
      return L::pick((vm)in.next, L::splat(column[in.base + 1]), L::splat(column[in.base]));
#endif
    }
    vd v;
    for (int i = 0; i < width; ++i) v[i] = column[in.at[i]];
    return v;
  }

  // A curve and its slope at p, the parabolas of the intervals k.
  struct curve_at {
    vd value, slope;
  };
  // 2 a p as a p added to itself, the same number to the bit.
  template <bool near>
  [[gnu::always_inline]] static curve_at evaluate(const otf_curve& curve, const intervals& k, vd p) {
    const vd a = gather<near>(curve.a, k), b = gather<near>(curve.b, k), c = gather<near>(curve.c, k);
    const vd ap = a * p;
    return {(ap + b) * p + c, (ap + ap) + b};
  }

  // The four running sums of the real and of the imaginary parts, kept lane by lane.
  struct running_sums {
    vd re[sum_vectors]{}, im[sum_vectors]{};
    // Their total, the lanes added as (0 + 1) + (2 + 3) whatever the build's width.
    void add_to(double& out_re, double& out_im) const {
      double re_lanes[otf_sample_lanes], im_lanes[otf_sample_lanes];
      for (int v = 0; v < sum_vectors; ++v)
        for (int i = 0; i < width; ++i) {
          re_lanes[v * width + i] = re[v][i];
          im_lanes[v * width + i] = im[v][i];
        }
      out_re += (re_lanes[0] + re_lanes[1]) + (re_lanes[2] + re_lanes[3]);
      out_im += (im_lanes[0] + im_lanes[1]) + (im_lanes[2] + im_lanes[3]);
    }
  };

  // The phasors of the lanes' whole degrees g, their real and imaginary parts apart.
  [[gnu::always_inline]] static void phasors_of(vm g, const otf_phasors& phasors, vd& cosine, vd& sine) {
#ifdef __AVX2__
    const double* t = &phasors.pair[0][0];
    const __m256d low = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(t + 2 * g[0])), _mm_load_pd(t + 2 * g[2]), 1);
    const __m256d high = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(t + 2 * g[1])), _mm_load_pd(t + 2 * g[3]), 1);
    cosine = (vd)_mm256_unpacklo_pd(low, high);
    sine = (vd)_mm256_unpackhi_pd(low, high);
#else
    for (int i = 0; i < width; ++i) {
      cosine[i] = phasors.pair[g[i]][0];
      sine[i] = phasors.pair[g[i]][1];
    }
#endif
  }

  // Adds a vector's terms to the running sums: the mean amplitudes turned by the paths' whole
  // degrees, the real parts taken twice but that of the sample counted once.
  template <bool imaginary>
  [[gnu::always_inline]] static void add_terms(vd mean, vd path, int first, const otf_sum_rule& rule,
                                               const otf_phasors& phasors, running_sums& sums) {
    const vd degrees = L::vabs(path) * L::splat(rule.degrees_per_path);
    const vd whole = floor_of(degrees + L::splat(0.5));
    const vd in_turn = whole - L::splat(360) * floor_of(whole * L::splat(1.0 / 360));
    vd real = L::splat(rule.twice) * mean;
    if (rule.once >= first && rule.once < first + width) real[rule.once - first] = mean[rule.once - first];
    vm g = whole_of(in_turn);
    const L::vm within = degrees < L::splat(0x1p40);
    if (L::any(~within))
      for (int i = 0; i < width; ++i)
        if (!within[i]) g[i] = otf_whole_degrees_far(degrees[i]);
    vd cosine, sine;
    phasors_of(g, phasors, cosine, sine);
    const int v = (first / width) % sum_vectors;
    sums.re[v] += real * cosine;
    if constexpr (imaginary) sums.im[v] += L::pick(path >= L::splat(0), mean, -mean) * sine;
  }

  // The lanes past the count are cleared and add nothing. The whole vectors and the last, part
  // filled one, are built apart, as are apodised rows and rows whose knots stand unevenly, so
  // that no vector tests for any of them.
  template <bool imaginary, bool apodised, bool even>
  static void add(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors, double& re,
                  double& im) {
    const vd half_radians = L::splat(rule.half_radians_per_path), length = L::splat(samples.step);
    const vd per_unit = L::splat(1 / rule.unit), start = L::splat(samples.first), shift = L::splat(samples.shift);
    const double* end = samples.end;
    const even_knots knots{samples.knot, 1 / samples.knot_step, static_cast<double>(samples.last_interval)};
    vd count_up;
    for (int i = 0; i < width; ++i) count_up[i] = samples.first_sample + i + 0.5;
    const vd full_lo = L::splat(samples.full_lo), full_end = L::splat(samples.full_hi + 1.0);
    const vd full_height = L::splat(samples.full_height), full_share = L::splat(samples.full_share);
    const vd per_height = L::splat(samples.share_per_height);
    int k1 = 0, k2 = 0;
    running_sums sums;
    const auto vector_at = [&]<bool tail>(int first) __attribute__((always_inline)) {
      const vd p1 = start + (count_up + first) * length, p2 = p1 + shift;
      intervals at1, at2;
      if constexpr (even) {
        at1 = even_intervals(p1, knots, end);
        at2 = even_intervals(p2, knots, end);
      } else {
        searched_intervals(p1, k1, end, at1);
        searched_intervals(p2, k2, end, at2);
      }
      const curve_at w1 = evaluate<even>(samples.wave, at1, p1), w2 = evaluate<even>(samples.wave, at2, p2);
      const vd c1 = evaluate<even>(samples.across, at1, p1).value, c2 = evaluate<even>(samples.across, at2, p2).value;
      const vd number = count_up + first;
      const vm full = (number > full_lo) & (number < full_end);
      const vd column = L::load(samples.height + first);
      const vd height = L::pick(full, full_height, column);
      vd share = L::pick(full, full_share, column * per_height);
      if constexpr (apodised)
        share = share * evaluate<even>(samples.amplitude, at1, p1).value * evaluate<even>(samples.amplitude, at2, p2).value;
      vd along = half_radians * (w1.slope - w2.slope) * length;
      vd across = half_radians * (c1 - c2) * height * per_unit;
      if constexpr (tail) {
        // Past the count the points run off the row: nothing to add, no run to take into the
        // sincs.
        for (int i = samples.count - first; i < width; ++i) share[i] = along[i] = across[i] = 0;
      }
      add_terms<imaginary>(share * sinc_of(along) * sinc_of(across), w1.value - w2.value, first, rule, phasors, sums);
    };
    const int whole_vectors = samples.count - samples.count % width;
    for (int first = 0; first < whole_vectors; first += width) vector_at.template operator()<false>(first);
    if (whole_vectors < samples.count) vector_at.template operator()<true>(whole_vectors);
    sums.add_to(re, im);
  }

  // Unsheared, each pair is one point taken twice: no phase, and no run along the row or
  // across it for the sincs, so each sample adds its share as the vector loop would add it,
  // the imaginary part nothing. The frequency 0 of every row, the transfer function's
  // normalisation, costs a sum of its shares.
  static double unsheared_term(int s, double share, const otf_sum_rule& rule, const otf_phasors& phasors) {
    return (s == rule.once ? share : rule.twice * share) * phasors.pair[0][0];
  }
  static void add_unsheared(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors,
                            double& re) {
    for (int s = 0; s < samples.count; ++s) {
      const int j = samples.first_sample + s;
      const double share = j >= samples.full_lo && j <= samples.full_hi ? samples.full_share
                                                                        : samples.height[s] * samples.share_per_height;
      re += unsheared_term(s, share, rule, phasors);
    }
  }

  // The sums from samples by part: the parts weighed lane by lane, then as above.
  template <bool imaginary>
  static void add_parts(const otf_part_samples& samples, const double* weight, const otf_sum_rule& rule,
                        const otf_phasors& phasors, double& re, double& im) {
    const vd w1 = L::splat(weight[0]), w2 = L::splat(weight[1]), w3 = L::splat(weight[2]);
    const auto weighed = [&](const double* const(&part)[otf_wave_parts], int first) {
      return L::load(part[0] + first) + w1 * L::load(part[1] + first) + w2 * L::load(part[2] + first) +
             w3 * L::load(part[3] + first);
    };
    running_sums sums;
    for (int first = 0; first < samples.count; first += width) {
      const vd mean = L::load(samples.share + first) * sinc_of(weighed(samples.along, first)) *
                      sinc_of(weighed(samples.across, first));
      add_terms<imaginary>(mean, weighed(samples.path, first), first, rule, phasors, sums);
    }
    sums.add_to(re, im);
  }

  static void part_sums(const otf_part_samples& samples, const double* weight, const otf_sum_rule& rule,
                        const otf_phasors& phasors, double& re, double& im) {
    double sum_re = 0, sum_im = 0;
    if (!samples.sheared)
      for (int s = 0; s < samples.count; ++s) sum_re += unsheared_term(s, samples.share[s], rule, phasors);
    else if (rule.imaginary) add_parts<true>(samples, weight, rule, phasors, sum_re, sum_im);
    else add_parts<false>(samples, weight, rule, phasors, sum_re, sum_im);
    re += sum_re;
    im += sum_im;
  }

  template <bool imaginary, bool apodised>
  static void add_by_knots(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors,
                           double& re, double& im) {
    if (samples.knot_step > 0 && 3 * samples.step < samples.knot_step)
      add<imaginary, apodised, true>(samples, rule, phasors, re, im);
    else add<imaginary, apodised, false>(samples, rule, phasors, re, im);
  }

  static void sums(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors, double& re,
                   double& im) {
    double sum_re = 0, sum_im = 0;
    const bool apodised = samples.amplitude.a != nullptr;
    if (samples.shift == 0 && !apodised && phasors.pair[0][1] == 0) add_unsheared(samples, rule, phasors, sum_re);
    else if (rule.imaginary && apodised) add_by_knots<true, true>(samples, rule, phasors, sum_re, sum_im);
    else if (rule.imaginary) add_by_knots<true, false>(samples, rule, phasors, sum_re, sum_im);
    else if (apodised) add_by_knots<false, true>(samples, rule, phasors, sum_re, sum_im);
    else add_by_knots<false, false>(samples, rule, phasors, sum_re, sum_im);
    re += sum_re;
    im += sum_im;
  }
};

}  // namespace

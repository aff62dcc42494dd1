// The transfer function's sample sums, a vector at a time (from the row's curves, and from its
// samples kept by wavefront part), against the same sums taken sample
// by sample as the plain loop takes them (interval searched forward, parabolas, sincs, whole
// degrees of the sine table), and the AVX2 build against the baseline build to the last bit:
// rows whose vectors pass one knot, two, or many (a coarse row against a fine shear), rows
// whose knots stand unevenly (a point missing), counts
// that leave part of the last vector empty, the sample counted once, the imaginary parts
// left out, amplitudes, phase runs beyond the series' reach and phases beyond the kernel's, and
// rows without a shear (frequency 0), whose sums are their shares.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis/exact_remainder.h"
#include "analysis/otf_part_samples.h"
#include "analysis/otf_samples.h"

namespace {

struct row_case {
  const char* what;
  int knots;           // intervals + 1, a spacing apart from 0
  double step, shift;  // of the samples (lattice units)
  int count, first_sample;
  double bend;    // of the wavefront's parabolas (lens units per lattice unit squared)
  double offset;  // added to the wavefront (lens units)
  bool amplitude, imaginary;
  int once;
  int missing = -1;  // a knot left out (a point missing within the row): the others uneven
};

struct row_data {
  std::vector<double> knot, end, wave[3], across[3], amplitude[3], height;
  otf_samples samples{};
};

// Parabolas that change from interval to interval, the band's height varying towards the row's
// ends and full from its fourth sample to its middle one.
row_data make_row(const row_case& c) {
  row_data r;
  for (int k = 0; k < c.knots; ++k)
    if (k != c.missing) r.knot.push_back(k);
  const int intervals = static_cast<int>(r.knot.size()) - 1;
  r.end.assign(r.knot.begin() + 1, r.knot.end() - 1);
  r.end.insert(r.end.end(), otf_curve_room + 1, std::numeric_limits<double>::infinity());
  for (int k = 0; k < intervals; ++k) {
    const double t = 0.37 * k;
    r.wave[0].push_back(c.bend * (1 + 0.3 * std::sin(t)));
    r.wave[1].push_back(-0.8 * c.bend * k + 0.01 * std::cos(t));
    r.wave[2].push_back(c.offset + 0.02 * k);
    r.across[0].push_back(1e-4 * std::cos(t));
    r.across[1].push_back(0.003 * std::sin(2 * t));
    r.across[2].push_back(0.05 + 0.001 * k);
    r.amplitude[0].push_back(-0.001);
    r.amplitude[1].push_back(0.002);
    r.amplitude[2].push_back(0.9 + 0.01 * std::sin(t));
  }
  // The room the kernel reads past the last interval, as the program's curves have it: numbers
  // no interval holds, which would show in the sums if a lane took them.
  for (std::vector<double>* column : {r.wave, r.across, r.amplitude})
    for (int i = 0; i < 3; ++i) column[i].insert(column[i].end(), otf_curve_room, 1e3);
  const int padded = (c.count + otf_sample_lanes - 1) / otf_sample_lanes * otf_sample_lanes;
  r.height.assign(padded, 0.0);
  for (int s = 0; s < c.count; ++s) r.height[s] = 0.1 * (1 - 0.05 * std::cos(0.3 * s));
  otf_samples& q = r.samples;
  q.full_lo = c.first_sample + 3;
  q.full_hi = c.first_sample + c.count / 2;
  q.full_height = 0.11;
  q.full_share = 0.26;
  q.share_per_height = 2.4;
  // Where the band is full the column is not read: a number there that no height can be.
  for (int s = 0; s < c.count; ++s)
    if (c.first_sample + s >= q.full_lo && c.first_sample + s <= q.full_hi) r.height[s] = 1e6;
  q.count = c.count;
  q.first_sample = c.first_sample;
  q.first = 0.2;
  q.step = c.step;
  q.shift = c.shift;
  q.end = r.end.data();
  q.knot = r.end[0];
  q.knot_step = c.missing < 0 ? 1 : 0;
  q.last_interval = intervals - 1;
  q.wave = {r.wave[0].data(), r.wave[1].data(), r.wave[2].data()};
  q.across = {r.across[0].data(), r.across[1].data(), r.across[2].data()};
  q.amplitude =
      c.amplitude ? otf_curve{r.amplitude[0].data(), r.amplitude[1].data(), r.amplitude[2].data()} : otf_curve{};
  q.height = r.height.data();
  return r;
}

// The plain loop: sample after sample, each point's interval searched forward.
void plain_sums(const otf_samples& q, const std::vector<double>& knot, const otf_sum_rule& rule, const double* table,
                double& re, double& im) {
  const int last = static_cast<int>(knot.size()) - 2;
  int k1 = 0, k2 = 0;
  const auto at = [](const otf_curve& c, int k, double p) { return (c.a[k] * p + c.b[k]) * p + c.c[k]; };
  const auto slope = [](const otf_curve& c, int k, double p) { return 2 * c.a[k] * p + c.b[k]; };
  const auto sinc = [](double t) { return t == 0 ? 1.0 : std::sin(t) / t; };
  for (int s = 0; s < q.count; ++s) {
    const double p1 = q.first + (q.first_sample + s + 0.5) * q.step, p2 = p1 + q.shift;
    while (k1 < last && p1 > knot[k1 + 1]) ++k1;
    while (k2 < last && p2 > knot[k2 + 1]) ++k2;
    const bool full = q.first_sample + s >= q.full_lo && q.first_sample + s <= q.full_hi;
    const double height = full ? q.full_height : q.height[s];
    double a = full ? q.full_share : height * q.share_per_height;
    if (q.amplitude.a) a *= at(q.amplitude, k1, p1) * at(q.amplitude, k2, p2);
    a *= sinc(rule.half_radians_per_path * (slope(q.wave, k1, p1) - slope(q.wave, k2, p2)) * q.step);
    a *= sinc(rule.half_radians_per_path * (at(q.across, k1, p1) - at(q.across, k2, p2)) * height / rule.unit);
    const double path = at(q.wave, k1, p1) - at(q.wave, k2, p2);
    const int g = whole_degrees(std::fabs(path) * rule.degrees_per_path);
    re += (s == rule.once ? 1.0 : rule.twice) * a * table[g + 90];
    if (rule.imaginary) im += (path >= 0 ? a : -a) * table[g];
  }
}

TEST(otf_samples, vector_sums_match_the_plain_loop_and_both_builds_agree_to_the_bit) {
  double table[452];
  for (int i = 0; i < 452; ++i) table[i] = std::sin(i * std::numbers::pi / 180.0);
  otf_phasors phasors;
  for (int g = 0; g <= 360; ++g) {
    phasors.pair[g][0] = table[g + 90];
    phasors.pair[g][1] = table[g];
  }
  const row_case cases[] = {
      {"a row at four samples a spacing", 12, 0.25, 1.3, 40, 0, 0.002, 0.0, false, true, -1},
      {"a shear short of a spacing", 12, 0.25, 0.1, 41, 1, 0.002, 0.0, false, true, -1},
      {"vectors passing many knots", 40, 2.7, 5.0, 13, 0, 0.002, 0.0, false, true, -1},
      {"vectors passing two knots", 20, 0.45, 1.3, 30, 0, 0.002, 0.0, false, true, -1},
      {"a knot missing within the row", 12, 0.25, 1.3, 40, 0, 0.002, 0.0, false, true, -1, 5},
      {"a knot missing, apodised and mirrored", 12, 0.25, 0.7, 37, 2, 0.002, 0.0, true, false, 36, 6},
      {"one sample", 4, 0.25, 0.5, 1, 3, 0.002, 0.0, false, true, -1},
      {"a mirrored row, its last sample once", 12, 0.25, 1.3, 23, 0, 0.002, 0.0, false, false, 22},
      {"apodised", 12, 0.25, 0.7, 38, 2, 0.002, 0.0, true, true, -1},
      {"phase runs beyond the series", 12, 0.25, 1.3, 40, 0, 0.5, 0.0, false, true, -1},
      {"phases beyond the kernel's reach", 12, 0.25, 1.3, 17, 0, 0.002, 1e12, false, true, -1},
      {"nothing to add", 12, 0.25, 1.3, 0, 0, 0.002, 0.0, false, true, -1},
      {"unsheared (frequency 0)", 12, 0.25, 0.0, 43, 0, 0.002, 0.0, false, true, -1},
      {"unsheared, a mirrored row, its last sample once", 12, 0.25, 0.0, 22, 0, 0.002, 0.0, false, false, 21},
      {"unsheared and apodised", 12, 0.25, 0.0, 38, 2, 0.002, 0.0, true, true, -1},
  };
  const otf_sample_fn builds[] = {otf_sample_sums_baseline, otf_sample_sums_avx2};
  const bool avx2 = __builtin_cpu_supports("avx2");
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.what);
    row_data row = make_row(c);
    const otf_sum_rule rule{360000 / 0.5876, 1000 * std::numbers::pi / 0.5876, 0.05, c.once >= 0 ? 2.0 : 1.0, c.once,
                            c.imaginary};
    double plain_re = 0.5, plain_im = -0.25;
    plain_sums(row.samples, row.knot, rule, table, plain_re, plain_im);
    double build_re[2] = {0.5, 0.5}, build_im[2] = {-0.25, -0.25};
    for (int b = 0; b < (avx2 ? 2 : 1); ++b) {
      SCOPED_TRACE(b == 0 ? "baseline" : "AVX2");
      builds[b](row.samples, rule, phasors, build_re[b], build_im[b]);
      EXPECT_NEAR(build_re[b], plain_re, 1e-12 * (1 + std::fabs(plain_re)));
      EXPECT_NEAR(build_im[b], plain_im, 1e-12 * (1 + std::fabs(plain_im)));
      // Unsheared, every term is the share the plain loop adds, summed apart in the same order
      // and then added, to the bit.
      if (c.shift == 0) {
        double apart_re = 0, apart_im = 0;
        plain_sums(row.samples, row.knot, rule, table, apart_re, apart_im);
        EXPECT_EQ(build_re[b], 0.5 + apart_re);
      }
      if (!c.imaginary) {
        EXPECT_EQ(build_im[b], -0.25);
      }
    }
    if (avx2) {
      EXPECT_EQ(build_re[0], build_re[1]);
      EXPECT_EQ(build_im[0], build_im[1]);
    }
    // The row's curves split in four parts and weighed again, its samples kept by part as the
    // program keeps them for shears asked again: the plain loop's sums over the weighed curves.
    const double weight[3] = {0.5, 1e-3, -2e-3};
    std::vector<double> parts[2][otf_wave_parts][3], weighed[2][3];
    otf_curve part_curves[2][otf_wave_parts];
    for (int kind = 0; kind < 2; ++kind) {
      for (int c = 0; c < 3; ++c) {
        const std::vector<double>& own = kind == 0 ? row.wave[c] : row.across[c];
        const std::vector<double>& other = kind == 0 ? row.across[c] : row.wave[c];
        for (double v : own) parts[kind][0][c].push_back(0.5 * v);
        parts[kind][1][c] = own;
        parts[kind][2][c] = other;
        parts[kind][3][c] = row.amplitude[c];
        for (std::size_t i = 0; i < own.size(); ++i)
          weighed[kind][c].push_back(parts[kind][0][c][i] + weight[0] * parts[kind][1][c][i] +
                                     weight[1] * parts[kind][2][c][i] + weight[2] * parts[kind][3][c][i]);
      }
      for (int p = 0; p < otf_wave_parts; ++p)
        part_curves[kind][p] = {parts[kind][p][0].data(), parts[kind][p][1].data(), parts[kind][p][2].data()};
    }
    otf_samples weighed_row = row.samples;
    weighed_row.wave = {weighed[0][0].data(), weighed[0][1].data(), weighed[0][2].data()};
    weighed_row.across = {weighed[1][0].data(), weighed[1][1].data(), weighed[1][2].data()};
    double weighed_re = 0.5, weighed_im = -0.25;
    plain_sums(weighed_row, row.knot, rule, table, weighed_re, weighed_im);
    otf_part_store store;
    store.rows.emplace_back();
    store.append(row.samples, part_curves[0], part_curves[1], rule.half_radians_per_path, rule.unit, rule.once, 0);
    const otf_part_fn part_builds[] = {otf_part_sums_baseline, otf_part_sums_avx2};
    double part_re[2] = {0.5, 0.5}, part_im[2] = {-0.25, -0.25};
    for (int b = 0; b < (avx2 ? 2 : 1); ++b) {
      SCOPED_TRACE(b == 0 ? "baseline, by part" : "AVX2, by part");
      part_builds[b](store.at(store.rows[0][0]), weight, rule, phasors, part_re[b], part_im[b]);
      // A wavefront 1e12 out loses in the weighed curves the digits of the paths that the
      // parts' own differences keep: there the two builds are held to each other alone.
      if (c.offset == 0) {
        EXPECT_NEAR(part_re[b], weighed_re, 1e-12 * (1 + std::fabs(weighed_re)));
        EXPECT_NEAR(part_im[b], weighed_im, 1e-12 * (1 + std::fabs(weighed_im)));
      }
      if (!c.imaginary) {
        EXPECT_EQ(part_im[b], -0.25);
      }
    }
    if (avx2) {
      EXPECT_EQ(part_re[0], part_re[1]);
      EXPECT_EQ(part_im[0], part_im[1]);
    }
  }
}

}  // namespace

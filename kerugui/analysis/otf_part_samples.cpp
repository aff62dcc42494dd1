#include "analysis/otf_part_samples.h"

namespace {

double value_at(const otf_curve& c, int k, double p) { return (c.a[k] * p + c.b[k]) * p + c.c[k]; }
double slope_at(const otf_curve& c, int k, double p) { return 2 * c.a[k] * p + c.b[k]; }

}  // namespace

void otf_part_store::append(const otf_samples& samples, const otf_curve (&wave)[otf_wave_parts],
                            const otf_curve (&across)[otf_wave_parts], double half_radians_per_path, double unit,
                            int once, int frequency) {
  const int n = samples.count;
  const std::size_t padded = static_cast<std::size_t>((n + otf_sample_lanes - 1) / otf_sample_lanes * otf_sample_lanes);
  const bool sheared = samples.shift != 0;
  otf_part_block block{frequency, n, once, sheared, numbers.size()};
  numbers.resize(numbers.size() + padded * (sheared ? 1 + 3 * otf_wave_parts : 1), 0.0);
  double* column = numbers.data() + block.at;
  const auto part_column = [&](int kind, int p) { return column + padded * (1 + kind * otf_wave_parts + p); };
  int k1 = 0, k2 = 0;
  for (int s = 0; s < n; ++s) {
    const int j = samples.first_sample + s;
    const double p1 = samples.first + (j + 0.5) * samples.step, p2 = p1 + samples.shift;
    while (p1 > samples.end[k1]) ++k1;
    while (p2 > samples.end[k2]) ++k2;
    const bool full = j >= samples.full_lo && j <= samples.full_hi;
    const double height = full ? samples.full_height : samples.height[s];
    double share = full ? samples.full_share : height * samples.share_per_height;
    if (samples.amplitude.a) share = share * value_at(samples.amplitude, k1, p1) * value_at(samples.amplitude, k2, p2);
    column[s] = share;
    if (!sheared) continue;
    for (int p = 0; p < otf_wave_parts; ++p) {
      part_column(0, p)[s] = value_at(wave[p], k1, p1) - value_at(wave[p], k2, p2);
      part_column(1, p)[s] =
          half_radians_per_path * (slope_at(wave[p], k1, p1) - slope_at(wave[p], k2, p2)) * samples.step;
      part_column(2, p)[s] =
          half_radians_per_path * (value_at(across[p], k1, p1) - value_at(across[p], k2, p2)) * height / unit;
    }
  }
  rows.back().push_back(block);
}

otf_part_samples otf_part_store::at(const otf_part_block& block) const {
  const std::size_t padded =
      static_cast<std::size_t>((block.count + otf_sample_lanes - 1) / otf_sample_lanes * otf_sample_lanes);
  const double* column = numbers.data() + block.at;
  otf_part_samples samples{block.count, block.sheared, column, {}, {}, {}};
  if (block.sheared)
    for (int p = 0; p < otf_wave_parts; ++p) {
      samples.path[p] = column + padded * (1 + p);
      samples.along[p] = column + padded * (1 + otf_wave_parts + p);
      samples.across[p] = column + padded * (1 + 2 * otf_wave_parts + p);
    }
  return samples;
}

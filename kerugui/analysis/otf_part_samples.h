// The transfer function's samples by wavefront part (otf_part_samples), kept for a row and
// frequency while the stored rays and the asked shears stay the same: a table asked again, or
// a scan that weighs the same rays' parts otherwise, spends each call on the weighing and the
// phasors alone.
#pragma once

#include <cstddef>
#include <vector>

#include "analysis/otf_samples.h"

// Where a row's samples at one frequency stand in a store's numbers.
struct otf_part_block {
  int frequency = 0;  // its number in the call's table
  int count = 0;
  int once = -1;  // the sample counted once, as otf_sum_rule says
  bool sheared = false;
  std::size_t at = 0;
};

// The samples of the whole call, row by row, each row's frequencies in order.
struct otf_part_store {
  std::vector<double> numbers;
  std::vector<std::vector<otf_part_block>> rows;

  // Appends a row's samples at a frequency, from its curves by part at the samples' points
  // (the intervals found as the sums' kernel finds them), to the last row. wave and across
  // are the parts' curves; samples' own curves are not read.
  void append(const otf_samples& samples, const otf_curve (&wave)[otf_wave_parts],
              const otf_curve (&across)[otf_wave_parts], double half_radians_per_path, double unit, int once,
              int frequency);
  // The samples of a block, as the sums take them.
  otf_part_samples at(const otf_part_block& block) const;
};

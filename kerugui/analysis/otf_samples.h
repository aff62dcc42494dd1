// The samples of one row's sheared overlap at one frequency, worked out side by side so that
// the transfer function's sums take them a vector at a time. Plain data only, as the kernel
// is built twice (see raytrace/lane_vectors.h).
#pragma once

// The widest build's lanes: the band's columns are padded to a multiple of them.
constexpr int otf_sample_lanes = 4;

// A row's piecewise parabolas: interval k takes (a[k] p + b[k]) p + c[k] for places up to
// end[k] (the samples' end column: the last interval's end and the otf_curve_room after it
// infinite). Each column holds otf_curve_room finite numbers past its last interval, which
// the kernel reads with the intervals before them.
constexpr int otf_curve_room = 3;
struct otf_curve {
  const double *a, *b, *c;
};

// Samples s = 0 .. count - 1 of a row: the pair of points first + (s + first_sample + 0.5)
// step and that plus shift (lattice units along the row), each standing for its share of the
// overlap. The samples numbered full_lo to full_hi (numbered as first_sample counts them) lie
// where the overlap fills the row's band: they take its full height and share; the others
// their height from the column and their share as that height times share_per_height. The
// column holds finite numbers, those of the full samples whatever they are, with room to a
// multiple of otf_sample_lanes past the count.
struct otf_samples {
  int count;
  int first_sample;
  double first, step, shift;
  const double* end;    // where each interval ends, as otf_curve says
  // Where the knots stand a lattice spacing apart (end[k] = knot + k knot_step for the
  // intervals 0 .. last_interval - 1, the last running on), each point's interval is worked out
  // instead of searched for; a knot_step of 0 says they do not.
  double knot, knot_step;
  int last_interval;
  otf_curve wave;       // the wavefront (lens units)
  otf_curve across;     // its rate across the rows (per lattice unit)
  otf_curve amplitude;  // a null when the pupil is not apodised
  int full_lo, full_hi;
  double full_height, full_share, share_per_height;
  const double* height;  // the overlap's height in the row's band (pupil radii), from sample 0
};

// What turns the samples into phasors and how these add up: the real parts taken twice (a
// mirrored pair standing for its image as well) except that of sample once, the imaginary
// parts only when wanted.
struct otf_sum_rule {
  double degrees_per_path;
  double half_radians_per_path;
  double unit;  // pupil radii per lattice unit
  double twice;
  int once;  // the sample s counted once; -1: none
  bool imaginary;
};

// A row's samples at one frequency by what of them stays while the stored rays stay, so that
// a call that asks the same rows at the same shears again only weighs the wavefront's parts:
// each sample's share (the overlap's, the pupil's amplitudes at its two points taken in), and
// by part of the wavefront the pair's difference of it (lens units), of half its phase run
// along the sample and of half its run across the sample's height (radians). Columns of
// count numbers, zeros to a multiple of otf_sample_lanes past it. Unsheared (frequency 0),
// each pair is one point taken twice and the share column alone is kept.
constexpr int otf_wave_parts = 4;
struct otf_part_samples {
  int count;
  bool sheared;
  const double* share;
  const double* path[otf_wave_parts];
  const double* along[otf_wave_parts];
  const double* across[otf_wave_parts];
};

// The phasors of whole degrees 0 .. 360 as the sine table gives them, each (cos, sin) side by
// side, so that one load takes both parts of a sample's term.
struct otf_phasors {
  alignas(16) double pair[361][2];
};

// Adds to re and im the sum of the samples' mean phasors: the share times the pair's
// amplitudes, shrunk by the sinc of half the phase run along the sample's length and by that
// of half the run across its height, turned by the pair's wavefront difference in whole
// degrees. The terms are summed in otf_sample_lanes running sums, sample s in sum s mod
// otf_sample_lanes, which are then added as (0 + 1) + (2 + 3): both builds give the same sums.
using otf_sample_fn = void (*)(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors,
                               double& re, double& im);
void otf_sample_sums_avx2(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors, double& re,
                          double& im);
void otf_sample_sums_baseline(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors,
                              double& re, double& im);

// The same sums from samples by part, each sample's numbers the parts' weighed as a curve of
// the parts is (part 0 plus weight[i] times part i + 1).
using otf_part_fn = void (*)(const otf_part_samples& samples, const double* weight, const otf_sum_rule& rule,
                             const otf_phasors& phasors, double& re, double& im);
void otf_part_sums_avx2(const otf_part_samples& samples, const double* weight, const otf_sum_rule& rule,
                        const otf_phasors& phasors, double& re, double& im);
void otf_part_sums_baseline(const otf_part_samples& samples, const double* weight, const otf_sum_rule& rule,
                            const otf_phasors& phasors, double& re, double& im);

// Whole degrees of a phase of a degrees (a >= 0) beyond the kernel's reach (2^40 degrees and
// more), built with the baseline code; 0 for a phase that is no number.
int otf_whole_degrees_far(double a);

// Whether a pupil lattice samples the wavefront finely enough for the diffraction figures
// built on it. The figures take the wavefront's phasor at each lattice point; where the
// wavefront turns by more than half a wave between neighbours the phasors alias (a strongly
// aberrated lens gives a Strehl ratio two or three times too high, a spread function with its
// peak off the axis of a symmetric lens) and nothing in the figures shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "analysis/spot_store.h"

constexpr int msg_lattice_under_samples = -2449;      // spot-ray lattice: grid divisions
constexpr int msg_lattice_beyond_store = -2999;       // no lattice the store holds would do
constexpr int msg_pupil_grid_under_samples = -2448;   // FFT pupil grid: grid and samples across
constexpr int msg_pupil_rim_rough = -2404;            // too few samples across for the rim
constexpr int msg_image_under_samples = -2405;        // the pupil fills more than half the grid
constexpr int msg_pupil_grid_beyond_largest = -2996;  // not even the largest grid would do
constexpr int msg_lattice_refined = -2427;

// The largest change of the wavefront between neighbouring lattice points that the figures
// take as sampled (waves).
constexpr double wavefront_step_limit = 0.5;

// The changes of a wavefront between the neighbouring points of a lattice, along the rows and
// then along the columns, in an order that depends only on where the points are: the changes
// of two wavefronts on the same points pair up.
struct lattice_changes {
  std::vector<double> rows, columns;
  // The lattice is mirrored about a line across the rows: each change along them comes again
  // negated, and only one of the two is held.
  bool rows_mirrored = false;
};

// The largest step of the wavefront path + weight x focus, from their changes between the same
// neighbours (focus empty: none): the largest change between neighbours along the rows and
// columns once the wavefront's tilt (its mean slope along each) is taken off, as the tilt
// only moves the image.
double largest_step(const lattice_changes& path, const lattice_changes& focus, double weight);

// The points of a square lattice and the wavefront there in waves, laid out in a box given
// beforehand, so that adding a point is a store: the FFT grid judges every one of its pupil
// samples.
class lattice_wavefront {
 public:
  // The box of columns x rows places whose first place is (first_column, first_row).
  lattice_wavefront(long first_column, long first_row, long columns, long rows);
  // A point inside the box.
  void add(long column, long row, double waves) {
    waves_[static_cast<std::size_t>(row - r0_) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - c0_)] = waves;
  }
  // The largest change between neighbours along the rows and columns with the tilt left on:
  // where the picture is centred on the chief ray's image point, as an FFT grid is, the tilt
  // moves the spread function towards the grid's edge.
  double largest_change() const;

 private:
  long c0_, r0_, columns_, rows_;
  std::vector<double> waves_;  // by place; NaN where no point was added
};

// The largest step of the stored spot rays' wavefront on their lattice at focus shift z (lens
// units), as the phasor sums take it there, for wavelength k or, at or above the number of
// slots, the largest over the wavelengths with rays. reach is the farthest image point from
// the centroid that the sums are taken at: the tilt towards it turns the phasors of
// neighbouring rays apart too, and where it turns them by half a wave the spread function's
// next alias falls on that point.
double spot_lattice_step(int k, double z = 0.0, double reach = 0.0);
// The largest of spot_lattice_step over the foci, judged at only those foci that can hold it.
double spot_lattice_largest_step(int k, const std::vector<double>& foci, double reach = 0.0);

// The largest lattice step at which the transfer function's interpolation between the
// rays holds it within 0.01 of an independent pupil integration: the wavefront's steepest
// turn at the rim of a strongly aberrated pupil (the Cooke triplet on the axis at 0.486 um)
// is the last to converge, and at half a wave it is still 0.014 off.
constexpr double transfer_step_limit = 0.3;

// The grid divisions that would bring a wavefront of lattice step step (waves) taken on
// count divisions within limit, at most most but never fewer than count: the count itself
// when it is within already.
double sufficient_divisions(double step, double count, double limit, double most);

// The lattice a diffraction result from the stored spot rays is worked out on, and its
// verdict. The result names its wavelength (or the mix) and the focus shifts it is worked
// out at; where the spot diagram's lattice turns the wavefront there by more than the limit
// between neighbouring rays, a spot diagram on a finer one stands in for the user's while the
// result is worked out, judged again on its own rays (a coarse lattice's rays stop short of
// the rim, where the wavefront turns fastest), up to 128 divisions. finish() prints what was
// done: the lattice refined, or the warning with a count of grid divisions that samples the
// wavefront, and gives the user's diagram back. Every such result takes its lattice from
// here, so that one physical state gets one answer: a focus shift is judged as the same
// defocus made by moving the image. The verdict and the finer diagram are kept while the
// user's diagram stays the same (its serial): asked again with the same wavelength, foci and
// reach, a result is worked out on them as they stand.
class spot_diffraction_lattice {
 public:
  spot_diffraction_lattice(int k, std::initializer_list<double> foci, double reach = 0.0,
                           double limit = wavefront_step_limit, double fewest = 0.0);
  spot_diffraction_lattice(int k, const std::vector<double>& foci, double reach = 0.0,
                           double limit = wavefront_step_limit, double fewest = 0.0);
  ~spot_diffraction_lattice();
  spot_diffraction_lattice(const spot_diffraction_lattice&) = delete;
  spot_diffraction_lattice& operator=(const spot_diffraction_lattice&) = delete;

  // 0, or the reported status of a spot diagram that could not be made on the finer lattice
  // (the user's is back then).
  int status() const { return status_; }
  // After the result: its note and the user's diagram back.
  void finish();

 private:
  // The diagram on the given divisions in the store, the user's held: 0 or the status of a
  // generation that failed.
  int stand_in(double divisions);
  // A failed stand-in ends the verdict with the user's diagram back: whether status is one.
  bool give_up_on(int status);
  // The user's diagram back in the store; the finer one kept when keep is set.
  void give_back(bool keep);
  int k_;
  std::vector<double> foci_;
  double reach_, limit_, divisions_, refined_, step_ = 0;
  std::uint64_t serial_, standing_serial_ = 0;
  held_spot_diagram users_;
  int status_ = 0;
  bool finished_ = false;
};

// A report turns the listing off while it draws through other commands; what the verdict says
// about a picture is still for the user to read. While a hold lives, the verdict lists as the
// user had the listing (the outermost report's, where reports draw inside reports).
class verdict_listing_hold {
 public:
  explicit verdict_listing_hold(int user_listing);
  ~verdict_listing_hold();
  verdict_listing_hold(const verdict_listing_hold&) = delete;
  verdict_listing_hold& operator=(const verdict_listing_hold&) = delete;

 private:
  int previous_;
};

// The verdict on an FFT point-spread grid of n samples with m pupil samples across for
// wavelength k or the weighted mix, whose pupil lattice turned the wavefront by step waves
// between neighbours: nothing when it samples the wavefront and the image, else the warning
// with a grid and a count of pupil samples that do (checked on their own lattice). The
// warning names what falls short: the wavefront's steps, a rim drawn with too few samples,
// or an image sampled by a pupil that fills more than half the grid.
void report_pupil_grid_sampling(bool polychromatic, int k, int n, int m, double step);

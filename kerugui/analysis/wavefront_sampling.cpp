#include "analysis/wavefront_sampling.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "analysis/psf_grid.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_phasor.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "lens/lens.h"

lattice_wavefront::lattice_wavefront(long first_column, long first_row, long columns, long rows)
    : c0_(first_column), r0_(first_row), columns_(std::max(columns, 0L)), rows_(std::max(rows, 0L)) {
  waves_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                std::numeric_limits<double>::quiet_NaN());
}

double lattice_wavefront::largest_change() const {
  // A change to or from NaN compares false and is passed over.
  const std::size_t columns = static_cast<std::size_t>(columns_), rows = static_cast<std::size_t>(rows_);
  double largest = 0;
  const auto take = [&largest](double change) {
    if (std::fabs(change) > largest) largest = std::fabs(change);
  };
  for (std::size_t r = 0; r < rows; ++r) {
    const double* line = waves_.data() + r * columns;
    for (std::size_t j = 0; j + 1 < columns; ++j) take(line[j + 1] - line[j]);
    if (r + 1 < rows)
      for (std::size_t j = 0; j < columns; ++j) take(line[j + columns] - line[j]);
  }
  return largest;
}

double lattice_wavefront::largest_step() const {
  // The tilt is the mean change between neighbours along the rows and along the columns (the
  // mean slope, which is where the image moves): the largest step about it is the larger of
  // the largest change above the mean and the largest below it, so one pass finds both. A
  // place without a point holds NaN, whose changes no sum or bound takes.
  const std::size_t columns = static_cast<std::size_t>(columns_), rows = static_cast<std::size_t>(rows_);
  struct changes {
    double sum = 0, count = 0, high = -HUGE_VAL, low = HUGE_VAL;
    void add(double d) {
      if (std::isnan(d)) return;
      sum += d;
      count += 1;
      high = std::max(high, d);
      low = std::min(low, d);
    }
    double largest() const {
      if (count < 1) return 0.0;
      const double mean = sum / count;
      return std::max(high - mean, mean - low);
    }
  } along_rows, along_columns;
  for (std::size_t r = 0; r < rows; ++r) {
    const double* line = waves_.data() + r * columns;
    for (std::size_t j = 0; j + 1 < columns; ++j) along_rows.add(line[j + 1] - line[j]);
    if (r + 1 < rows)
      for (std::size_t j = 0; j < columns; ++j) along_columns.add(line[j + columns] - line[j]);
  }
  return std::max(along_rows.largest(), along_columns.largest());
}

double spot_lattice_step(int k, double z, double reach) {
  spot_lattice lattice{};
  if (!spot_lattice_for(spot_grid_divisions, lattice) || extended_aperture_mode) return 0.0;
  const int slots = spot_wavelength_loop_count();
  if (!spot_wavelength_slot(k)) {
    double largest = 0;
    for (int i = 0; i < slots; ++i)
      if (spot_counts[i] > 0) largest = std::max(largest, spot_lattice_step(i, z, reach));
    return largest;
  }
  const double waves = 1000 * lens_unit_mm / wavelength_table[k].wavelength;
  const spot_focus_path focus = spot_focus_path_at(k, z);
  // Lattice places are odd multiples of half a step: (place / half step - 1) / 2 numbers them.
  const auto place = [&](std::int32_t v) { return static_cast<long>(std::floor((v / lattice.half_step - 1) / 2.0)); };
  const spot_ray* rays = spot_rays + spot_run_start(k);
  // The box of places the rays take, mirrored ones too, and the pupil spacing of neighbouring
  // rays from its span in places and in pupil.
  long first = LONG_MAX, last = LONG_MIN, top = LONG_MAX, bottom = LONG_MIN;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int i = 0; i < spot_counts[k]; ++i) {
    const spot_ray& r = rays[i];
    const long column = place(r.lattice_x), row = place(r.lattice_y);
    const long mirrored = spot_half_pupil ? place(-r.lattice_x) : column;
    first = std::min({first, column, mirrored});
    last = std::max({last, column, mirrored});
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    lo = std::min(lo, spot_half_pupil ? -std::fabs(r.pupil_x) : r.pupil_x);
    hi = std::max(hi, spot_half_pupil ? std::fabs(r.pupil_x) : r.pupil_x);
  }
  if (first > last) return 0.0;
  lattice_wavefront front(first, top, last - first + 1, bottom - top + 1);
  for (int i = 0; i < spot_counts[k]; ++i) {
    const spot_ray& r = rays[i];
    const double w = (r.opd + focus.of(r)) * waves;
    front.add(place(r.lattice_x), place(r.lattice_y), w);
    if (spot_half_pupil) front.add(place(-r.lattice_x), place(r.lattice_y), w);
  }
  const double spacing = last > first ? (hi - lo) / static_cast<double>(last - first) : 0.0;
  return front.largest_step() + std::fabs(reach * focus.offset) * spacing * waves;
}

double sufficient_divisions(double step, double count, double limit, double most) {
  return step > limit ? std::max(count, std::min(most, std::ceil(count * step / limit))) : count;
}

namespace {

// The finest lattice a result refines to: 128 divisions trace some 13,000 rays a wavelength.
constexpr double most_refined_divisions = 128;
// Each pass traces the spot diagram again; a lattice still too coarse after the last is
// reported with the warning.
constexpr int most_refinement_passes = 4;

// The finest lattice the spot-ray store holds for the wavelengths of the spot diagram: a
// lattice of d divisions puts some pi d^2 / 4 rays in the disc (half of them in half-pupil
// mode), a few more where the divisions are rounded.
double largest_held_divisions() {
  int traced = 0;
  for (int i = 0; i < spot_wavelength_loop_count(); ++i)
    if (spot_counts[i] > 0) ++traced;
  const double per_ray = 0.25 * 3.141592653589793 * std::max(traced, 1) * (spot_half_pupil ? 0.5 : 1.0);
  return std::floor(0.95 * std::sqrt(max_spot_ray_capacity / per_ray));
}

}  // namespace

spot_diffraction_lattice::spot_diffraction_lattice(int k, std::initializer_list<double> foci, double reach,
                                                   double limit, double fewest)
    : spot_diffraction_lattice(k, std::vector<double>(foci), reach, limit, fewest) {}

spot_diffraction_lattice::spot_diffraction_lattice(int k, const std::vector<double>& foci, double reach, double limit,
                                                   double fewest)
    : k_(k), foci_(foci), reach_(reach), limit_(limit), divisions_(spot_grid_divisions), refined_(spot_grid_divisions) {
  if (foci_.empty()) foci_.push_back(0.0);
  step_ = judge();
  // Each pass aims a tenth below the limit, so that a step just over it does not creep up a
  // division a pass.
  const auto wanted = [&] {
    return step_ > limit_ ? sufficient_divisions(step_, refined_, 0.9 * limit_, most_refined_divisions) : refined_;
  };
  double next = std::max(std::min(fewest, most_refined_divisions), wanted());
  if (extended_aperture_mode) next = refined_;
  for (int pass = 0; next != refined_ && pass < most_refinement_passes; ++pass) {
    refined_ = next;
    if (const int status = regenerate_spot_diagram(refined_); status != 0) {
      // The user's lattice back, whatever the refined one left behind.
      regenerate_spot_diagram(divisions_);
      refined_ = divisions_;
      finished_ = true;
      status_ = status;
      return;
    }
    step_ = judge();
    next = wanted();
  }
}

namespace {

// The listing switch as the user had it while a report holds the listing off; -1 otherwise.
int held_user_listing = -1;

// While it lives the listing is as the user had it, inside a report too.
class verdict_listing {
 public:
  verdict_listing() : kept_(pref_bool(pref_output_enabled)) {
    if (held_user_listing >= 0) set_pref_bool(pref_output_enabled, held_user_listing);
  }
  ~verdict_listing() { set_pref_bool(pref_output_enabled, kept_); }
  verdict_listing(const verdict_listing&) = delete;
  verdict_listing& operator=(const verdict_listing&) = delete;

 private:
  int kept_;
};

}  // namespace

verdict_listing_hold::verdict_listing_hold(int user_listing) : previous_(held_user_listing) {
  if (previous_ < 0) held_user_listing = user_listing;
}

verdict_listing_hold::~verdict_listing_hold() { held_user_listing = previous_; }

double spot_diffraction_lattice::judge() const {
  double largest = 0;
  for (const double z : foci_) largest = std::max(largest, spot_lattice_step(k_, z, reach_));
  return largest;
}

int spot_diffraction_lattice::finish() {
  if (finished_) return 0;
  finished_ = true;
  {
    const verdict_listing listing;
    if (refined_ != divisions_) {
      sink::msg_print(msg_lattice_refined, refined_);
      sink::print_newline();
    }
    if (step_ > limit_) {
      // Past the finest refined lattice the wavefront's turn between neighbours falls in step
      // with the spacing: the rays already stand within a hundredth of the pupil of the rim.
      const double held = largest_held_divisions();
      const double count = std::ceil(refined_ * step_ / (0.9 * limit_));
      if (count <= held) sink::msg_print(msg_lattice_under_samples, step_, count);
      else sink::msg_print(msg_lattice_beyond_store, step_, held);
      sink::print_newline();
    }
  }
  return refined_ != divisions_ ? regenerate_spot_diagram(divisions_) : 0;
}

spot_diffraction_lattice::~spot_diffraction_lattice() {
  if (!finished_ && refined_ != divisions_) regenerate_spot_diagram(divisions_);
}

void report_pupil_grid_sampling(bool polychromatic, int k, int n, int m, double step) {
  if (!(step > wavefront_step_limit) && m >= fewest_sampled_pupil_samples && 2 * m <= n) return;
  // Each pass judges the count it asks for on its own lattice, aiming a tenth below the limit.
  int wanted = std::max(m, fewest_sampled_pupil_samples);
  double at = step;
  for (int pass = 0; at > wavefront_step_limit && pass < 4 && wanted <= largest_fft_grid / 2; ++pass) {
    wanted = static_cast<int>(std::ceil(wanted * at / (0.9 * wavefront_step_limit)));
    if (wanted <= largest_fft_grid / 2) at = psf_pupil_step(polychromatic, k, wanted);
  }
  const verdict_listing listing;
  if (at > wavefront_step_limit || wanted > largest_fft_grid / 2) {
    sink::msg_print(msg_pupil_grid_beyond_largest, step, largest_fft_grid, largest_fft_grid / 2);
  } else {
    int grid = 32;
    while (grid < 2 * wanted) grid *= 2;
    // A wavefront that steps by little between samples is no reason to give: the rim or the
    // image falls short then.
    if (step > wavefront_step_limit) sink::msg_print(msg_pupil_grid_under_samples, m, step, grid, wanted);
    else if (m < fewest_sampled_pupil_samples) sink::msg_print(msg_pupil_rim_rough, m, grid, wanted);
    else sink::msg_print(msg_image_under_samples, m, n, grid);
  }
  sink::print_newline();
}

#include "analysis/wavefront_sampling.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "analysis/psf_grid.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_phasor.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "ccl/ccl.h"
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

double largest_step(const lattice_changes& path, const lattice_changes& focus, double weight) {
  // The tilt is the mean change between neighbours along the rows and along the columns (the
  // mean slope, which is where the image moves): the largest step about it is the larger of
  // the largest change above the mean and the largest below it, so one pass finds both. The
  // pass takes two changes at a time in the baseline instruction set's registers: a verdict at
  // another focus is this pass alone.
  using two = double __attribute__((vector_size(16)));
  const auto along = [weight](const std::vector<double>& a, const std::vector<double>& b, bool mirrored) {
    const std::size_t n = a.size();
    if (n == 0) return 0.0;
    // Two vectors of sums and bounds, so that each waits on its own last result only.
    two sum[2] = {{0, 0}, {0, 0}}, high[2], low[2];
    high[0] = high[1] = two{-HUGE_VAL, -HUGE_VAL};
    low[0] = low[1] = two{HUGE_VAL, HUGE_VAL};
    const two w = {weight, weight};
    const auto take = [&](int lane, two d) {
      sum[lane] += d;
      high[lane] = d > high[lane] ? d : high[lane];
      low[lane] = d < low[lane] ? d : low[lane];
    };
    const auto at = [](const std::vector<double>& v, std::size_t i) {
      two d;
      std::memcpy(&d, v.data() + i, sizeof d);
      return d;
    };
    const auto change = [&](std::size_t i) { return b.empty() ? at(a, i) : at(a, i) + w * at(b, i); };
    const std::size_t whole = n - n % 4;
    for (std::size_t i = 0; i < whole; i += 4) {
      take(0, change(i));
      take(1, change(i + 2));
    }
    const two total2 = sum[0] + sum[1];
    double total = total2[0] + total2[1];
    double top = std::max({high[0][0], high[0][1], high[1][0], high[1][1]});
    double bottom = std::min({low[0][0], low[0][1], low[1][0], low[1][1]});
    for (std::size_t i = whole; i < n; ++i) {
      const double d = b.empty() ? a[i] : a[i] + weight * b[i];
      total += d;
      top = std::max(top, d);
      bottom = std::min(bottom, d);
    }
    // Mirrored, the changes come with their negations, whose mean is 0.
    const double mean = mirrored ? 0.0 : total / static_cast<double>(n);
    return std::max(top - mean, mean - bottom);
  };
  return std::max(along(path.rows, focus.rows, path.rows_mirrored), along(path.columns, focus.columns, false));
}

namespace {

// The neighbouring rays of one wavelength's lattice in the store, as every verdict on it takes
// them at any focus: between each pair of neighbours the change of the path difference and the
// change of the focus path per unit of its weight (spot_focus_path: |p|^2 on the reference
// sphere, p_z on the plane), both in waves. Kept while the store holds the same rays, so that
// a verdict at another focus or reach is one pass over the pairs.
struct lattice_neighbours {
  std::uint64_t serial;
  int k;
  bool sphere;
  lattice_changes path, focus;
};
std::vector<lattice_neighbours> kept_neighbours;
// A result and the finer diagram standing in for it, a few wavelengths each.
constexpr std::size_t most_kept_neighbours = 8;
std::size_t next_kept_neighbours = 0;  // the oldest, once all are taken

const lattice_neighbours* neighbours_of(int k, bool sphere) {
  for (const lattice_neighbours& n : kept_neighbours)
    if (n.serial == spot_store_serial && n.k == k && n.sphere == sphere) return &n;
  spot_lattice lattice{};
  const int count = spot_wavelength_slot(k) ? spot_counts[k] : 0;
  if (!spot_lattice_for(spot_grid_divisions, lattice) || count <= 0) return nullptr;
  const std::size_t size = static_cast<std::size_t>(count);
  const spot_ray* rays = spot_rays + spot_run_start(k);
  // The rays in lattice order, line by line and each line along x: the generation stores them
  // so, and any other order is sorted into it.
  const auto in_order = [](const spot_ray& a, const spot_ray& b) {
    return a.lattice_y != b.lattice_y ? a.lattice_y < b.lattice_y : a.lattice_x < b.lattice_x;
  };
  std::vector<spot_ray> sorted;
  if (!std::is_sorted(rays, rays + size, in_order)) {
    sorted.assign(rays, rays + size);
    std::sort(sorted.begin(), sorted.end(), in_order);
    rays = sorted.data();
  }
  // Each ray's path difference and focus path.
  const double waves = 1000 * lens_unit_mm / wavelength_table[k].wavelength;
  const std::unique_ptr<double[]> path(new double[size]), focus(new double[size]);
  for (std::size_t i = 0; i < size; ++i) {
    const spot_ray& r = rays[i];
    path[i] = r.opd * waves;
    focus[i] = (sphere ? r.pupil_x * r.pupil_x + r.pupil_y * r.pupil_y + r.pupil_z * r.pupil_z : r.pupil_z) * waves;
  }
  // Once all are taken, the oldest kept place is taken over with the room its changes had.
  lattice_neighbours* taken = nullptr;
  if (kept_neighbours.size() < most_kept_neighbours) {
    taken = &kept_neighbours.emplace_back();
  } else {
    taken = &kept_neighbours[next_kept_neighbours];
    next_kept_neighbours = (next_kept_neighbours + 1) % most_kept_neighbours;
  }
  lattice_neighbours& n = *taken;
  n.serial = spot_store_serial;
  n.k = k;
  n.sphere = sphere;
  for (std::vector<double>* v : {&n.path.rows, &n.focus.rows, &n.path.columns, &n.focus.columns}) {
    v->clear();
    v->reserve(size);
  }
  // In half-pupil mode the untraced half mirrors the traced one about x = 0: each pair along a
  // line comes again, turned round, its change negated; each pair across the lines comes again
  // as it is, which moves none of the figures the step is taken from; and the points next to
  // the axis pair with their own mirrors, a change of 0, which moves none either.
  n.path.rows_mirrored = n.focus.rows_mirrored = spot_half_pupil != 0;
  // Line by line: the pairs along it, and the pairs across from the line before when that is
  // the lattice's next. A line without a gap (most are) has its pairs one after another, and
  // two such lines pair by a shift in the store; others are walked point by point.
  const std::int32_t step = lattice.step;
  const auto x = [rays](std::size_t i) { return rays[i].lattice_x; };
  const auto take = [&](lattice_changes& paths, lattice_changes& foci, bool along, std::size_t i, std::size_t j) {
    (along ? paths.rows : paths.columns).push_back(path[j] - path[i]);
    (along ? foci.rows : foci.columns).push_back(focus[j] - focus[i]);
  };
  std::size_t prior = 0, prior_end = 0;  // the line before: its first point and its end
  bool prior_whole = false;
  for (std::size_t start = 0, end = 0; start < size; prior = start, prior_end = end, start = end) {
    const std::int32_t y = rays[start].lattice_y;
    end = start + 1;
    while (end < size && rays[end].lattice_y == y) ++end;
    const bool whole = x(end - 1) - x(start) == static_cast<std::int32_t>(end - 1 - start) * step;
    for (std::size_t i = start; i + 1 < end; ++i)
      if (whole || x(i + 1) - x(i) == step) take(n.path, n.focus, true, i, i + 1);
    if (start == 0 || y - rays[prior].lattice_y != step) {
      prior_whole = whole;
      continue;
    }
    if (whole && prior_whole) {
      const std::int32_t first = std::max(x(prior), x(start)), last = std::min(x(prior_end - 1), x(end - 1));
      const std::size_t p = prior + static_cast<std::size_t>((first - x(prior)) / step);
      const std::size_t q = start + static_cast<std::size_t>((first - x(start)) / step);
      for (std::size_t j = 0; first + static_cast<std::int32_t>(j) * step <= last; ++j)
        take(n.path, n.focus, false, p + j, q + j);
    } else {
      for (std::size_t p = prior, q = start; p < prior_end && q < end;) {
        if (x(p) == x(q)) take(n.path, n.focus, false, p, q);
        const std::int32_t xp = x(p), xq = x(q);
        p += xp <= xq;
        q += xq <= xp;
      }
    }
    prior_whole = whole;
  }
  return &n;
}

// The pupil spacing of the neighbouring places of wavelength k's lattice, from the span of its
// rays (and their mirrors in half-pupil mode) in places and in pupil.
double pupil_spacing(int k) {
  spot_lattice lattice{};
  if (!spot_lattice_for(spot_grid_divisions, lattice)) return 0.0;
  const spot_ray* rays = spot_rays + spot_run_start(k);
  std::int32_t least_x = INT32_MAX, most_x = INT32_MIN;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int i = 0; i < spot_counts[k]; ++i) {
    least_x = std::min(least_x, rays[i].lattice_x);
    most_x = std::max(most_x, rays[i].lattice_x);
    lo = std::min(lo, rays[i].pupil_x);
    hi = std::max(hi, rays[i].pupil_x);
  }
  if (spot_half_pupil) {
    hi = std::max(std::fabs(lo), std::fabs(hi));
    lo = -hi;
    least_x = -most_x;
  }
  const double places = (static_cast<double>(most_x) - least_x) / lattice.step;
  return places > 0 ? (hi - lo) / places : 0.0;
}

// The weight of the focus path at a focus: the path it adds to a ray is this times the ray's
// |p|^2 on the reference sphere, its p_z on the plane.
double focus_weight(const spot_focus_path& f) { return f.sphere ? f.t : f.n * f.zf / f.r; }

}  // namespace

double spot_lattice_step(int k, double z, double reach) {
  if (extended_aperture_mode) return 0.0;
  if (!spot_wavelength_slot(k)) {
    double largest = 0;
    for (int i = 0; i < spot_wavelength_loop_count(); ++i)
      if (spot_counts[i] > 0) largest = std::max(largest, spot_lattice_step(i, z, reach));
    return largest;
  }
  const spot_focus_path focus = spot_focus_path_at(k, z);
  const lattice_neighbours* n = neighbours_of(k, focus.sphere);
  if (n == nullptr) return 0.0;
  const double waves = 1000 * lens_unit_mm / wavelength_table[k].wavelength;
  const double step = largest_step(n->path, n->focus, focus_weight(focus));
  return reach == 0.0 ? step : step + std::fabs(reach * focus.offset) * pupil_spacing(k) * waves;
}

double sufficient_divisions(double step, double count, double limit, double most) {
  return step > limit ? std::max(count, std::min(most, std::ceil(count * step / limit))) : count;
}

namespace {

// The foci a verdict judges among those a result takes. The step between neighbouring rays at
// a focus is the largest of the changes between them, each the change of the path difference
// plus the focus term's weight times the change of the ray's focus path, less their mean:
// a convex function of that weight. Over a set of foci it is therefore largest at the one of
// the least weight or of the greatest, for each wavelength. A reach adds a tilt term of its
// own at each focus, and then every focus is judged.
std::vector<double> judged_foci(int k, const std::vector<double>& foci, double reach) {
  if (foci.size() <= 2 || reach != 0.0) return foci;
  std::vector<double> judged;
  const auto judge_wavelength = [&](int i) {
    std::size_t least = 0, greatest = 0;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (std::size_t j = 0; j < foci.size(); ++j) {
      const double w = focus_weight(spot_focus_path_at(i, foci[j]));
      if (!std::isfinite(w)) {
        judged = foci;
        return false;
      }
      if (w < low) low = w, least = j;
      if (w > high) high = w, greatest = j;
    }
    for (const std::size_t j : {least, greatest})
      if (std::find(judged.begin(), judged.end(), foci[j]) == judged.end()) judged.push_back(foci[j]);
    return true;
  };
  if (spot_wavelength_slot(k)) {
    judge_wavelength(k);
  } else {
    for (int i = 0; i < spot_wavelength_loop_count(); ++i)
      if (spot_counts[i] > 0 && !judge_wavelength(i)) break;
  }
  return judged;
}

}  // namespace

double spot_lattice_largest_step(int k, const std::vector<double>& foci, double reach) {
  double largest = 0;
  for (const double z : judged_foci(k, foci, reach)) largest = std::max(largest, spot_lattice_step(k, z, reach));
  return largest;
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

// What was found for the user's spot diagram of a serial: the verdicts of the results asked
// of it, and the finer diagrams they were worked out on. A result asked again of the same
// diagram (the same lens, object point, wavelengths and settings) takes both as they are
// instead of judging and tracing again; a new diagram makes them all stale.
struct kept_verdict {
  std::uint64_t serial;
  int k;
  std::vector<double> foci;
  double reach, limit, fewest, refined, step;
};
struct kept_lattice {
  std::uint64_t serial;
  double divisions;
  held_spot_diagram diagram;
};
std::vector<kept_verdict> kept_verdicts;
std::vector<kept_lattice> kept_lattices;  // the latest last
// A few results of one diagram ask for different lattices (a table against frequency and one
// through focus); each finer diagram holds a store's capacity of rays.
constexpr std::size_t most_kept_lattices = 3;
constexpr std::size_t most_kept_verdicts = 16;
// Lattices standing in for the user's diagram: one result may be asked inside another's.
int standing_lattices = 0;

// Forgets what belongs to other diagrams than the user's: none of them comes back.
void forget_other_diagrams(std::uint64_t serial) {
  std::erase_if(kept_verdicts, [serial](const kept_verdict& v) { return v.serial != serial; });
  std::erase_if(kept_lattices, [serial](const kept_lattice& l) { return l.serial != serial; });
}

kept_lattice* kept_lattice_for(std::uint64_t serial, double divisions) {
  for (kept_lattice& l : kept_lattices)
    if (l.serial == serial && l.divisions == divisions) return &l;
  return nullptr;
}

void erase_kept(const kept_lattice* l) { kept_lattices.erase(kept_lattices.begin() + (l - kept_lattices.data())); }

}  // namespace

spot_diffraction_lattice::spot_diffraction_lattice(int k, std::initializer_list<double> foci, double reach,
                                                   double limit, double fewest)
    : spot_diffraction_lattice(k, std::vector<double>(foci), reach, limit, fewest) {}

spot_diffraction_lattice::spot_diffraction_lattice(int k, const std::vector<double>& foci, double reach, double limit,
                                                   double fewest)
    : k_(k),
      foci_(foci),
      reach_(reach),
      limit_(limit),
      divisions_(spot_grid_divisions),
      refined_(spot_grid_divisions),
      serial_(spot_store_serial) {
  if (foci_.empty()) foci_.push_back(0.0);
  if (standing_lattices == 0) forget_other_diagrams(serial_);
  const auto same = [&](const kept_verdict& v) {
    return v.serial == serial_ && v.k == k_ && v.foci == foci_ && v.reach == reach_ && v.limit == limit_ &&
           v.fewest == fewest;
  };
  if (const auto v = std::find_if(kept_verdicts.begin(), kept_verdicts.end(), same); v != kept_verdicts.end()) {
    refined_ = v->refined;
    step_ = v->step;
    if (refined_ != divisions_) give_up_on(stand_in(refined_));
    return;
  }
  step_ = spot_lattice_largest_step(k_, foci_, reach_);
  // Each pass aims a tenth below the limit, so that a step just over it does not creep up a
  // division a pass.
  const auto wanted = [&] {
    return step_ > limit_ ? sufficient_divisions(step_, refined_, 0.9 * limit_, most_refined_divisions) : refined_;
  };
  double next = std::max(std::min(fewest, most_refined_divisions), wanted());
  if (extended_aperture_mode) next = refined_;
  for (int pass = 0; next != refined_ && pass < most_refinement_passes; ++pass) {
    refined_ = next;
    if (give_up_on(stand_in(refined_))) return;
    step_ = spot_lattice_largest_step(k_, foci_, reach_);
    next = wanted();
  }
  if (kept_verdicts.size() >= most_kept_verdicts) kept_verdicts.erase(kept_verdicts.begin());
  kept_verdicts.push_back({serial_, k_, foci_, reach_, limit_, fewest, refined_, step_});
}

int spot_diffraction_lattice::stand_in(double divisions) {
  kept_lattice* kept = kept_lattice_for(serial_, divisions);
  const bool traced = kept != nullptr;
  if (users_.empty()) {
    if (kept) {
      users_ = std::move(kept->diagram);
      erase_kept(kept);
    }
    if (users_.exchange() != 0) {
      sink::msg_format(status_no_room, {});
      return status_prepared;
    }
    ++standing_lattices;
  } else if (kept) {
    // The diagram of an earlier pass gives way to it.
    kept->diagram.exchange();
    erase_kept(kept);
  }
  if (!traced) {
    if (const int status = regenerate_spot_diagram(divisions); status != 0) return status;
  }
  standing_serial_ = spot_store_serial;
  return 0;
}

bool spot_diffraction_lattice::give_up_on(int status) {
  if (status == 0) return false;
  // The user's diagram back, whatever the finer one left behind: it was valid when the
  // result began.
  give_back(false);
  ccl_flag_set(flag_spot_diagram_valid);
  refined_ = divisions_;
  finished_ = true;
  status_ = status;
  return true;
}

void spot_diffraction_lattice::give_back(bool keep) {
  if (users_.empty()) return;
  // Something that traced the store again while the result ran (a chief ray traced anew)
  // leaves a diagram that is neither the finer one nor the user's: neither is kept, and the
  // next result traces the user's again.
  const bool intact = spot_store_serial == standing_serial_ && ccl_flag_test(flag_spot_diagram_valid);
  users_.exchange();
  --standing_lattices;
  if (keep && intact) {
    if (kept_lattices.size() >= most_kept_lattices) kept_lattices.erase(kept_lattices.begin());
    kept_lattices.push_back({serial_, refined_, std::move(users_)});
  }
  users_ = held_spot_diagram();
  if (!intact) ccl_flag_clear(flag_spot_diagram_valid);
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

void spot_diffraction_lattice::finish() {
  if (finished_) return;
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
  give_back(true);
}

spot_diffraction_lattice::~spot_diffraction_lattice() { give_back(false); }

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

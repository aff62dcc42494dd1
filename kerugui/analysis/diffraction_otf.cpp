#include "analysis/diffraction_otf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "analysis/exact_remainder.h"
#include "analysis/otf_part_samples.h"
#include "analysis/otf_samples.h"
#include "analysis/pupil_rim.h"
#include "analysis/sinc.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

bool otf_ideal_pupil = false;
double otf_slope_re = 0, otf_slope_im = 0;

namespace {

constexpr double degrees_per_radian = 57.29577951308232;

// The sine table's phasors side by side, as the sample sums take them; the table is filled
// once, when the spot store is first made.
const otf_phasors& sine_table_phasors() {
  static const otf_phasors phasors = [] {
    otf_phasors p;
    for (int g = 0; g <= 360; ++g) {
      p.pair[g][0] = sine_table[g + 90];
      p.pair[g][1] = sine_table[g];
    }
    return p;
  }();
  return phasors;
}

// Piecewise parabolas through the points of one run, padded by an end point beyond each end;
// an interval takes the mean of the two parabolas through it (the end intervals their one).
struct row_curve {
  std::vector<double> x, y;        // padded positions (lattice units) and values
  std::vector<double> a, b, c;     // per interval
  std::vector<double> pa, pb, pc;  // per parabola, kept to spare their allocation row by row

  // The n points of a run with an end point at lo and one at hi, each valued by the
  // polynomial through the run's nearest (up to three) points.
  void pad(const double* px, const double* py, std::size_t n, double lo, double hi) {
    x.resize(n + 2);
    y.resize(n + 2);
    std::copy(px, px + n, x.begin() + 1);
    std::copy(py, py + n, y.begin() + 1);
    const std::size_t m = std::min<std::size_t>(n, 3);
    x.front() = lo;
    y.front() = carried(px, py, m, lo);
    x.back() = hi;
    y.back() = carried(px + n - m, py + n - m, m, hi);
  }
  // Parabola coefficients of the padded points (all zero unless wanted), with the sums'
  // kernel's room past the last interval.
  void fit(bool wanted) {
    const int n = static_cast<int>(x.size()) - 2;
    a.assign(n + 1 + otf_curve_room, 0.0);
    b.assign(n + 1 + otf_curve_room, 0.0);
    c.assign(n + 1 + otf_curve_room, 0.0);
    if (!wanted) return;
    // Parabola j through padded points j - 1, j, j + 1 (j = 1 .. n).
    pa.resize(n + 2);
    pb.resize(n + 2);
    pc.resize(n + 2);
    for (int j = 1; j <= n; ++j) {
      const double x0 = x[j - 1], x1 = x[j], x2 = x[j + 1];
      const double d0 = (x0 - x1) * (x0 - x2), d1 = (x1 - x0) * (x1 - x2), d2 = (x2 - x0) * (x2 - x1);
      const double w0 = y[j - 1] / d0, w1 = y[j] / d1, w2 = y[j + 1] / d2;
      pa[j] = w0 + w1 + w2;
      pb[j] = -(w0 * (x1 + x2) + w1 * (x0 + x2) + w2 * (x0 + x1));
      pc[j] = w0 * x1 * x2 + w1 * x0 * x2 + w2 * x0 * x1;
    }
    for (int k = 0; k <= n; ++k) {
      const int lo = std::max(k, 1), hi = std::min(k + 1, n);
      a[k] = (pa[lo] + pa[hi]) / 2;
      b[k] = (pb[lo] + pb[hi]) / 2;
      c[k] = (pc[lo] + pc[hi]) / 2;
    }
  }
  // The polynomial through m points (m = 1 .. 3) at p.
  static double carried(const double* px, const double* py, std::size_t m, double p) {
    double v = 0;
    for (std::size_t i = 0; i < m; ++i) {
      double l = py[i];
      for (std::size_t j = 0; j < m; ++j)
        if (j != i) l *= (p - px[j]) / (px[i] - px[j]);
      v += l;
    }
    return v;
  }
  double first() const { return x.front(); }
  double last() const { return x.back(); }
  // The interval holding p, searched forward from interval from, which p does not lie
  // before (the samples of a row go forward).
  int interval(double p, int from) const {
    const int last = static_cast<int>(x.size()) - 2;
    int k = from;
    while (k < last && p > x[k + 1]) ++k;
    return k;
  }
  double at(int k, double p) const { return (a[k] * p + b[k]) * p + c[k]; }
  double slope(int k, double p) const { return 2 * a[k] * p + b[k]; }
  otf_curve curve() const { return {a.data(), b.data(), c.data()}; }
  // Where each interval ends for the forward search, the last running on: its end and the
  // kernel's room after it infinite.
  void ends(std::vector<double>& end) const {
    end.assign(x.begin() + 1, x.end() - 1);
    end.insert(end.end(), otf_curve_room + 1, std::numeric_limits<double>::infinity());
  }
};

// How a row's knots stand, as the sums' kernel takes them (otf_samples::knot, knot_step and
// last_interval): a lattice spacing apart, or not (a point missing within the row), where the
// kernel searches for each point's interval instead. end as row_curve::ends gives it.
struct knot_layout {
  double knot = 0, step = 0;
  int last = 0;
};

knot_layout knot_layout_of(const std::vector<double>& end, double spacing) {
  const std::size_t n = end.size() - (otf_curve_room + 1);
  knot_layout layout{end[0], spacing, static_cast<int>(n)};
  for (std::size_t j = 1; j < n; ++j)
    if (end[j] - end[j - 1] != spacing) layout.step = 0;
  return layout;
}

// The heights, within the row's band, of the overlap at the samples of one row and frequency
// that lie short of the band's full height, as the sums' kernel takes them: room for m
// samples and a vector's lanes past them, every number finite.
struct height_column {
  std::vector<double> height;

  double* size_for(int m) {
    const std::size_t room = static_cast<std::size_t>(m) + otf_sample_lanes;
    if (height.size() < room) height.resize(room);
    return height.data();
  }
};

struct row_point {
  double position, wavefront, amplitude;
  int ray;
};

// Where a row of the pupil lattice begins and ends (lattice units): the rim, or half a spacing
// past its outermost points; first and last are those points.
struct row_ends {
  double key, lo, hi, first, last;
  bool lo_rim, hi_rim;
  void take_last(double end, double point, bool at_rim) {
    hi = end;
    last = point;
    hi_rim = at_rim;
  }
};

// The widest chord of the pupil along the rows: in lattice units as the rows' ends stand, or
// with search on the reference sphere (lens units), where the beam of wavelength k that
// passes ends. A row that a vignetting aperture cuts ends anywhere within the spacing past
// its last point, which half a spacing leaves up to 3 % off the cutoff at the default grid,
// and the lattice's scale to the sphere, taken between the outermost rays, drifts with the
// grid count at the rim. No row runs through the widest chord (a disc's diameter lies between
// the two middle rows), so the widest row's and its neighbours' chords are carried on to the
// top of the parabola through them. 0 without rows (a wavelength without rays).
double widest_chord(const std::vector<row_ends>& ends, bool search, int k, int direction, double spacing) {
  if (ends.empty()) return 0;
  std::vector<double> width(ends.size());
  double estimate = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    width[i] = ends[i].hi - ends[i].lo;
    estimate = std::max(estimate, width[i]);
  }
  if (!search) return estimate;
  std::vector<bool> found(ends.size(), false);
  std::size_t widest = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const row_ends& e = ends[i];
    if (width[i] < estimate - 2 * spacing) continue;
    // A row's end on the rim may be cut short of it too.
    const double lo = beam_edge(k, direction, e.key, e.first, e.lo_rim ? e.lo : e.first - spacing);
    const double hi = beam_edge(k, direction, e.key, e.last, e.hi_rim ? e.hi : e.last + spacing);
    width[i] = sphere_place(k, direction, e.key, hi) - sphere_place(k, direction, e.key, lo);
    found[i] = true;
    if (!found[widest] || width[i] > width[widest]) widest = i;
  }
  const double top = width[widest];
  // In half-pupil mode the columns lie on one side of the axis, the first one's mirror image
  // next to it on the other.
  const bool mirror_below = widest == 0 && spot_half_pupil && direction == 1;
  if ((widest == 0 && !mirror_below) || widest + 1 >= ends.size() || !found[widest + 1] ||
      !(mirror_below || found[widest - 1]))
    return top;
  // Rows a spacing apart: the parabola's top above the widest row's.
  const double below = mirror_below ? top : width[widest - 1], above = width[widest + 1];
  const double bend = below - 2 * top + above, slope = (above - below) / 2;
  return bend < 0 ? std::max(top, top - slope * slope / (2 * bend)) : top;
}

// The widest chord that traced rays find, kept for each wavelength and direction while the
// store holds the same rays: the rows' ends it traces at move with neither the frequency nor
// the reference point nor the focus shift.
struct kept_chord {
  std::uint64_t serial = 0;
  int count = -1;
  double width = 0;
};
std::vector<kept_chord> kept_chords;

double searched_chord(const std::vector<row_ends>& ends, int k, int direction, double spacing) {
  const std::size_t slot = 2 * static_cast<std::size_t>(k) + (direction == 0 ? 0 : 1);
  if (kept_chords.size() <= slot) kept_chords.resize(slot + 1);
  kept_chord& kept = kept_chords[slot];
  if (kept.serial != spot_store_serial || kept.count != spot_counts[k])
    kept = {spot_store_serial, spot_counts[k], widest_chord(ends, true, k, direction, spacing)};
  return kept.width;
}

// Points [begin, end) of a row that follow each other at one lattice spacing.
struct row_run {
  std::size_t begin, end;
};

std::vector<row_run> row_runs(const std::vector<double>& px, double spacing) {
  std::vector<row_run> runs;
  std::size_t begin = 0;
  for (std::size_t i = 1; i < px.size(); ++i)
    if (std::trunc(px[i] - px[i - 1]) != spacing) {
      runs.push_back({begin, i});
      begin = i;
    }
  runs.push_back({begin, px.size()});
  return runs;
}

// The two model slopes of the transfer function at zero frequency: the real part from the
// pupil's autocorrelation width, the imaginary part from the mean image offset.
void zero_slopes(int direction, int k, int first, int count, double spacing, double n_image, double ref_x, double ref_y,
                 double dz, double& s, double& p) {
  double mean = 0;
  if (!otf_ideal_pupil && !(direction == 0 && spot_half_pupil)) {
    double sum = 0, weight = 0;
    for (int i = first; i < first + count; ++i) {
      const spot_ray& r = spot_rays[i];
      const double w = r.weight * r.weight;
      double v = direction == 0 ? r.dx + dz * r.dx_slope : r.dy + dz * r.dy_slope;
      if (afocal_mode) v = direction == 0 ? r.dx_slope : r.dy_slope;
      sum += w * v;
      weight += w;
    }
    mean = (weight > 0 ? sum / weight : sum) - (direction == 0 ? ref_x : ref_y);
  }
  p = -2 * 3.141592653589793 * n_image * mean;
  const double wl = wavelength_table[k].wavelength;
  const double radius = chief_ray.ref_sphere_radius, m = chief_ray.dir[2];
  double t = spot_cutoff_x[k] * wl / (1000 * n_image), u = spot_cutoff_y[k] * wl / (1000 * n_image);
  if (!afocal_mode) {
    t *= std::fabs(radius * lens_unit_mm);
    u *= std::fabs(radius * lens_unit_mm);
  }
  const double h = spot_half_pupil ? 1.0 : 0.0;
  const double across_x = 2 * spot_pupil_half_width_x[k] / (spacing * pupil_lattice_unit) + 1;
  const double across_y = 2 * spot_pupil_half_width_y[k] / (spacing * pupil_lattice_unit) + 1;
  double b = -0.001 * wl / (n_image * t * u * (h + 1) * count / (across_x * across_y));
  if (!afocal_mode) {
    const double r2 = std::fabs(m) > 1e-40 ? radius + dz / m : radius;
    b *= std::fabs((std::fabs(r2) >= 1e-40 ? r2 : radius) * lens_unit_mm);
  }
  s = direction == 0 ? u * b : t * b;
  // Pupils the model width does not describe (shaped apertures, user-defined surfaces)
  // take the slope of the computed curve instead.
  for (int j = 1; j <= image_surface; ++j) {
    const surface_record& sr = surface_array[j];
    const bool shaped =
        sr.special_aperture_count > 1 || (sr.special_aperture_count == 1 && sr.special_apertures[0].sa_kind != 4);
    const bool user_defined =
        sr.special_aperture_count == 0 && sr.extra_record != nullptr && sr.extra_record->non_plain == 1;
    if (shaped || user_defined) s = 1;
  }
  if (spot_apodised) {
    const double scale = apodization_scale[direction == 0 ? 1 : 0];
    const double half = direction == 0 ? spot_pupil_half_width_x[k] : spot_pupil_half_width_y[k];
    const double e = std::fabs(scale) > 1e-40 ? half / scale : 0.0;
    const double f2 = 2 * e * e;
    s = f2 > 200 ? 0.0 : s * std::exp(-f2);
  }
}

// Samples of the sheared overlap along a row per spacing of it. One sample per spacing, even
// with its mean phasor over its length, leaves the Tessar sample's MTF 3 % off at 100 to 120
// cycles/mm at the default grid: the phase difference curves within a spacing there. The
// aberration-free pupil needs one: its samples' weights add up to the overlap's area.
constexpr int samples_per_spacing = 4;

// The heights, within a row's band, of the sheared overlap over the row's m samples of length
// l, the first starting at start (pupil radii). A row running rim to rim stands for its band
// of the disc: the outermost band, or one whose outer neighbour no longer overlaps, goes on to
// the rim. Each sample weighs the height of the overlap within the band over its place, which
// falls off where the rim cuts the band towards the overlap's ends, and the samples together
// weigh the band's overlap. Elsewhere a row is a band of one spacing.
class overlap_band {
 public:
  static overlap_band of_inner_row(double spacing_r, double l, int m) {
    overlap_band b;
    b.full_lo_ = 0;
    b.full_hi_ = m - 1;
    b.full_height_ = spacing_r;
    b.full_weight_ = l / spacing_r;
    return b;
  }
  // What of a rim row's band stays while the shear changes: its edges, its top as the band
  // closed to the rim, how far its outer neighbour's chord reaches, and how far along the row
  // the disc's chord reaches over the open band's top (pupil radii; 0 where it never does).
  struct rim_band {
    double y, half_band, spacing_r;
    disc_band_edge bottom, top, rim;
    bool last;
    double outer_chord, open_reach;
  };
  static rim_band rim_band_at(double y, double half_band, double spacing_r) {
    const double outer = y + spacing_r, top = y + half_band, inner = 1 - top * top;
    return {y,
            half_band,
            spacing_r,
            disc_band_bottom(y - half_band),
            disc_band_top(y + half_band),
            disc_band_top(1.0),
            last_lattice_line(y, half_band),
            std::sqrt(1 - outer * outer),
            inner > 0 ? std::sqrt(inner) : 0.0};
  }
  // Writes the heights of the m samples in the band that stand short of its full height to
  // height.
  static overlap_band of_rim_row(const rim_band& row, double start, double l, double u, int m, double* height) {
    overlap_band b;
    b.start_ = start;
    b.l_ = l;
    b.u_ = u;
    const bool closed = row.last || row.outer_chord <= u;
    b.bottom_ = row.y - row.half_band;
    b.top_ = closed ? 1.0 : row.y + row.half_band;
    // Where p^2 stays below inner the disc's chord at p reaches over the band's top.
    b.inner_ = 1 - b.top_ * b.top_;
    // Within a millionth short of it the chord is over the top whatever the roundings.
    b.clear_ = b.inner_ - 1e-6;
    b.full_height_ = std::max(0.0, b.top_ - b.bottom_);
    // Closed, the band's top is the rim's and no chord reaches over it.
    b.find_full(m, closed ? 0.0 : row.open_reach);
    double total = (b.full_hi_ - b.full_lo_ + 1) * b.full_height_;
    const int before_full = std::min(b.full_lo_, m);
    b.raw_heights(0, before_full, height);
    b.raw_heights(b.full_hi_ + 1, m, height);
    for (int j = 0; j < before_full; ++j) total += height[j];
    for (int j = b.full_hi_ + 1; j < m; ++j) total += height[j];
    const double area = disc_band_overlap(row.bottom, closed ? row.rim : row.top, u);
    b.share_ = total > 0 ? area / (total * row.spacing_r * row.spacing_r) : 0.0;
    b.full_weight_ = b.full_height_ * b.share_;
    return b;
  }
  // The samples' heights and their shares of the overlap's area, in units of a spacing's
  // square, as the kernel takes them from the band and the heights it wrote.
  void describe(otf_samples& samples) const {
    samples.full_lo = full_lo_;
    samples.full_hi = full_hi_;
    samples.full_height = full_height_;
    samples.full_share = full_weight_;
    samples.share_per_height = share_;
  }

 private:
  double start_ = 0, l_ = 0, u_ = 0, bottom_ = 0, top_ = 0, inner_ = 0, clear_ = 0, share_ = 0;
  double full_height_ = 0, full_weight_ = 0;
  int full_lo_ = 0, full_hi_ = -1;  // the samples at the band's full height

  bool at_full(int j) const {
    const double p1 = start_ + (j + 0.5) * l_, p2 = p1 + 2 * u_;
    return p1 * p1 < inner_ && p2 * p2 < inner_;
  }
  // The heights of samples a to b - 1, written two at a time (the one past b as well, where
  // the column has room for it or a full sample stands there). The chord is the shorter at
  // the point farther from the axis, and one that clearly reaches over the top leaves the
  // height to the band's top. Without a branch, the two square roots go together: the
  // samples' heights are most of a rim row's own time.
  void raw_heights(int a, int b, double* height) const {
    using pair = double __attribute__((vector_size(16)));
    const auto both = [](double v) { return pair{v, v}; };
    const pair zero = both(0.0), one = both(1.0), top = both(top_), bottom = both(bottom_);
    const pair start = both(start_), l = both(l_), shift = both(2 * u_);
    const pair inner = both(inner_), clear = both(clear_), full = both(full_height_);
    for (int j = a; j < b; j += 2) {
      const pair p1 = start + pair{j + 0.5, j + 1.5} * l, p2 = p1 + shift;
      const pair s1 = p1 * p1, s2 = p2 * p2;
      const pair far = s1 < s2 ? s2 : s1;
      const pair left = one - far;
      const pair open = zero < left ? left : zero;
      const pair root = __builtin_ia32_sqrtpd(open);
      const pair chord = far < clear ? top : root;
      const pair reach = (chord < top ? chord : top) - bottom;
      const pair h = zero < reach ? reach : zero;
      const pair at = far < inner ? full : h;
      height[j] = at[0];
      height[j + 1] = at[1];
    }
  }
  // The samples at full height lie together: both points within the chord's reach over the
  // top. Found from where the reach ends, then settled by the test itself.
  // r is the square root of inner, the reach kept with the band.
  void find_full(int m, double r) {
    if (inner_ <= 0) return;
    const auto sample_at = [m](double j) { return static_cast<int>(std::clamp(j, 0.0, m - 1.0)); };
    int lo = sample_at(std::floor((-r - start_) / l_ - 0.5));
    int hi = sample_at(std::ceil((r - 2 * u_ - start_) / l_ - 0.5));
    while (lo > 0 && at_full(lo - 1)) --lo;
    while (lo <= hi && !at_full(lo)) ++lo;
    while (hi + 1 < m && at_full(hi + 1)) ++hi;
    while (hi >= lo && !at_full(hi)) --hi;
    if (lo <= hi) {
      full_lo_ = lo;
      full_hi_ = hi;
    }
  }
};

double phase_degrees(double re, double im) {
  if (re == 0 && im == 0) return 0;
  const double g = std::atan2(im, re) * degrees_per_radian;
  return std::fabs(g) < 1e-10 ? 0.0 : g;
}

void print_table_line(int i, double frequency, double modulus, double phase, double reference) {
  sink::print_int3(i + 1);
  sink::print_blanks(1);
  print_real_field(frequency);
  print_real_field(modulus);
  print_real_field(phase);
  sink::print_blanks(12);
  print_real_line(reference);
}

void print_table_end(double cutoff, double dz) {
  sink::msg_print(msg_cutoff, {});
  print_real_line(cutoff);
  if (dz != 0) {
    sink::msg_print(msg_focus_shift_label, {});
    sink::print_blanks(11);
    print_real_line(dz);
  }
}

struct surface_point {
  double x, y;
  double parts[wavefront_parts];
};

// The fits of the stored rays' wavefront parts, kept for each wavelength while the store and
// the form of the wavefront stay the same: a through-focus scan or a transfer-function plot
// asks for the same rays' transfer function many times over.
struct kept_fit {
  std::uint64_t serial = 0;
  int form = -1, count = -1;
  double rim = -1;
  pupil_wavefront_fit fit;
  // The fitted parts at the points a call along x (0) or y (1) asked for, in the order asked:
  // the rows' ends and the rates across them lie where the lattice puts them, so the next
  // call with the same rays asks at the same points and combines the kept parts instead of
  // evaluating every term of the fit there again.
  std::vector<surface_point> points[2];
};
std::vector<kept_fit> kept_fits;

template <class Parts>
kept_fit& fitted_wavefront(int k, int form, double rim, Parts parts_of) {
  if (kept_fits.size() <= static_cast<std::size_t>(k)) kept_fits.resize(k + 1);
  kept_fit& kept = kept_fits[k];
  if (kept.serial == spot_store_serial && kept.form == form && kept.count == spot_counts[k] && kept.rim == rim)
    return kept;
  kept = {spot_store_serial, form, spot_counts[k], rim, pupil_wavefront_fit(rim), {}};
  if (rim > 0) {
    const spot_ray* rays = spot_rays + spot_run_start(k);
    double parts[wavefront_parts];
    for (int i = 0; i < spot_counts[k]; ++i) {
      parts_of(rays[i], parts);
      kept.fit.add(rays[i].lattice_x, rays[i].lattice_y, parts);
      if (spot_half_pupil) kept.fit.add(-rays[i].lattice_x, rays[i].lattice_y, parts);
    }
    kept.fit.solve();
  }
  return kept;
}

// The stored rays of wavelength k in rows of equal lattice key across direction, each row
// along its places, kept for each wavelength and direction while the store holds the same
// rays: sorting them again on every call cost some 5 % of it.
struct kept_rows {
  std::uint64_t serial = 0;
  int count = -1;
  std::vector<int> order;
};
std::vector<kept_rows> kept_row_orders;

const std::vector<int>& rays_in_rows(int k, int direction) {
  const std::size_t slot = 2 * static_cast<std::size_t>(k) + (direction == 0 ? 0 : 1);
  if (kept_row_orders.size() <= slot) kept_row_orders.resize(slot + 1);
  kept_rows& kept = kept_row_orders[slot];
  if (kept.serial == spot_store_serial && kept.count == spot_counts[k]) return kept.order;
  const int first = spot_run_start(k);
  kept.serial = spot_store_serial;
  kept.count = spot_counts[k];
  kept.order.resize(spot_counts[k]);
  for (int i = 0; i < spot_counts[k]; ++i) kept.order[i] = first + i;
  const auto place = [direction](int i) {
    const spot_ray& r = spot_rays[i];
    return direction == 0 ? std::pair(r.lattice_y, r.lattice_x) : std::pair(r.lattice_x, r.lattice_y);
  };
  std::sort(kept.order.begin(), kept.order.end(), [&](int a, int b) { return place(a) < place(b); });
  return kept.order;
}

// A row's curves split by wavefront part (the ray's path difference, then the parts weighted by
// the reference point and focus), with what the row keeps of its ends: the curves are linear in
// the parts, as the fit is, so each call combines them with its own weights instead of fitting
// the row again.
struct part_curves {
  double x0 = 0, x1 = 0;
  bool rim_row = false;
  row_ends end{};
  std::vector<double> interval_end;
  knot_layout knots;
  overlap_band::rim_band band{};  // a rim row's
  int rays = 0;                   // the stored rays the row holds
  std::vector<double> wave[wavefront_parts][3], across[wavefront_parts][3];  // a, b, c by part
  row_curve amp;
  // The parts combined with the weights the rows were last combined with.
  row_curve wave_combined, across_combined;
  // The row's sums at frequency 0, which neither the shears nor the weights move: the samples
  // are the row's points taken twice, no phase turns them.
  bool zero_kept = false;
  double zero_re = 0, zero_im = 0;
};

// The rows' part curves for each wavelength and direction while the store holds the same rays
// and the wavefront's form stays; rows broken by gaps are fitted call by call, so a store with
// such a row keeps none.
struct kept_row_curves {
  std::uint64_t serial = 0;
  int count = -1, form = -1;
  double rim = -1;
  bool amplitude = false, fitted = false, gaps = false;
  double spacing = 0;
  bool complete = false;
  std::vector<part_curves> rows;
  // The weights the rows' curves were last combined with; a call with the same reference
  // point and focus (a plot's calls, or the same table asked again) takes them as they stand.
  bool combined = false;
  double combined_weight[wavefront_parts - 1]{};
  // The rows' samples by part at the shears last asked (part_key), kept from the second call in
  // a row that asks them: a scan whose shears move with its focus keeps none.
  std::array<std::uint64_t, 5> part_key{};
  bool part_key_asked = false, parts_kept = false;
  otf_part_store parts{};
  bool holds(int count_k, int form_k, double rim_k, bool amplitude_k, bool fitted_k, bool gaps_k,
             double spacing_k) const {
    return serial == spot_store_serial && count == count_k && form == form_k && rim == rim_k &&
           amplitude == amplitude_k && fitted == fitted_k && gaps == gaps_k && spacing == spacing_k;
  }
};
std::vector<kept_row_curves> kept_curves;
static_assert(otf_wave_parts == wavefront_parts);

// The most numbers a wavelength's and direction's samples by part may take, some 8 MB (a
// lattice of some 90 lines across at 11 frequencies): past it each call weighs its combined
// curves instead.
constexpr std::size_t most_part_numbers = std::size_t{1} << 20;

// The curve of weights w over the kept parts: part 0 plus w[i] times part i + 1.
void combine_parts(const std::vector<double> (&parts)[wavefront_parts][3], const double (&w)[wavefront_parts - 1],
                   row_curve& curve) {
  std::vector<double>* out[3] = {&curve.a, &curve.b, &curve.c};
  for (int c = 0; c < 3; ++c) {
    const std::size_t n = parts[0][c].size();
    out[c]->resize(n);
    const double *p0 = parts[0][c].data(), *p1 = parts[1][c].data(), *p2 = parts[2][c].data(), *p3 = parts[3][c].data();
    double* o = out[c]->data();
    for (std::size_t i = 0; i < n; ++i) o[i] = p0[i] + w[0] * p1[i] + w[1] * p2[i] + w[2] * p3[i];
  }
}

int wavelength_otf(int mode, int direction, int k, double f, double d, double ref_y, double ref_x, double dz,
                   double* values, double* values2, double& cutoff) {
  const int count_n = otf_frequency_count(f, d);
  std::vector<double> reference;
  if (mode == otf_printed) {
    reference.assign(count_n, 0.0);
    std::vector<double> slope(count_n);
    otf_ideal_pupil = true;
    double ignored = 0;
    const int status =
        wavelength_otf(otf_modulus, direction, k, f, d, 0, 0, dz, reference.data(), slope.data(), ignored);
    otf_ideal_pupil = false;
    if (status != 0) return status;
  }
  const int first = spot_run_start(k), count = spot_counts[k];
  // The flag stands still from here on; a local copy spares its reloading in the sample loop.
  const bool ideal = otf_ideal_pupil;
  const double unit = pupil_lattice_unit;
  spot_lattice lattice{};
  const double step = spot_lattice_for(spot_grid_divisions, lattice) ? lattice.half_step : 0.0;
  const double spacing = 2 * step;          // lattice units
  const double spacing_r = unit * spacing;  // pupil radii
  double c0 = direction == 0 ? spot_cutoff_x[k] : spot_cutoff_y[k];
  const double h = direction == 0 ? spot_pupil_half_width_x[k] : spot_pupil_half_width_y[k];
  const surface_record& image = surface_array[image_surface];
  if (!afocal_mode && image.surface_type != 0 && !chief_ray_coordinates) {
    sag_normal sn{};
    surface_sag_normal(image, chief_ray.pos[0] + ref_x, chief_ray.pos[1] + ref_y, sn);
    const double nz = sn.normal[2], nd = sn.normal[direction == 0 ? 0 : 1];
    if (std::fabs(nz) > 1e-40) c0 *= std::fabs(std::sqrt(nd * nd + nz * nz) / nz);
  }
  double fc = std::max(1e-40, c0);
  const bool use_amplitude = spot_apodised;
  const double n_image = image_space_index(k);
  const double cz = chief_frame_active() ? chief_frame_cz() : 1.0;
  dz *= cz;
  const double radius = chief_ray.ref_sphere_radius;
  const double kk = chief_ray.dir[0], ll = chief_ray.dir[1], mm = chief_ray.dir[2];
  const bool sphere = ref_sphere_mode && !afocal_mode && std::fabs(mm) > 1e-40;
  double curvature = 0, defocus = 0;
  if (sphere) {
    const double r2 = dz / mm + radius;
    curvature = std::fabs(r2) > 1e-40 ? 1 / r2 : r2;
    defocus = 0.5 * n_image * (1 / radius - curvature);
    ref_x -= kk / mm * dz;
    ref_y -= ll / mm * dz;
    if (std::fabs(defocus) > 1e-40) fc *= std::fabs(radius * curvature);
    else defocus = 0;
  }
  // Rows of equal key, each point with its wavefront and amplitude.
  const std::vector<int>& order = rays_in_rows(k, direction);
  const auto key = [&](int i) { return direction == 0 ? spot_rays[i].lattice_y : spot_rays[i].lattice_x; };
  const bool mirrored = direction == 0 && spot_half_pupil;
  std::vector<double> re(count_n, 0.0), im(count_n, 0.0);
  const double wl = wavelength_table[k].wavelength;
  const double radians_per_path = 2000 * std::numbers::pi * lens_unit_mm / wl;
  const double degrees_per_path = 360000 * lens_unit_mm / wl;
  // The wavefront: the ray's optical path difference plus parts linear in the reference point
  // and focus, each part weighted.
  const int form = afocal_mode ? 0 : sphere ? 1 : 2;
  const auto parts_of = [form](const spot_ray& r, double(&parts)[wavefront_parts]) {
    const bool pupil = form != 2;
    parts[0] = r.opd;
    parts[1] = pupil ? r.pupil_x : r.dir_x;
    parts[2] = pupil ? r.pupil_y : r.dir_y;
    parts[3] = form == 1   ? r.pupil_x * r.pupil_x + r.pupil_y * r.pupil_y + r.pupil_z * r.pupil_z
               : form == 2 ? r.dir_z
                           : 0.0;
  };
  const double scale = form == 1 ? n_image * curvature : n_image;
  const double weight[wavefront_parts - 1] = {scale * ref_x, scale * ref_y,
                                              form == 1   ? defocus
                                              : form == 2 ? n_image * dz
                                                          : 0.0};
  const auto wavefront_of = [&](const spot_ray& r) {
    if (ideal) return 0.0;
    double parts[wavefront_parts];
    parts_of(r, parts);
    return parts[0] + weight[0] * parts[1] + weight[1] * parts[2] + weight[2] * parts[3];
  };
  const double rim = spot_lattice_disc().rim;  // 0: no row reaches the rim
  kept_fit& kept = fitted_wavefront(k, form, rim, parts_of);
  pupil_wavefront_fit& surface = kept.fit;
  surface.combine(weight);
  const bool fitted = !ideal && surface.valid();
  // The fitted surface at a point (lattice units), from the parts kept at the points asked
  // in the same order before.
  std::vector<surface_point>& points = kept.points[direction == 0 ? 0 : 1];
  std::size_t next_point = 0;
  const auto surface_at = [&](double x, double y) {
    if (next_point == points.size() || points[next_point].x != x || points[next_point].y != y) {
      points.resize(next_point);
      surface_point point{x, y, {}};
      surface.parts_at(x, y, point.parts);
      points.push_back(point);
    }
    return surface.combined(points[next_point++].parts);
  };
  // Each row's ends: where its first and last runs stop, and whether on the rim.
  std::vector<row_ends> ends;
  // A row stands for its band, whose wavefront difference runs on across it as well, at the
  // rate the fitted surface gives (per lattice unit across the rows): the band's mean phasor
  // is the row's shrunk by sinc of half the phase run over its height. The row's phasor alone
  // overstates the transfer function as the shear grows. The rate is taken from the surface
  // at the row's own points and carried between them by the row's parabolas, not evaluated
  // at every sample.
  const auto across_rate = [&](double row_key, double p) {
    const double e = step / 2;
    return direction == 0 ? (surface_at(p, row_key + e) - surface_at(p, row_key - e)) / (2 * e)
                          : (surface_at(row_key + e, p) - surface_at(row_key - e, p)) / (2 * e);
  };
  const bool across_wanted = fitted;
  std::vector<row_point> row;
  std::vector<double> px, pw, pa;
  row_curve wave, amp, across;
  height_column columns;
  std::vector<double> interval_end;
  const otf_sample_fn sum_samples = batch_kernels_avx2() ? otf_sample_sums_avx2 : otf_sample_sums_baseline;
  const otf_phasors& phasors = sine_table_phasors();
  const double half_radians_per_path = 0.5 * radians_per_path;
  const std::size_t curves_slot = 2 * static_cast<std::size_t>(k) + (direction == 0 ? 0 : 1);
  if (kept_curves.size() <= curves_slot) kept_curves.resize(curves_slot + 1);
  kept_row_curves& kept_rows = kept_curves[curves_slot];
  const bool gaps = spot_pupil_gaps != 0;
  const bool held = kept_rows.holds(count, form, rim, use_amplitude, fitted, gaps, spacing);
  const bool reuse = !ideal && held && kept_rows.complete;
  const bool keep = !ideal && !held;
  if (keep) kept_rows = {spot_store_serial, count, form, rim, use_amplitude, fitted, gaps, spacing, true, {}};
  // Kept rows need none of the room for gathering the rays' points.
  if (reuse) {
    ends.reserve(kept_rows.rows.size());
  } else {
    ends.reserve(count);
    row.reserve(2 * static_cast<std::size_t>(count));
    for (std::vector<double>* v : {&px, &pw, &pa}) v->reserve(2 * static_cast<std::size_t>(count));
  }
  // The fitted surface's parts at a point of the row (lattice units along it, e across): the
  // row's fit asked for them at the points from row_points on, evaluating every term there.
  std::size_t row_points = 0;
  const auto parts_along = [&](double row_key, double place, double e, double(&parts)[wavefront_parts]) {
    const double x = direction == 0 ? place : row_key + e, y = direction == 0 ? row_key + e : place;
    for (std::size_t i = row_points; i < next_point; ++i)
      if (points[i].x == x && points[i].y == y) {
        std::copy(points[i].parts, points[i].parts + wavefront_parts, parts);
        return;
      }
    surface.parts_at(x, y, parts);
  };
  // The row's curves split by part, from its points as the call fitted them: each point's parts
  // taken once, then each part fitted as the call fitted their sum.
  std::vector<std::array<double, wavefront_parts>> point_parts, rate_parts;
  std::vector<double> part_values;
  row_curve part;
  const auto split_row = [&](double row_key, double x0, double x1, bool rim_row) {
    part_curves& split = kept_rows.rows.emplace_back();
    split.x0 = x0;
    split.x1 = x1;
    split.rim_row = rim_row;
    split.end = ends.back();
    split.interval_end = interval_end;
    split.knots = knot_layout_of(interval_end, spacing);
    split.rays = static_cast<int>(mirrored ? row.size() / 2 : row.size());
    if (rim_row) split.band = overlap_band::rim_band_at(unit * std::fabs(row_key), unit * step, spacing_r);
    if (use_amplitude) split.amp = amp;
    const std::size_t n = px.size();
    point_parts.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      double parts[wavefront_parts];
      parts_of(spot_rays[row[j].ray], parts);
      std::copy(parts, parts + wavefront_parts, point_parts[j].begin());
    }
    // A rim end carries each part on by the surface's change from the run's end point.
    double lo_change[wavefront_parts]{}, hi_change[wavefront_parts]{};
    const auto change = [&](bool at_rim, double from, double to, double(&out)[wavefront_parts]) {
      if (!fitted || !at_rim) return;
      double p_from[wavefront_parts], p_to[wavefront_parts];
      parts_along(row_key, from, 0, p_from);
      parts_along(row_key, to, 0, p_to);
      for (int p = 0; p < wavefront_parts; ++p) out[p] = p_to[p] - p_from[p];
    };
    change(split.end.lo_rim, px[0], wave.first(), lo_change);
    change(split.end.hi_rim, px[n - 1], wave.last(), hi_change);
    const double e = step / 2;
    rate_parts.resize(wave.x.size());
    if (across_wanted)
      for (std::size_t j = 0; j < wave.x.size(); ++j) {
        double above[wavefront_parts], below[wavefront_parts];
        parts_along(row_key, wave.x[j], e, above);
        parts_along(row_key, wave.x[j], -e, below);
        for (int p = 0; p < wavefront_parts; ++p) rate_parts[j][p] = (above[p] - below[p]) / (2 * e);
      }
    std::vector<double>& py = part_values;
    py.resize(n);
    for (int p = 0; p < wavefront_parts; ++p) {
      for (std::size_t j = 0; j < n; ++j) py[j] = point_parts[j][p];
      part.pad(px.data(), py.data(), n, wave.first(), wave.last());
      if (fitted && split.end.lo_rim) part.y.front() = py[0] + lo_change[p];
      if (fitted && split.end.hi_rim) part.y.back() = py[n - 1] + hi_change[p];
      part.fit(true);
      split.wave[p][0] = part.a;
      split.wave[p][1] = part.b;
      split.wave[p][2] = part.c;
      for (std::size_t j = 0; j < part.x.size(); ++j) part.y[j] = across_wanted ? rate_parts[j][p] : 0.0;
      part.fit(across_wanted);
      split.across[p][0] = part.a;
      split.across[p][1] = part.b;
      split.across[p][2] = part.c;
    }
  };
  std::size_t row_index = 0;
  // The same to the bit: a weight of -0 makes other zeros than one of +0.
  const bool same_weights =
      reuse && kept_rows.combined && std::ranges::equal(weight, kept_rows.combined_weight, [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
      });
  if (!same_weights) kept_rows.combined = false;
  // A row's samples at the shear u (pupil radii) over its ends x0 to x1: none where the
  // shifted pupils no longer overlap along it.
  const int per_spacing = ideal ? 1 : samples_per_spacing;
  const auto samples_along = [&](double x0, double x1, double u) {
    const double length = unit * (x1 - x0) - 2 * u;
    if (u >= 1.0 || length <= 0) return 0;
    return per_spacing * std::max(1, static_cast<int>(std::ceil(length / spacing_r)));
  };
  // The samples by part: taken as kept, or kept from this call, where the same shears were
  // asked last with the same rays and the rows' samples fit in the room given.
  const std::array<std::uint64_t, 5> part_key = {
      std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(h), std::bit_cast<std::uint64_t>(fc),
      std::bit_cast<std::uint64_t>(half_radians_per_path), static_cast<std::uint64_t>(count_n)};
  const bool same_shears = reuse && kept_rows.part_key_asked && kept_rows.part_key == part_key;
  const auto part_numbers = [&] {
    std::size_t total = 0;
    for (const part_curves& row : kept_rows.rows)
      for (int i = 0; i < count_n; ++i) {
        const std::size_t m = samples_along(row.x0, row.x1, i * d * h / fc);
        total +=
            (m + otf_sample_lanes - 1) / otf_sample_lanes * otf_sample_lanes * (i == 0 ? 1 : 1 + 3 * otf_wave_parts);
      }
    return total;
  };
  const bool by_parts = same_shears && kept_rows.parts_kept;
  const bool keep_parts = same_shears && !by_parts && part_numbers() <= most_part_numbers;
  if (reuse && !same_shears) {
    kept_rows.part_key = part_key;
    kept_rows.part_key_asked = true;
    kept_rows.parts_kept = false;
    kept_rows.parts = {};
  }
  if (keep_parts) kept_rows.parts = {};
  const otf_part_fn sum_parts = batch_kernels_avx2() ? otf_part_sums_avx2 : otf_part_sums_baseline;
  // Weighed part by part, the rows' combined curves are not made.
  if (by_parts || keep_parts) kept_rows.combined = false;
  // Each frequency's shear (pupil radii) and the shift between a pair's points (lattice
  // units), the same for every row.
  std::vector<double> shears(count_n), shifts(count_n);
  for (int i = 0; i < count_n; ++i) {
    shears[i] = i * d * h / fc;
    shifts[i] = 2 * shears[i] / unit;
  }
  for (int start = 0; start < count;) {
    int end = start;
    const double row_key = key(order[start]);
    if (reuse) end += kept_rows.rows[row_index].rays;
    else
      while (end < count && key(order[end]) == row_key) ++end;
    double x0 = 0, x1 = 0;
    bool rim_row = false;
    const double* interval_ends = nullptr;
    knot_layout knots;
    const row_curve* amp_curve = &amp;
    const row_curve *wave_curve = &wave, *across_curve = &across;
    part_curves* reused = nullptr;
    if (reuse) {
      part_curves& kept_row = kept_rows.rows[row_index++];
      reused = &kept_row;
      start = end;
      if (by_parts) {
        ends.push_back(kept_row.end);
        for (const otf_part_block& block : kept_rows.parts.rows[row_index - 1])
          sum_parts(kept_rows.parts.at(block), weight,
                    {degrees_per_path, half_radians_per_path, unit, mirrored ? 2.0 : 1.0, block.once, !mirrored},
                    phasors, re[block.frequency], im[block.frequency]);
        continue;
      }
      if (keep_parts) kept_rows.parts.rows.emplace_back();
      if (!same_weights && !keep_parts) {
        combine_parts(kept_row.wave, weight, kept_row.wave_combined);
        combine_parts(kept_row.across, weight, kept_row.across_combined);
      }
      wave_curve = &kept_row.wave_combined;
      across_curve = &kept_row.across_combined;
      x0 = kept_row.x0;
      x1 = kept_row.x1;
      rim_row = kept_row.rim_row;
      ends.push_back(kept_row.end);
      interval_ends = kept_row.interval_end.data();
      knots = kept_row.knots;
      amp_curve = &kept_row.amp;
    } else {
      row.clear();
      for (int i = start; i < end; ++i) {
        const spot_ray& r = spot_rays[order[i]];
        const double a = use_amplitude ? r.weight : 1.0;
        const double position = direction == 0 ? r.lattice_x : r.lattice_y;
        const double w = wavefront_of(r);
        row.push_back({position, w, a, order[i]});
        if (mirrored) row.push_back({-position, w, a, order[i]});
      }
      start = end;
      std::sort(row.begin(), row.end(), [](const row_point& a, const row_point& b) { return a.position < b.position; });
      px.clear();
      pw.clear();
      pa.clear();
      for (const row_point& p : row) {
        px.push_back(p.position);
        pw.push_back(p.wavefront);
        pa.push_back(p.amplitude);
      }
      // A sample stands for its length of the overlap. The wavefront difference runs on nearly
      // linearly over it, so its mean phasor is the centre's shrunk by sinc of half the phase
      // run; the centre's alone overstates the transfer function as the phase turns faster
      // with the shear, by some percent at the default grid.
      const auto sample_mean = [&](const row_curve& w1, int k1, double p1, const row_curve& w2, int k2, double p2,
                                   double length) {
        if (ideal) return 1.0;
        return sinc(0.5 * radians_per_path * (w1.slope(k1, p1) - w2.slope(k2, p2)) * length);
      };
      // Sampled pairs of pupil points 2u apart add their amplitude product, turned by
      // their wavefront difference; a mirrored pair stands for its image as well.
      const auto add_pair = [&](double& sum_re, double& sum_im, double a, double dw, double twice, bool imaginary) {
        if (ideal) {
          sum_re += twice * a;
          return;
        }
        const int g = whole_degrees(std::fabs(dw) * degrees_per_path);
        sum_re += twice * a * sine_table[g + 90];
        if (imaginary) sum_im += (dw >= 0 ? a : -a) * sine_table[g];
      };
      // The curves of the run of points [begin, last] and the run's ends: on the rim where the
      // lattice has no place left inside it, else half a spacing past the last point (a
      // neighbour that failed or was cut off). A curve's end point at the rim, or half a spacing
      // out where the rim is nearer, takes its wavefront from the pupil's fitted surface,
      // carried on from the run's last point.
      const auto fit_run = [&](row_curve& w, row_curve& am, std::size_t begin, std::size_t last, double& lo,
                               double& hi) {
        const bool lo_rim = run_end_at_rim(row_key, px[begin], -spacing, rim);
        const bool hi_rim = run_end_at_rim(row_key, px[last], spacing, rim);
        const double* rx = px.data() + begin;
        const std::size_t n = last - begin + 1;
        const double pad_lo = n == 1 ? rx[0] - step : (3 * rx[0] - rx[1]) / 2;
        const double pad_hi = n == 1 ? rx[0] + step : (3 * rx[n - 1] - rx[n - 2]) / 2;
        lo = lo_rim ? rim_on_line(row_key, -1, rim) : pad_lo;
        hi = hi_rim ? rim_on_line(row_key, 1, rim) : pad_hi;
        const double end_lo = std::min(lo, pad_lo), end_hi = std::max(hi, pad_hi);
        w.pad(rx, pw.data() + begin, n, end_lo, end_hi);
        am.pad(rx, pa.data() + begin, n, end_lo, end_hi);
        if (fitted) {
          const auto along = [&](double p) { return direction == 0 ? surface_at(p, row_key) : surface_at(row_key, p); };
          if (lo_rim) w.y.front() = pw[begin] + along(end_lo) - along(px[begin]);
          if (hi_rim) w.y.back() = pw[last] + along(end_hi) - along(px[last]);
        }
        w.fit(!ideal);
        am.fit(use_amplitude);
        across.x = w.x;
        across.y.resize(w.x.size());
        for (std::size_t j = 0; j < w.x.size(); ++j) across.y[j] = across_wanted ? across_rate(row_key, w.x[j]) : 0.0;
        across.fit(across_wanted);
        if (ends.empty() || ends.back().key != row_key)
          ends.push_back({row_key, lo, hi, px[begin], px[last], lo_rim, hi_rim});
        else ends.back().take_last(hi, px[last], hi_rim);
        return lo_rim && hi_rim;
      };
      // Frequency 0 is the row's own integral, the normalisation.
      const std::vector<row_run> runs = spot_pupil_gaps ? row_runs(px, spacing) : std::vector<row_run>{{0, px.size()}};
      if (runs.size() > 1) {
        // A row broken by gaps: each run its own curve, and the shear overlaps of every pair
        // of runs sampled apart. The mirror points are in the row already.
        std::vector<row_curve> waves(runs.size()), amps(runs.size());
        std::vector<double> lows(runs.size()), highs(runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r)
          fit_run(waves[r], amps[r], runs[r].begin, runs[r].end - 1, lows[r], highs[r]);
        for (int i = 0; i < count_n; ++i) {
          const double v = i * d * h / fc / unit;
          if (v * unit >= 1.0) continue;
          for (std::size_t ra = 0; ra < runs.size(); ++ra)
            for (std::size_t rb = 0; rb < runs.size(); ++rb) {
              const row_curve &wa = waves[ra], &wb = waves[rb];
              const double lo = std::max(lows[ra] + v, lows[rb] - v), hi = std::min(highs[ra] + v, highs[rb] - v);
              if (hi <= lo) continue;
              const int m = std::max(1, static_cast<int>(std::ceil((hi - lo) / spacing)));
              const double l = (hi - lo) / m, q = l / spacing;
              int k1 = 0, k2 = 0;
              for (int j = 0; j < m; ++j) {
                const double t = lo + (j + 0.5) * l, p1 = t - v, p2 = t + v;
                k1 = wa.interval(p1, k1);
                k2 = wb.interval(p2, k2);
                const double a1 = use_amplitude ? amps[ra].at(k1, p1) : 1.0;
                const double a2 = use_amplitude ? amps[rb].at(k2, p2) : 1.0;
                add_pair(re[i], im[i], q * a1 * a2 * sample_mean(wa, k1, p1, wb, k2, p2, l),
                         ideal ? 0.0 : wa.at(k1, p1) - wb.at(k2, p2), 1.0, true);
              }
            }
        }
        kept_rows.complete = false;
        continue;
      }
      row_points = next_point;
      rim_row = fit_run(wave, amp, 0, px.size() - 1, x0, x1);
      wave.ends(interval_end);
      // The kept curves from the first call on, so that the same call gives the same digits
      // every time.
      if (keep && kept_rows.complete) {
        split_row(row_key, x0, x1, rim_row);
        combine_parts(kept_rows.rows.back().wave, weight, wave);
        combine_parts(kept_rows.rows.back().across, weight, across);
      }
      interval_ends = interval_end.data();
      knots = knot_layout_of(interval_end, spacing);
    }
    const overlap_band::rim_band band_row =
        reused ? reused->band
        : rim_row ? overlap_band::rim_band_at(unit * std::fabs(row_key), unit * step, spacing_r)
                  : overlap_band::rim_band{};
    for (int i = 0; i < count_n; ++i) {
      // Weighed part by part, frequency 0 is kept with the other samples.
      const bool zero_kept = i == 0 && reused && !keep_parts;
      if (zero_kept && reused->zero_kept) {
        re[0] += reused->zero_re;
        im[0] += reused->zero_im;
        continue;
      }
      const double u = shears[i];
      int m = samples_along(x0, x1, u);
      if (m == 0) continue;
      const double length = unit * (x1 - x0) - 2 * u;
      const double l = length / m, shear = shifts[i], lp = l / unit;
      double* heights = columns.size_for(m);
      const overlap_band band = rim_row ? overlap_band::of_rim_row(band_row, unit * x0, l, u, m, heights)
                                        : overlap_band::of_inner_row(spacing_r, l, m);
      const bool odd = m % 2 != 0;
      if (mirrored) m = odd ? m / 2 + 1 : m / 2;
      // The samples whose pair lies within the row's ends: both points move on with j, so
      // they are the ones between the first and the last such.
      const auto inside = [&](int j) {
        const double p1 = x0 + (j + 0.5) * lp, p2 = p1 + shear;
        return !(p1 < x0 || p1 > x1 || p2 < x0 || p2 > x1);
      };
      int j_begin = 0, j_end = m;
      while (j_begin < j_end && !inside(j_begin)) ++j_begin;
      while (j_end > j_begin && !inside(j_end - 1)) --j_end;
      // The band's heights and shares at the samples; the curves at their two points and their
      // phasors are worked out and summed a vector at a time.
      const int n = std::max(0, j_end - j_begin);
      otf_samples samples{};
      band.describe(samples);
      samples.count = n;
      samples.height = heights + j_begin;
      samples.first_sample = j_begin;
      samples.first = x0;
      samples.step = lp;
      samples.shift = shear;
      samples.end = interval_ends;
      samples.knot = knots.knot;
      samples.knot_step = knots.step;
      samples.last_interval = knots.last;
      samples.wave = wave_curve->curve();
      samples.across = across_curve->curve();
      samples.amplitude = use_amplitude ? amp_curve->curve() : otf_curve{};
      const otf_sum_rule rule{
          degrees_per_path, half_radians_per_path, unit, mirrored ? 2.0 : 1.0, mirrored && odd ? m - 1 - j_begin : -1,
          !mirrored};
      if (keep_parts) {
        const part_curves& kept_row = kept_rows.rows[row_index - 1];
        otf_curve wave_parts[otf_wave_parts], across_parts[otf_wave_parts];
        for (int p = 0; p < otf_wave_parts; ++p) {
          wave_parts[p] = {kept_row.wave[p][0].data(), kept_row.wave[p][1].data(), kept_row.wave[p][2].data()};
          across_parts[p] = {kept_row.across[p][0].data(), kept_row.across[p][1].data(), kept_row.across[p][2].data()};
        }
        kept_rows.parts.append(samples, wave_parts, across_parts, half_radians_per_path, unit, rule.once, i);
        sum_parts(kept_rows.parts.at(kept_rows.parts.rows.back().back()), weight, rule, phasors, re[i], im[i]);
      } else if (zero_kept) {
        sum_samples(samples, rule, phasors, reused->zero_re, reused->zero_im);
        reused->zero_kept = true;
        re[0] += reused->zero_re;
        im[0] += reused->zero_im;
      } else {
        sum_samples(samples, rule, phasors, re[i], im[i]);
      }
    }
  }
  if (keep_parts) kept_rows.parts_kept = true;
  if (reuse && !same_weights && !by_parts && !keep_parts) {
    std::ranges::copy(weight, kept_rows.combined_weight);
    kept_rows.combined = true;
  }
  // The pupil's own cutoff: the frequency whose shear spans the widest row of the beam that
  // passes. The statistics' (h, fc) scale lattice units to frequency between the outermost
  // traced rays.
  double pupil_cutoff = fc;
  if (rim > 0) {
    // fc over c0 carries the image surface's slope and the focus shift.
    const double per_length =
        afocal_mode ? 1000 * n_image * lens_unit_mm / wl : 1000 * n_image / (wl * std::fabs(radius));
    const double c0 = direction == 0 ? spot_cutoff_x[k] : spot_cutoff_y[k];
    const double chord = searched_chord(ends, k, direction, spacing);
    if (c0 > 0 && chord > 0) pupil_cutoff = fc / c0 * per_length * chord;
  } else {
    const double widest = widest_chord(ends, false, k, direction, spacing);
    if (h > 0 && widest > 0) pupil_cutoff = fc * unit * widest / (2 * h);
  }
  cutoff = pupil_cutoff;
  const double norm = re[0];
  im[0] = 0;
  if (norm > 0)
    for (int i = 0; i < count_n; ++i) {
      re[i] /= norm;
      im[i] /= norm;
    }
  if (mode == otf_modulus || mode == otf_parts) {
    double s = 0, p = 0;
    zero_slopes(direction, k, first, count, spacing, n_image, ref_x, ref_y, dz, s, p);
    if (s > 0) {
      if (count_n == 1) s = 0;
      else if (count_n == 2) s = (re[1] - re[0]) / d;
      else if (count_n == 3) s = (4 * re[1] - 3 * re[0] - re[2]) / (2 * d);
      else s = (-11.0 / 3 * re[0] + 6 * re[1] - 3 * re[2] + 2.0 / 3 * re[3]) / (2 * d);
    }
    if (mode == otf_parts) {
      otf_slope_re = s;
      otf_slope_im = p;
    } else {
      const double m0 = re[0] * re[0] + im[0] * im[0];
      values2[0] = m0 <= 1e-40 ? 0.0 : (re[0] * s + im[0] * p) / std::sqrt(m0);
    }
  }
  for (int i = 0; i < count_n; ++i) {
    const bool beyond = i * d > pupil_cutoff;
    const double r = beyond ? 0.0 : re[i], g = beyond ? 0.0 : im[i];
    const double modulus = std::sqrt(r * r + g * g);
    switch (mode) {
      case otf_modulus: values[i] = modulus; break;
      case otf_parts:
        values[i] = r;
        values2[i] = g;
        break;
      case otf_modulus_phase:
        values[i] = modulus;
        values2[i] = phase_degrees(r, g);
        break;
      default: print_table_line(i, i * d, modulus, phase_degrees(r, g), reference[i]); break;
    }
  }
  if (mode == otf_printed) print_table_end(pupil_cutoff, std::fabs(cz) > 1e-40 ? dz / cz : dz);
  return 0;
}

}  // namespace

int otf_whole_degrees_far(double a) { return std::isfinite(a) ? whole_degrees(a) : 0; }

int otf_frequency_count(double f, double d) {
  if (!(std::fabs(d) > 1e-40)) return 1;
  const double n = std::floor(f / d + 0.5) + 1;
  return n < 1 ? 1 : n > 100000 ? 100000 : static_cast<int>(n);
}

int diffraction_otf_wavelength(int mode, int direction, int k, double f, double d, double ref_y, double ref_x,
                               double dz, double* values, double* values2, double& cutoff) {
  try {
    return wavelength_otf(mode, direction, k, f, d, ref_y, ref_x, dz, values, values2, cutoff);
  } catch (const std::bad_alloc&) {
    otf_ideal_pupil = false;
    return status_no_room;
  }
}

int diffraction_otf_polychromatic(int mode, int direction, double f, double d, double ref_y, double ref_x, double dz,
                                  double* values, double* values2, double& cutoff) {
  const int n = otf_frequency_count(f, d);
  const auto fail = [](int status) {
    sink::msg_format(status, {});
    return status_prepared;
  };
  std::vector<double> sum_re, sum_im, re, im, reference;
  try {
    sum_re.assign(n, 0.0);
    sum_im.assign(n, 0.0);
    re.assign(n, 0.0);
    im.assign(n, 0.0);
    reference.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    return fail(status_no_room);
  }
  if (mode == otf_printed) {
    std::vector<double> slope(n);
    otf_ideal_pupil = true;
    double ignored = 0;
    const int status =
        diffraction_otf_polychromatic(otf_modulus, direction, f, d, 0, 0, dz, reference.data(), slope.data(), ignored);
    otf_ideal_pupil = false;
    if (status != 0) return status;
  }
  double weights = 0, re0 = 0, im0 = 0, slope_re = 0, slope_im = 0, largest = 0;
  int status = 0;
  for (int i = 0; i < std::min<int>(num_wavelengths, spot_wavelength_slots); ++i) {
    const double wt = wavelength_table[i].weight;
    if (spot_counts[i] == 0 || wt == 0) continue;
    double fc = 0;
    status = diffraction_otf_wavelength(otf_parts, direction, i, f, d, ref_y, ref_x, dz, re.data(), im.data(), fc);
    if (status != 0) continue;
    const double modulus0 = std::hypot(re[0], im[0]);
    // A wavelength whose pupil carries no light has no transfer function to mix in.
    if (modulus0 <= 0) continue;
    weights += wt;
    re0 += wt * re[0];
    im0 += wt * im[0];
    slope_re += wt * otf_slope_re;
    slope_im += wt * otf_slope_im;
    for (int j = 0; j < n; ++j) {
      sum_re[j] += re[j] * wt / modulus0;
      sum_im[j] += im[j] * wt / modulus0;
    }
    largest = std::max(largest, fc);
  }
  if (status != 0) return fail(status);
  cutoff = largest;
  const double total0 = sum_re[0] * sum_re[0] + sum_im[0] * sum_im[0];
  if (mode == otf_modulus) {
    const double inverse = weights > 1e-40 ? 1 / weights : 0.0;
    const double m0 = std::hypot(re0, im0);
    values2[0] = m0 == 0 ? 0.0 : inverse * (slope_re * re0 + slope_im * im0) / m0;
  }
  for (int j = 0; j < n; ++j) {
    const double modulus = total0 > 0 ? std::sqrt((sum_re[j] * sum_re[j] + sum_im[j] * sum_im[j]) / total0) : 0.0;
    const double phase = phase_degrees(sum_re[j], sum_im[j]);
    if (mode == otf_modulus || mode == otf_modulus_phase) values[j] = modulus;
    if (mode == otf_modulus_phase) values2[j] = phase;
    if (mode == otf_printed) print_table_line(j, j * d, modulus, phase, reference[j]);
  }
  if (mode == otf_printed) print_table_end(largest, dz);
  return 0;
}

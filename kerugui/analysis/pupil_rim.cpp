#include "analysis/pupil_rim.h"

#include <algorithm>
#include <cmath>

#include "analysis/spot_generation.h"
#include "analysis/spot_store.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

bool run_end_at_rim(double key, double end, double step, double rim) {
  if (rim <= 0) return false;
  const double next = end + step;
  return next * next + key * key > rim * rim && end * end + key * key <= rim * rim;
}

double rim_on_line(double key, double sign, double rim) {
  return std::copysign(std::sqrt(std::max(0.0, rim * rim - key * key)), sign);
}

double beam_edge(int k, int direction, double key, double inner, double outer) {
  ray_record base = chief_ray;
  base.wavelength = k;
  base.mode = 4;
  const auto passes = [&](double place) {
    ray_record ray = base;
    ray.error = 0;
    ray.fxrf = (direction == 0 ? place : key) * pupil_lattice_unit;
    ray.fyrf = (direction == 0 ? key : place) * pupil_lattice_unit;
    trace_ray(ray);
    return ray.error == 0;
  };
  if (passes(outer)) return outer;
  for (int i = 0; i < 10; ++i) {
    const double middle = 0.5 * (inner + outer);
    (passes(middle) ? inner : outer) = middle;
  }
  return 0.5 * (inner + outer);
}

double sphere_place(int k, int direction, double key, double place) {
  ray_record ray = chief_ray;
  ray.wavelength = k;
  ray.mode = 8;
  ray.error = 0;
  ray.fxrf = (direction == 0 ? place : key) * pupil_lattice_unit;
  ray.fyrf = (direction == 0 ? key : place) * pupil_lattice_unit;
  trace_ray(ray);
  if (chief_ray_coordinates) relate_ray_to_chief_ray_copy(ray, 1);
  double p[3];
  bool missed = false;
  spot_pupil_point(ray.pos, ray.dir, p, missed);
  return p[direction == 0 ? 0 : 1];
}

namespace {

double disc_area_term(double y) { return 0.5 * (y * std::sqrt(1 - y * y) + std::asin(y)); }

}  // namespace

disc_band_edge disc_band_bottom(double a) {
  a = std::max(a, 0.0);
  return {a, disc_area_term(a)};
}

disc_band_edge disc_band_top(double b) {
  b = std::min(b, 1.0);
  return {b, disc_area_term(b)};
}

double disc_band_overlap(const disc_band_edge& bottom, const disc_band_edge& top, double u) {
  if (u >= 1) return 0;
  // Where the sheared copy's chord ends below the band's top, the band ends there.
  const double reach = std::sqrt(1 - u * u);
  const bool cut = reach < top.a;
  const double a = bottom.a, b = cut ? reach : top.a;
  return b > a ? 2 * (((cut ? disc_area_term(b) : top.area) - u * b) - (bottom.area - u * a)) : 0.0;
}

namespace {

// The integral over y1 <= y <= y2 (0 <= y1 <= y2 <= 1) of min(t, sqrt(1 - y^2)).
double clipped_chord(double t, double y1, double y2) {
  if (t <= 0) return t * (y2 - y1);
  const auto area = [](double y) { return 0.5 * (y * std::sqrt(1 - y * y) + std::asin(y)); };
  const double knee = t >= 1 ? 0.0 : std::sqrt(1 - t * t);  // the chord is t at the knee
  const double flat = std::clamp(knee, y1, y2);
  return t * (flat - y1) + area(y2) - area(flat);
}

}  // namespace

bool last_lattice_line(double y, double h) { return (y + 2 * h) * (y + 2 * h) + h * h > 1; }

double lattice_cell_share(double x, double y, double h, double rim) {
  x = std::fabs(x) / rim;
  y = std::fabs(y) / rim;
  h /= rim;
  const bool end = (x + 2 * h) * (x + 2 * h) + y * y > 1, top = last_lattice_line(y, h);
  if (!end && !top && (x + h) * (x + h) + (y + h) * (y + h) <= 1) return 1;
  // Lattice places lie at odd multiples of h, so x - h >= 0: the cell never crosses the axis.
  const double y1 = y - h, y2 = top ? 1.0 : std::min(1.0, y + h);
  const double outer = end ? 1.0 : x + h;
  return (clipped_chord(outer, y1, y2) - clipped_chord(x - h, y1, y2)) / (4 * h * h);
}

lattice_disc spot_lattice_disc() {
  spot_lattice lattice{};
  if (extended_aperture_mode || (ray_aim_mode == 2 && chief_ray.pupil_bounds_table != nullptr) ||
      !spot_lattice_for(spot_grid_divisions, lattice))
    return {};
  return {static_cast<double>(lattice.half_step), std::round(1.0 / pupil_lattice_unit)};
}

pupil_wavefront_fit::pupil_wavefront_fit(double rim) : rim_(rim) { sums_.clear(zernike_max_terms); }

void pupil_wavefront_fit::add(double x, double y, const double (&parts)[wavefront_parts]) {
  if (rim_ <= 0) return;
  double t[zernike_max_terms + 1];
  zernike_term_values(x / rim_, y / rim_, zernike_max_terms, t);
  t[zernike_max_terms] = parts[0];
  sums_.add(t);
  // The other parts share the terms' products; only their right-hand sides are their own.
  for (int p = 1; p < wavefront_parts; ++p) {
    part_sum_[p - 1] += parts[p];
    for (int j = 1; j < zernike_max_terms; ++j) rhs_[p - 1][j] += t[j] * parts[p];
  }
}

bool pupil_wavefront_fit::solve() {
  solved_ = false;
  if (rim_ <= 0 || sums_.count <= 2 * zernike_max_terms) return false;
  zernike_result result;
  if (!zernike_least_squares(sums_, result)) return false;
  std::copy(result.coefficient, result.coefficient + zernike_max_terms, fitted_[0]);
  for (int p = 1; p < wavefront_parts; ++p) {
    zernike_sums part = sums_;
    part.sum[zernike_max_terms] = part_sum_[p - 1];
    for (int j = 1; j < zernike_max_terms; ++j)
      part.product[j][zernike_max_terms] = part.product[zernike_max_terms][j] = rhs_[p - 1][j];
    if (!zernike_least_squares(part, result)) return false;
    std::copy(result.coefficient, result.coefficient + zernike_max_terms, fitted_[p]);
  }
  solved_ = true;
  combine({0, 0, 0});
  return true;
}

void pupil_wavefront_fit::combine(const double (&weight)[wavefront_parts - 1]) {
  std::copy(weight, weight + (wavefront_parts - 1), weight_);
}

void pupil_wavefront_fit::parts_at(double x, double y, double (&parts)[wavefront_parts]) const {
  double t[zernike_max_terms + 1];
  zernike_term_values(x / rim_, y / rim_, zernike_max_terms, t);
  for (int p = 0; p < wavefront_parts; ++p) {
    parts[p] = fitted_[p][0];
    for (int j = 1; j < zernike_max_terms; ++j) parts[p] += fitted_[p][j] * t[j];
  }
}

double pupil_wavefront_fit::combined(const double (&parts)[wavefront_parts]) const {
  double w = parts[0];
  for (int p = 1; p < wavefront_parts; ++p) w += weight_[p - 1] * parts[p];
  return w;
}

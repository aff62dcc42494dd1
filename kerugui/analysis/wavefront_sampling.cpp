#include "analysis/wavefront_sampling.h"

#include <algorithm>
#include <cmath>

#include "analysis/spot_generation.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "lens/lens.h"

void lattice_wavefront::add(long column, long row, double x, double y, double waves) {
  points_.push_back({column, row, x, y, waves});
}

double lattice_wavefront::largest_step() const {
  if (points_.size() < 2) return 0.0;
  // The least-squares plane a + b x + c y, by its normal equations about the points' mean.
  const double count = static_cast<double>(points_.size());
  double mx = 0, my = 0, mw = 0;
  for (const point& p : points_) {
    mx += p.x;
    my += p.y;
    mw += p.waves;
  }
  mx /= count;
  my /= count;
  mw /= count;
  double sxx = 0, sxy = 0, syy = 0, sxw = 0, syw = 0;
  for (const point& p : points_) {
    const double x = p.x - mx, y = p.y - my, w = p.waves - mw;
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
    sxw += x * w;
    syw += y * w;
  }
  const double det = sxx * syy - sxy * sxy;
  const double b = std::fabs(det) > 1e-300 ? (sxw * syy - syw * sxy) / det : 0.0;
  const double c = std::fabs(det) > 1e-300 ? (syw * sxx - sxw * sxy) / det : 0.0;
  std::vector<point> sorted = points_;
  for (point& p : sorted) p.waves -= b * (p.x - mx) + c * (p.y - my);
  double largest = 0;
  // Neighbours along the rows are next to each other in row order, and along the columns in
  // column order.
  const auto along = [&](auto key, auto place) {
    std::sort(sorted.begin(), sorted.end(),
              [&](const point& a, const point& z) { return key(a) != key(z) ? key(a) < key(z) : place(a) < place(z); });
    for (std::size_t i = 1; i < sorted.size(); ++i)
      if (key(sorted[i]) == key(sorted[i - 1]) && place(sorted[i]) - place(sorted[i - 1]) == 1)
        largest = std::max(largest, std::fabs(sorted[i].waves - sorted[i - 1].waves));
  };
  along([](const point& p) { return p.row; }, [](const point& p) { return p.column; });
  along([](const point& p) { return p.column; }, [](const point& p) { return p.row; });
  return largest;
}

double spot_lattice_step(int k) {
  spot_lattice lattice{};
  if (!spot_lattice_for(spot_grid_divisions, lattice) || extended_aperture_mode) return 0.0;
  const int slots = spot_wavelength_loop_count();
  if (!spot_wavelength_slot(k)) {
    double largest = 0;
    for (int i = 0; i < slots; ++i)
      if (spot_counts[i] > 0) largest = std::max(largest, spot_lattice_step(i));
    return largest;
  }
  const double waves = 1000 * lens_unit_mm / wavelength_table[k].wavelength;
  // Lattice places are odd multiples of half a step: (place / half step - 1) / 2 numbers them.
  const auto place = [&](std::int32_t v) { return static_cast<long>(std::floor((v / lattice.half_step - 1) / 2.0)); };
  lattice_wavefront front;
  const spot_ray* rays = spot_rays + spot_run_start(k);
  for (int i = 0; i < spot_counts[k]; ++i) {
    const spot_ray& r = rays[i];
    front.add(place(r.lattice_x), place(r.lattice_y), r.pupil_x, r.pupil_y, r.opd * waves);
    if (spot_half_pupil) front.add(place(-r.lattice_x), place(r.lattice_y), -r.pupil_x, r.pupil_y, r.opd * waves);
  }
  return front.largest_step();
}

double sufficient_divisions(double step, double count, double limit, double most) {
  return step > limit ? std::max(count, std::min(most, std::ceil(count * step / limit))) : count;
}

void report_under_sampling(int message, double step, double count, double limit) {
  if (!(step > limit)) return;
  sink::msg_print(message, step, sufficient_divisions(step, count, limit, HUGE_VAL));
  sink::print_newline();
}

#include "analysis/spot_phasor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "analysis/pupil_rim.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

constexpr double pi = std::numbers::pi;

// Adds the phasor of optical path p (lens units) with amplitude w; c converts to degrees.
void add_phasor(double p, double w, double c, double& re, double& im) {
  // A path beyond the numbers (a focus or image point given as inf or NaN) has no phase: it
  // would index the sine table anywhere.
  if (!std::isfinite(p * c)) return;
  const int i = static_cast<int>(std::fmod(std::fabs(p * c), 360.0) + 0.5);
  re += w * sine_table[i + 90];
  im += p < 0.0 ? -w * sine_table[i] : w * sine_table[i];
}

// The share of the pupil disc each stored ray of a wavelength stands for, kept while the
// store holds the same rays: an encircled-energy table sums the same rays at hundreds of
// image points, and the shares of the rays at the rim cost more than their phasors.
class cell_shares {
 public:
  const double* of(const spot_ray* rays, int count, const lattice_disc& cells) {
    if (serial_ != spot_store_serial || count != static_cast<int>(shares_.size()) || cells.h != h_ ||
        cells.rim != rim_) {
      serial_ = spot_store_serial;
      h_ = cells.h;
      rim_ = cells.rim;
      shares_.resize(count);
      for (int i = 0; i < count; ++i) shares_[i] = lattice_cell_share(rays[i].lattice_x, rays[i].lattice_y, h_, rim_);
    }
    return shares_.data();
  }

 private:
  std::uint64_t serial_ = 0;
  double h_ = 0, rim_ = 0;
  std::vector<double> shares_;
};

// One set for each wavelength: a polychromatic sum visits them in turn.
std::vector<cell_shares> shares_of_rays;

}  // namespace

spot_focus_path spot_focus_path_at(int k, double z) {
  spot_focus_path f;
  f.n = image_space_index(k);
  // An afocal system's phasors take no focus.
  f.zf = afocal_mode ? 0.0 : z * chief_frame_cz();
  const ray_record& ch = chief_ray;
  const double mc = ch.dir[2];
  f.r = ch.ref_sphere_radius;
  f.sphere = ref_sphere_mode && !afocal_mode && std::fabs(mc) > 1e-40;
  if (f.sphere) {
    const double s = f.zf / mc + f.r;
    f.o = std::fabs(s) > 1e-40 ? 1.0 / s : s;
    f.t = 0.5 * f.n * (1.0 / f.r - f.o);
  }
  f.offset = afocal_mode ? f.n : f.sphere ? f.n * f.o : std::fabs(f.r) > 1e-40 ? f.n / f.r : 0.0;
  return f;
}

double spot_ray_phasor_sum(int k, bool want_phase, double x, double y, double z, double& norm, double& phase) {
  norm = phase = 0;
  if (!spot_wavelength_slot(k) || spot_counts[k] <= 0) return 0.0;
  const double wl = wavelength_table[k].wavelength;
  const double c = 360000.0 * lens_unit_mm / wl;
  const spot_focus_path focus = spot_focus_path_at(k, z);
  const double n = focus.n, zf = focus.zf, r = focus.r, o = focus.o, t = focus.t;
  const bool sphere = focus.sphere;
  const ray_record& ch = chief_ray;
  const double kc = ch.dir[0], lc = ch.dir[1], mc = ch.dir[2];
  // The sphere about the chief ray's point at the focus: the point taken from it.
  if (sphere) {
    const image_offset chief = chief_ray_point_at_focus(z);
    x -= chief.x;
    y -= chief.y;
  }
  const bool quadratic = sphere && std::fabs(t) > 1e-40;
  double re = 0, im = 0, weights = 0;
  // Each ray stands for its share of the pupil disc: a ray at the rim for the pupil out to it.
  const lattice_disc cells = spot_lattice_disc();
  const spot_ray* rays = spot_rays + spot_run_start(k);
  if (shares_of_rays.size() <= static_cast<std::size_t>(k)) shares_of_rays.resize(k + 1);
  const double* shares = cells.rim > 0 ? shares_of_rays[k].of(rays, spot_counts[k], cells) : nullptr;
  for (int i = 0; i < spot_counts[k]; ++i) {
    const spot_ray& ray = rays[i];
    double a = 0, b = 0;
    if (afocal_mode) {
      a = n * x * ray.pupil_x;
      b = ray.opd + n * y * ray.pupil_y;
    } else if (sphere) {
      a = n * x * ray.pupil_x * o;
      b = ray.opd + n * y * ray.pupil_y * o;
      if (quadratic) b += focus.of(ray);
    } else {
      a = n * x * ray.pupil_x / r;
      b = ray.opd + n * (y * ray.pupil_y + zf * ray.pupil_z) / r;
    }
    const double w = shares != nullptr ? ray.weight * shares[i] : ray.weight;
    add_phasor(a + b, w, c, re, im);
    weights += w;
    if (spot_half_pupil) {
      add_phasor(b - a, w, c, re, im);
      weights += w;
    }
  }
  norm = weights * weights;
  // A pupil whose rays all carry weight 0 (fully apodised) has no intensity to normalise.
  double result = norm > 0.0 ? (re * re + im * im) / norm : 0.0;
  if (want_phase) {
    const double angle = std::fabs(re) < 1e-40 && std::fabs(im) < 1e-40 ? 0.0 : std::atan2(im, re);
    double ph = 0;
    if (!afocal_mode) {
      if (ref_sphere_mode) {
        double term = x * x + y * y;
        if (std::fabs(o) >= 1e-40) term += 2.0 * (x * kc + y * lc) / o;
        ph = 1000.0 * pi * n * lens_unit_mm * o / wl * term - pi / 2.0 - angle;
      } else {
        ph = 2000.0 * pi * n * lens_unit_mm / wl * (x * kc + y * lc) - pi / 2.0 - angle;
      }
      ph = std::fmod(ph, 2.0 * pi);
      if (ph > pi) ph -= 2.0 * pi;
      else if (ph <= -pi) ph += 2.0 * pi;
    }
    phase = ph;
  }
  if (ref_sphere_mode && !afocal_mode && std::fabs(zf) > 1e-40 && std::fabs(mc) > 1e-40) {
    const double q = (zf / mc + r) / r;
    const double f = q * q;
    if (f > 1e-40) {
      result /= f;
      norm *= f;
    }
  }
  return result;
}

double point_intensity(int k, bool want_phase, double x, double y, double z, double& phase) {
  phase = 0;
  if (k < pref_int(pref_max_wavelengths) && k < spot_wavelength_slots) {
    if (k < 0 || k >= num_wavelengths || wavelength_table[k].weight <= 0.0) return 0.0;
    double norm = 0;
    return spot_ray_phasor_sum(k, want_phase, x, y, z, norm, phase);
  }
  double top = 0, bottom = 0;
  const int count = std::min<int>(num_wavelengths, spot_wavelength_slots);
  for (int i = 0; i < count; ++i) {
    if (wavelength_table[i].weight <= 0.0) continue;
    double norm = 0, unused = 0;
    const double v = spot_ray_phasor_sum(i, false, x, y, z, norm, unused);
    const double wl2 = wavelength_table[i].wavelength * wavelength_table[i].wavelength;
    top += v * norm / wl2;
    bottom += norm / wl2;
  }
  return bottom > 1e-40 ? top / bottom : 0.0;
}

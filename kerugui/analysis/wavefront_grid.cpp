#include "analysis/wavefront_grid.h"

#include <cmath>

#include "analysis/spot_generation.h"
#include "analysis/spot_statistics.h"
#include "base/base.h"
#include "lens/lens.h"
#include "ccl/ccl.h"
#include "raytrace/raytrace.h"

namespace {

double wavelength_um(int w) { return wavelength_table[w].wavelength; }

// The chief ray of wavelength w aimed at the reference point the chief ray was aimed at,
// traced for its optical path against the spot diagram's chief ray.
double chief_opd_of_wavelength(int w) {
  ray_record ray = chief_ray;
  ray.error = 0;
  ray.mode = 0;
  ray.fxrf = ref_ray_settings[3];
  ray.fyrf = ref_ray_settings[4];
  ray.wavelength = w;
  chief_ray_busy = 1;
  ccl_flag_clear(flag_chief_ray_valid);
  aim_ray_at_reference_point(ray, chief_ray.pupil_req[0], chief_ray.pupil_req[1], nullptr);
  chief_ray_busy = 0;
  // Apertures do not cut the one ray the OPD is measured against.
  ray.mode = 5;
  ray.error = 0;
  ray.check_apertures = 0;
  trace_ray(ray);
  double h = ray.opd;
  if (opd_in_waves) h *= wavelength_um(w) / (1000 * lens_unit_mm);
  return h;
}

}  // namespace

double focus_for_display(double focus) {
  const double s = chief_frame_cz();
  return chief_frame_active() && std::fabs(s) > 1e-40 ? focus / s : focus;
}

wavefront_reference_terms wavefront_reference_for(int w, int kind, double x, double y, double focus) {
  wavefront_reference_terms t;
  t.w = w;
  t.n_image = image_space_index(w);
  t.waves = opd_in_waves ? 1000 * lens_unit_mm / wavelength_um(w) : 1.0;
  if (kind == wavefront_ref_centroid) {
    spot_centroid(w, t.y, t.x, focus);
    t.focus = focus * chief_frame_cz();
  } else if (kind == wavefront_ref_best_focus) {
    spot_best_focus(w, t.y, t.x, t.focus);
  } else if (kind == wavefront_ref_given) {
    t.x = x;
    t.y = y;
    t.focus = focus;
  }
  t.x_chosen = t.x;
  t.y_chosen = t.y;
  if (kind == wavefront_ref_given) {
    // Given from the chief ray's image point: at a focus shift, from where the chief ray
    // meets the shifted plane.
    const image_offset chief = chief_ray_point_at_focus(focus_for_display(t.focus));
    t.x += chief.x;
    t.y += chief.y;
  }
  const double mc = chief_ray.dir[2];
  if (ref_sphere_mode != 0 && !afocal_mode && std::fabs(mc) > 1e-40) {
    const image_offset chief = chief_ray_point_at_focus(focus_for_display(t.focus));
    t.x -= chief.x;
    t.y -= chief.y;
    const double r = chief_ray.ref_sphere_radius;
    t.c = t.focus / mc + r;
    if (std::fabs(t.c) > 1e-40) t.c = 1 / t.c;
    t.u = 0.5 * t.n_image * (1 / r - t.c);
    if (std::fabs(t.u) <= 1e-40) t.u = 0;
  }
  t.chief_opd = w == spot_wavelength ? 0.0 : chief_opd_of_wavelength(w);
  return t;
}

double wavefront_value(const wavefront_reference_terms& t, const spot_ray& r) {
  if (afocal_mode) return r.opd + t.n_image * (r.pupil_y * t.y + r.pupil_x * t.x) - t.chief_opd;
  if (ref_sphere_mode != 0 && std::fabs(chief_ray.dir[2]) > 1e-40) {
    double v = r.opd + t.n_image * t.c * (r.pupil_y * t.y + r.pupil_x * t.x);
    if (t.u != 0) v += t.u * (r.pupil_x * r.pupil_x + r.pupil_y * r.pupil_y + r.pupil_z * r.pupil_z);
    return v - t.chief_opd;
  }
  if (ref_sphere_mode != 0) return r.opd - t.chief_opd;
  return r.opd + t.n_image * (r.dir_x * t.x + r.dir_y * t.y + r.dir_z * t.focus) - t.chief_opd;
}

double wavefront_pupil_aspect(int w) {
  if (pref_bool(pref_entrance_pup_wvfrnt_coords)) return 1;
  const double e = 5e-4 * wavelength_um(w), n = image_space_index(w);
  double ex = spot_cutoff_x[w] * e / n, ey = spot_cutoff_y[w] * e / n;
  if (!afocal_mode) {
    ex *= std::fabs(chief_ray.ref_sphere_radius);
    ey *= std::fabs(chief_ray.ref_sphere_radius);
  }
  const double lx = spot_pupil_half_width_x[w], ly = spot_pupil_half_width_y[w];
  if (!(ex > 0 && ey > 0 && lx > 0 && ly > 0)) return 1;
  return (ex * ly) / (ey * lx);
}

void stretch_wavefront_range(double& low, double& high) {
  for (int s = 1; s <= image_surface; ++s) {
    const surface_record& rec = surface_array[s];
    bool clipped = false;
    for (int k = 0; k < rec.special_aperture_count && rec.special_apertures; ++k)
      clipped |= rec.special_apertures[k].sa_option != 4;
    const diffractive_record* d = rec.diffractive_record;
    clipped |= d != nullptr && (d->doe_kind == 4 || d->doe_kind == 5) && d->doe_option == 0;
    if (!clipped) continue;
    if (high > 0 && low > 0) low = 0;
    else if (high < 0 && low < 0) high = 0;
    return;
  }
}

int wavefront_cell(std::int32_t lattice, int n) {
  const double d = spot_grid_divisions;
  spot_lattice l{};
  if (!spot_lattice_for(d, l)) return -1;
  const int k = lattice / l.half_step, j = (k - 1) / 2;
  const int cell = static_cast<int>(std::floor(0.5 * d + j));
  return cell >= 0 && cell < n ? cell : -1;
}

int fill_wavefront_grid(int w, int n, int kind, int a, double** grid, double& min_out, double& max_out, double& x_ref,
                        double& y_ref, double& focus, double& pv_out, double& aspect_out, double& rms_out) {
  const wavefront_reference_terms t = wavefront_reference_for(w, kind, x_ref, y_ref, focus);
  x_ref = t.x;
  y_ref = t.y;
  focus = focus_for_display(t.focus);
  const double q = wavefront_pupil_aspect(w);
  aspect_out = std::fabs(q - 1) > 0.01 ? q : 1;

  double low = 1e20, high = -1e20, s1 = 0, s2 = 0;
  // The statistics are those of the rays the grid shows. A lattice that reaches the rim can
  // hold a line more on each side than a grid of as many cells as divisions (where the step
  // was rounded down); its rays stay out of the grid and out of the mean and RMS alike.
  const int first = spot_run_start(w), count = spot_counts[w];
  int written = 0;
  for (int i = first; i < first + count; ++i) {
    const spot_ray& r = spot_rays[i];
    const int column = wavefront_cell(r.lattice_x, n), row = wavefront_cell(r.lattice_y, n);
    if (column < 0 || row < 0) continue;
    ++written;
    const double v = wavefront_value(t, r);
    grid[a + row][column] = v;
    if (spot_half_pupil) grid[a + row][n - 1 - column] = v;
    s1 += v;
    s2 += v * v;
    low = std::fmin(low, v);
    high = std::fmax(high, v);
  }
  stretch_wavefront_range(low, high);
  pv_out = (high - low) * t.waves;
  min_out = low;
  max_out = high;
  const double inv = written > 0 ? 1.0 / written : 0.0;
  const double variance = s2 * inv - (s1 * inv) * (s1 * inv);
  rms_out = variance > 0 ? std::sqrt(variance) * t.waves : 0;
  return 0;
}

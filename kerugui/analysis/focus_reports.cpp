#include "analysis/focus_reports.h"

#include <algorithm>
#include <cmath>

#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_phasor.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "analysis/wavefront_sampling.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int msg_centroid_offsets = -2490, msg_centroid = -2489, msg_best = -2487, msg_given = -2488;
constexpr int msg_line_centroid = -2485, msg_line_other = -2486;
constexpr int msg_all_line_centroid = -2666, msg_all_line_other = -2667;

// The focus shift as the commands take it, from one along the chief ray's frame.
double phasor_focus(double d) {
  const double cz = chief_frame_cz();
  return chief_frame_active() && std::fabs(cz) > 1e-40 ? d / cz : d;
}

// The reference sphere moved with a focus shift: its curvature t and the quadratic
// coefficient u0 (without the index); the sphere is centred on the chief ray's point at the
// focus and the point is taken from there.
struct sphere_terms {
  bool used = false;
  double t = 0;
  double u0 = 0;
};

sphere_terms shift_reference(double d, double& y, double& x) {
  sphere_terms s;
  const double* c = chief_ray.dir;
  if (!ref_sphere_mode || afocal_mode || std::fabs(c[2]) <= 1e-40) return s;
  s.used = true;
  const double r = chief_ray.ref_sphere_radius;
  const image_offset chief = chief_ray_point_at_focus(phasor_focus(d));
  y -= chief.y;
  x -= chief.x;
  const double q = d / c[2] + r;
  s.t = std::fabs(q) > 1e-40 ? 1.0 / q : q;
  s.u0 = 0.5 * (1.0 / r - s.t);
  return s;
}

// Minimum, maximum and sums of the wavefront error of wavelength k about (y, x).
struct error_sums {
  double lo = 1e20, hi = -1e20, s1 = 0, s2 = 0, count = 0;
  void add(double w) {
    lo = std::min(lo, w);
    hi = std::max(hi, w);
    s1 += w;
    s2 += w * w;
    count += 1;
  }
};

error_sums wavefront_errors(int k, const sphere_terms& st, double y, double x, double d) {
  error_sums e;
  if (!spot_wavelength_slot(k)) return e;
  const double n = image_space_index(k);
  const double u = st.u0 * n;
  const bool quadratic = st.used && std::fabs(u) > 1e-40;
  const spot_ray* rays = spot_rays + spot_run_start(k);
  for (int i = 0; i < spot_counts[k]; ++i) {
    const spot_ray& r = rays[i];
    double xt = 0, rest = r.opd;
    if (afocal_mode) {
      xt = n * x * r.pupil_x;
      rest += n * y * r.pupil_y;
    } else if (st.used) {
      xt = st.t * n * x * r.pupil_x;
      rest += st.t * n * y * r.pupil_y;
      if (quadratic) rest += u * (r.pupil_x * r.pupil_x + r.pupil_y * r.pupil_y + r.pupil_z * r.pupil_z);
    } else if (ref_sphere_mode) {
      // A vanishing chief-ray M: every ray's error is its own path difference.
    } else {
      xt = n * x * r.dir_x;
      rest += n * (y * r.dir_y + d * r.dir_z);
    }
    e.add(rest + xt);
    if (spot_half_pupil) e.add(rest - xt);
  }
  return e;
}

double waves_per_unit(int k) { return opd_in_waves ? 1000.0 * lens_unit_mm / wavelength_table[k].wavelength : 1.0; }

// The focus shift as the report prints it.
double shown_focus(int kind, double focus) {
  if (kind != 2) return focus;
  const double cz = chief_frame_cz();
  return chief_frame_active() && std::fabs(cz) >= 1e-40 ? focus / cz : focus;
}

double effective_focus(int kind, double focus) {
  return chief_frame_active() && kind != 2 ? focus * chief_frame_cz() : focus;
}

// The focus the report's phasor sums take: the best focus for kind 2, else the given one.
double phasor_focus_of(int kind, int k, double focus) {
  if (kind == 2) {
    double y = 0, x = 0;
    spot_best_focus(k, y, x, focus);
  }
  return phasor_focus(effective_focus(kind, focus));
}

}  // namespace

void spot_focus_reference(int kind, int k, double& y, double& x, double& focus) {
  const int headings[4] = {msg_centroid_offsets, msg_centroid, msg_best, msg_given};
  if (kind >= 0 && kind <= 3) {
    sink::msg_print(headings[kind], {});
    sink::print_newline();
  }
  switch (kind) {
    case 0:
    case 1:
    case 10:
    case 13: spot_centroid(k, y, x, focus); break;
    case 2:
    case 11: spot_best_focus(k, y, x, focus); break;
    default: {
      // A point given from the chief ray's image point: at a focus shift, from where the
      // chief ray meets the shifted plane.
      const image_offset chief = chief_ray_point_at_focus(focus);
      y += chief.y;
      x += chief.x;
      break;
    }
  }
  print_config_line();
}

spot_focus_figures spot_focus_report_figures(int kind, int k, double y, double x, double focus) {
  const double oy = y, ox = x;
  spot_focus_reference(kind, k, y, x, focus);
  if (kind == 0) {
    y += oy;
    x += ox;
  }
  print_int_note(k + 1);
  sink::print_newline();
  const double d = effective_focus(kind, focus);
  const double py = y, px = x;
  const sphere_terms st = shift_reference(d, y, x);
  const error_sums e = wavefront_errors(k, st, y, x, d);
  spot_focus_figures out{0, 0, 0, kind == 0 ? oy : y, kind == 0 ? ox : x, shown_focus(kind, focus)};
  // A wavelength without rays has no error to show: P-V and RMS stay 0.
  if (e.count > 0) {
    const double w = waves_per_unit(k);
    out.pv = (e.hi - e.lo) * w;
    out.rms = std::sqrt(std::max(0.0, w * w * (e.s2 - e.s1 * e.s1 / e.count) / e.count));
  }
  if (spot_wavelength_slot(k) && k < num_wavelengths && wavelength_table[k].weight > 0.0) {
    double norm = 0, phase = 0;
    out.strehl = spot_ray_phasor_sum(k, false, px, py, phasor_focus(d), norm, phase);
  }
  sink::msg_print(kind == 1 || kind == 2 ? msg_line_centroid : msg_line_other, {});
  sink::print_newline();
  return out;
}

void print_spot_focus_report(int kind, int k, double y, double x, double focus) {
  spot_diffraction_lattice lattice(k, {phasor_focus_of(kind, k, focus)});
  const spot_focus_figures f = spot_focus_report_figures(kind, k, y, x, focus);
  print_real_field(f.pv);
  print_real_field(f.rms);
  print_real_field(f.strehl);
  print_real_field(f.y);
  print_real_field(f.x);
  print_real_line(f.focus);
  lattice.finish();
}

void print_spot_focus_report_2(int kind, double y, double x, double focus) {
  const double oy = y, ox = x;
  const int all = pref_int(pref_max_wavelengths) + 1;
  spot_diffraction_lattice lattice(all, {phasor_focus_of(kind, all, focus)});
  spot_focus_reference(kind, all, y, x, focus);
  if (kind == 0) {
    y += oy;
    x += ox;
  }
  if (num_wavelengths >= 2) sink::msg_print(msg_polychromatic, {});
  else print_int_note(1);
  sink::print_newline();
  const double d = effective_focus(kind, focus);
  const double py = y, px = x;
  const sphere_terms st = shift_reference(d, y, x);
  const int count = std::min<int>(num_wavelengths, spot_wavelength_slots);
  double weighted = 0, weights = 0, top = 0, bottom = 0;
  for (int j = 0; j < count; ++j) {
    const error_sums e = wavefront_errors(j, st, y, x, d);
    const double wj = wavelength_table[j].weight;
    if (e.count > 0) {
      const double w = waves_per_unit(j);
      weighted += wj * (e.s2 - e.s1 * e.s1 / e.count) / e.count * w * w;
      weights += wj;
    }
    if (wj > 0.0) {
      double norm = 0, phase = 0;
      const double s = spot_ray_phasor_sum(j, false, px, py, phasor_focus(d), norm, phase);
      const double wl2 = wavelength_table[j].wavelength * wavelength_table[j].wavelength;
      top += s * norm / wl2;
      bottom += norm / wl2;
    }
  }
  const double rms = weighted > 0.0 && weights > 0.0 ? std::sqrt(weighted / weights) : 0.0;
  const double strehl = bottom > 1e-40 ? top / bottom : 0.0;
  sink::msg_print(kind == 1 || kind == 2 ? msg_all_line_centroid : msg_all_line_other, {});
  sink::print_newline();
  print_real_field(rms);
  print_real_field(strehl);
  print_real_field(kind == 0 ? oy : y);
  print_real_field(kind == 0 ? ox : x);
  print_real_line(shown_focus(kind, focus));
  lattice.finish();
}

namespace {

// The point arguments a kind reads: kinds 0 and 3 all three, kind 1 the focus only.
void kind_arguments(int kind, int first, double& y, double& x, double& focus) {
  y = x = focus = 0;
  if (kind == 0 || kind == 3) {
    y = argument_double(first);
    x = argument_double(first + 1);
  }
  if (kind == 0 || kind == 1 || kind == 3) focus = argument_double(first + 2);
}

}  // namespace

int spot_focus_listing_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int kind = argument_int(0);
  const int number = argument_int(1);
  int k = spot_wavelength;
  if (number != 0) {
    // A number outside the per-wavelength slots is refused like one without rays.
    k = spot_wavelength_of(number);
    if (!spot_wavelength_slot(k) || spot_counts[k] <= 0) {
      sink::msg_format(msg_no_spot_rays, number);
      return status_prepared;
    }
  }
  double y = 0, x = 0, focus = 0;
  kind_arguments(kind, 2, y, x, focus);
  print_spot_focus_report(kind, k, y, x, focus);
  return 0;
}

int spot_focus_listing_command_2() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int kind = argument_int(0);
  double y = 0, x = 0, focus = 0;
  kind_arguments(kind, 1, y, x, focus);
  print_spot_focus_report_2(kind, y, x, focus);
  return 0;
}

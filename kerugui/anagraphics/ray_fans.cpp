// Ray intercept and OPD fans of the current field point: a tangential fan along the
// pupil's y axis on the left, a sagittal fan along x on the right, one curve per wavelength.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/analysis_window.h"
#include "anagraphics/anagraphics.h"
#include "anagraphics/fan_curves.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/ray_analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

enum class abscissa_kind { nominal, slope, real_pupil };

// The component each fan shows for a fan kind: 0 DY, 1 DX.
int tangential_component(int kind) { return kind == 2 || kind == 3 ? 1 : 0; }
int sagittal_component(int kind) { return kind == 1 || kind == 3 ? 0 : 1; }

struct fan_request {
  int code;
  int selection;
  int kind;
  int kind_argument;
  double scale;
  double abscissa_scale;
  int rays;
};

fan_request read_request() {
  fan_request r{};
  r.code = ccl_command;
  const int shift = r.code == 801 ? 0 : -1;
  r.selection = argument_int(0);
  r.kind = r.code == 801 ? argument_int(1) : 0;
  r.kind_argument = r.kind;
  r.scale = argument_double(2 + shift);
  r.abscissa_scale = argument_double(3 + shift);
  // A count left to its default, or 0 (what the composed redraw text carries for it),
  // takes the lens's FANR.
  const ccl_value* count = builtin_argument(4 + shift);
  r.rays = count == nullptr || count->origin == 1 ? 0 : argument_int(4 + shift);
  if (r.rays <= 0) r.rays = cond_fanr;
  return r;
}

struct reference_ray {
  double point[3];
  double dir[3];
  double sphere_centre[3];
  double radius;
};

reference_ray reference_of_chief() {
  reference_ray c{};
  for (int i = 0; i < 3; ++i) {
    c.point[i] = chief_ray.pos[i];
    c.dir[i] = chief_ray.dir[i];
  }
  c.radius = chief_ray.ref_sphere_radius;
  for (int i = 0; i < 3; ++i) c.sphere_centre[i] = c.point[i] - c.radius * c.dir[i];
  return c;
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Refers the OPD of another wavelength to the reference sphere of the first wavelength's
// chief ray, so that lateral colour shows as wavefront tilt.
double colour_correction(const ray_record& ray, const reference_ray& first, int w) {
  const double n = ray.index_prev ? ray.index_prev[w] : 1.0;
  double correction;
  if (afocal_mode) {
    const double* d = first.dir;
    const double k = dot(d, ray.dir);
    double p_c[3];
    for (int i = 0; i < 3; ++i) p_c[i] = ray.pos[i] - first.point[i];
    const double s = std::fabs(k) <= 1e-40 ? 0.0 : dot(p_c, d) / k;
    const double nw = chief_ray.dir[2];
    if (std::fabs(nw) < 1e-40 || std::fabs(d[2]) < 1e-40) return 0.0;
    correction = ((ray.pos[0] - ray.dir[0] * s - first.point[0]) * (d[0] / d[2] - chief_ray.dir[0] / nw) +
                  (ray.pos[1] - ray.dir[1] * s - first.point[1]) * (d[1] / d[2] - chief_ray.dir[1] / nw)) *
                 n;
  } else {
    const double r = first.radius;
    if (std::fabs(r) < 1e-40) return 0.0;
    double c_p[3];
    for (int i = 0; i < 3; ++i) c_p[i] = first.point[i] - ray.pos[i];
    const double b = dot(c_p, ray.dir), c = dot(c_p, c_p) - r * r;
    const double q = std::sqrt(std::max(0.0, b * b - c));
    const double t = r > 0 ? c / (-(b + q)) : c / (q - b);
    double q_e[3], shift[3];
    for (int i = 0; i < 3; ++i) {
      q_e[i] = ray.pos[i] - t * ray.dir[i] - first.sphere_centre[i];
      shift[i] = chief_ray.pos[i] - first.point[i];
    }
    correction = dot(q_e, shift) * (-(1 / r) * n);
  }
  if (opd_in_waves && wavelength_table) correction *= lens_unit_mm / (0.001 * wavelength_table[w].wavelength);
  return correction;
}

struct fan_pair {
  fan_samples tangential, sagittal;
  fan_samples tangential_cross, sagittal_cross;
};

struct fan_plan {
  fan_request request;
  int n = 0, m = 0;
  bool half = false;
  bool cross = false;
  abscissa_kind abscissa = abscissa_kind::nominal;
  double failure = 0;
  double largest = 0, largest_abscissa = 0;
  int first_wavelength = 0;
  reference_ray first{};
};

// With real reference rays the fans run over where each ray crosses the reference surface:
// its distance from the axis in aperture radii, signed by y (tangential) or x (sagittal), the
// other coordinate deciding on the axis line. The ray is then traced on and related to the
// chief ray as trace_ray would.
double trace_through_reference(ray_record& ray, bool tangential) {
  start_ray(ray, nullptr);
  while (ray.error == 0 && ray.surface < reference_surface && ray.surface < image_surface) step_ray_surface(ray);
  if (ray.error != 0) return 0;
  const double ap = std::fabs(surface_array[reference_surface].AP);
  const double x = ray.pos[0], y = ray.pos[1];
  double r = std::sqrt(x * x + y * y) / (ap < 1e-40 ? 1.0 : ap);
  const double first = tangential ? y : x, second = tangential ? x : y;
  const double sign_of = std::fabs(first) > 1e-40 ? first : second;
  if (r > 1e-40 && sign_of < 0) r = -r;
  while (ray.error == 0 && ray.surface < image_surface) step_ray_surface(ray);
  if (ray.error == 0) relate_ray_to_chief_ray_copy(ray, 1);
  return r;
}

// Traces one fan of one wavelength into its samples.
void trace_fan(fan_plan& p, int w, bool tangential, fan_samples& fan, fan_samples* cross) {
  const int count = tangential ? p.n : p.m;
  const double s = tangential || !p.half ? -1.0 : 0.0;
  fan.start = s;
  fan.step = (1 - s) / (count - 1);
  fan.values.assign(static_cast<size_t>(count), 0.0);
  if (p.abscissa != abscissa_kind::nominal) fan.abscissae.assign(static_cast<size_t>(count), 0.0);
  if (cross) {
    *cross = fan;
  }
  const int component = tangential ? tangential_component(p.request.kind) : sagittal_component(p.request.kind);
  for (int i = 0; i < count; ++i) {
    ray_record ray{};
    ray.fbx = chief_ray.fbx;
    ray.fby = chief_ray.fby;
    ray.fbz = chief_ray.fbz;
    ray.wavelength = w;
    ray.mode = 2;
    const double u = s + i * fan.step;
    ray.fyrf = tangential ? u : (ray_aim_mode != 0 ? chief_ray.pupil_eff[1] : 0.0);
    ray.fxrf = tangential ? (ray_aim_mode != 0 ? chief_ray.pupil_eff[0] : 0.0) : u;
    if (p.abscissa == abscissa_kind::real_pupil) fan.abscissae[i] = trace_through_reference(ray, tangential);
    else trace_ray(ray);
    if (ray.error != 0) {
      if (!fan.abscissae.empty()) fan.abscissae[i] = 0;
      fan.values[i] = p.failure;
      if (cross) cross->values[i] = p.failure;
      continue;
    }
    double value, other = 0;
    if (p.request.code == 802) {
      value = ray.opd;
      if (w > p.first_wavelength && !cond_nolc) value += colour_correction(ray, p.first, w);
    } else {
      const int dx = afocal_mode ? 3 : 0, dy = afocal_mode ? 4 : 1;
      value = ray.result[component == 1 ? dx : dy];
      other = ray.result[component == 1 ? dy : dx];
    }
    fan.values[i] = value;
    p.largest = std::max(p.largest, std::fabs(value));
    if (cross) {
      cross->values[i] = other;
      p.largest = std::max(p.largest, std::fabs(other));
    }
    if (p.abscissa == abscissa_kind::slope && std::fabs(ray.dir[2]) >= 1e-40) {
      const double* d = ray.dir;
      const double* c = p.first.dir;
      const int axis = tangential ? 1 : 0;
      const double a = p.request.code == 801 ? d[axis] / d[2] - c[axis] / c[2]
                                             : std::sin(std::atan(d[axis] / d[2]) - std::atan(c[axis] / c[2]));
      fan.abscissae[i] = a;
      p.largest_abscissa = std::max(p.largest_abscissa, std::fabs(a));
    }
  }
  if (cross) cross->abscissae = fan.abscissae;
}

// A special abscissa must rise along each fan (a falling one is turned round once).
bool abscissa_rises(fan_samples& fan) {
  const int n = static_cast<int>(fan.values.size());
  const auto good = [&](int i) { return fan.values[i] < failed_sample && fan.values[i + 1] < failed_sample; };
  for (int i = 0; i + 1 < n; ++i) {
    if (!good(i)) continue;
    if (fan.abscissae[i + 1] < fan.abscissae[i]) {
      for (double& a : fan.abscissae) a = -a;
    }
    break;
  }
  for (int i = 0; i + 1 < n; ++i)
    if (good(i) && !(fan.abscissae[i + 1] > fan.abscissae[i])) return false;
  return true;
}

int wavelength_symbol(int w) { return w < 6 ? wavelength_marker(w + 1) : w + 1; }

}  // namespace

int plot_ray_fans() {
  const fan_request request = read_request();
  // A scale that is no finite number draws no curve; a count near the int's top, no fan.
  if (value_not_finite_refused("scale", request.scale) ||
      value_not_finite_refused("abscissa_scale", request.abscissa_scale))
    return status_prepared;
  if (const int status = refuse_sample_count(request.rays, "rays per fan")) return status;
  const int window = open_analysis_window();
  if (window != 0) return window;
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    const int r = trace_chief_ray();
    if (r != 0) return r;
  }
  double saved_settings[5];
  std::copy(ref_ray_settings, ref_ray_settings + 5, saved_settings);
  ref_ray_settings[0] = chief_ray.fbx;
  ref_ray_settings[1] = chief_ray.fby;
  ref_ray_settings[2] = chief_ray.fbz;
  ref_ray_settings[3] = chief_ray.pupil_req[0];
  ref_ray_settings[4] = chief_ray.pupil_req[1];
  const int saved_wavelength = current_wavelength;

  fan_plan p;
  p.request = request;
  p.n = std::max(6, p.request.rays);
  if (p.n % 2 == 0) ++p.n;
  p.failure = aperture_check ? failed_sample : 0.0;
  if (cond_htnu && !afocal_mode) p.abscissa = abscissa_kind::slope;
  else if (ray_aim_mode == 2) p.abscissa = abscissa_kind::real_pupil;
  p.half = chief_ray.fbx == 0 && pupil_symmetry;
  p.m = p.half ? (p.n - 1) / 2 + 1 : p.n;
  if (p.request.code == 801 && p.request.kind == 4) {
    if (p.half && rotational_symmetry && chief_ray.fby == 0) p.request.kind = 0;
    else p.cross = true;
  }
  if (p.request.code == 802) ref_sphere_missed = 0;
  const redraw_plan redraw = plan_redraw();

  int first = current_wavelength, last = current_wavelength;
  if (p.request.selection != 0) {
    if (current_wavelength > 0) {
      current_wavelength = 0;
      chief_ray.wavelength = 0;
      trace_chief_ray();
    }
    first = 0;
    last = (p.request.selection == 1 ? std::min(3, num_wavelengths) : num_wavelengths) - 1;
  }
  p.first_wavelength = first;
  p.first = reference_of_chief();

  std::vector<fan_pair> fans(static_cast<size_t>(last - first + 1));
  for (int w = first; w <= last; ++w) {
    if (p.request.code == 802 && w > first) {
      current_wavelength = w;
      chief_ray.wavelength = w;
      trace_chief_ray();
    }
    fan_pair& f = fans[static_cast<size_t>(w - first)];
    trace_fan(p, w, true, f.tangential, p.cross && !p.half ? &f.tangential_cross : nullptr);
    trace_fan(p, w, false, f.sagittal, p.cross ? &f.sagittal_cross : nullptr);
  }
  current_wavelength = first;

  const double scale = plot_value_scale(p.request.scale, p.largest);
  double abscissa_scale = -1;
  if (p.abscissa != abscissa_kind::nominal) {
    bool rising = true;
    for (fan_pair& f : fans) rising = rising && abscissa_rises(f.tangential) && abscissa_rises(f.sagittal);
    if (!rising) {
      p.abscissa = abscissa_kind::nominal;
    } else {
      // The real-pupil abscissa is in aperture radii already.
      const double a = p.abscissa == abscissa_kind::real_pupil ? 1.0
                       : p.request.abscissa_scale > 1e-40      ? p.request.abscissa_scale
                       : p.largest_abscissa < 1e-40            ? 1.0
                                                               : p.largest_abscissa;
      abscissa_scale = a;
      const double q = scale < 1e-40 ? 1.0 : 1 / scale;
      for (fan_pair& f : fans)
        for (fan_samples* s : {&f.tangential, &f.sagittal, &f.tangential_cross, &f.sagittal_cross}) {
          for (double& v : s->values)
            if (v < failed_sample) v *= q;
          for (double& x : s->abscissae) x /= a;
        }
    }
  }
  if (p.abscissa == abscissa_kind::nominal)
    for (fan_pair& f : fans)
      for (fan_samples* s : {&f.tangential, &f.sagittal, &f.tangential_cross, &f.sagittal_cross}) s->abscissae.clear();
  const double curve_scale = p.abscissa == abscissa_kind::nominal ? scale : 1.0;

  fan_frame_options frame;
  frame.wavelengths = p.request.selection;
  frame.code = p.request.code;
  frame.half_pupil = p.half;
  frame.tangential_kind = p.request.code == 802 ? -1 : tangential_component(p.request.kind);
  frame.sagittal_kind = p.request.code == 802 ? -1 : sagittal_component(p.request.kind);
  frame.abscissa_scale = p.abscissa == abscissa_kind::slope ? abscissa_scale : -1;
  frame.real_pupil = p.abscissa == abscissa_kind::real_pupil;
  frame.cross = p.cross;
  draw_ray_fan_frame(frame);
  if (pref_bool(pref_graphics_labels)) gfx_mark();
  gfx_undo_to_mark();

  int status = 0;
  const bool split = aperture_check != 0;
  for (int w = first; w <= last; ++w) {
    const fan_pair& f = fans[static_cast<size_t>(w - first)];
    const int symbol = wavelength_symbol(w);
    gfx_colour(-1);
    const auto with_cross = [&](const fan_samples& main, const fan_samples& cross, int marker) {
      status = draw_fan_runs(main, split, curve_scale, marker);
      if (!cross.values.empty()) {
        gfx_line_style(2);
        status = draw_fan_runs(cross, split, curve_scale, marker);
        gfx_line_style(0);
      }
    };
    set_tangential_fan_window(p.half);
    with_cross(f.tangential, f.tangential_cross, symbol);
    set_sagittal_fan_window(p.half);
    with_cross(f.sagittal, f.sagittal_cross, p.half ? -symbol : symbol);
  }

  if (saved_wavelength != chief_ray.wavelength || saved_wavelength != current_wavelength || chief_ray_coordinates) {
    current_wavelength = saved_wavelength;
    chief_ray.wavelength = saved_wavelength;
    trace_chief_ray();
  }
  std::copy(saved_settings, saved_settings + 5, ref_ray_settings);

  int result = 0;
  if (status != 0) {
    msg_format(status);
    result = status_prepared;
  } else if (p.request.code == 802 && ref_sphere_missed) {
    msg_format(msg_off_reference_sphere);
    result = status_prepared;
  }
  std::initializer_list<stored_value> values801 = {
      stored_int(1, 2), stored_int(3, p.request.selection), stored_int(4, p.request.kind_argument),
      stored_double(10, p.request.scale), stored_double(11, p.request.abscissa_scale)};
  std::initializer_list<stored_value> values802 = {stored_int(1, 3), stored_int(3, p.request.selection),
                                                   stored_double(10, p.request.scale),
                                                   stored_double(11, p.request.abscissa_scale)};
  store_redraw(redraw, ray_analysis_row, 11, p.request.code == 801 ? values801 : values802, ray_analysis_title);
  return result;
}

// First-order constants of the lens from one paraxial trace, and the Petzval radius from
// the surface curvatures and indices.
#include <cmath>

#include "base/base.h"
#include "lens/lens.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_media.h"
#include "paraxial/paraxial_setup_values.h"
#include "raytrace/raytrace.h"

namespace {

using namespace paraxial_detail;

constexpr int msg_title = -2018;
constexpr int msg_focal_length = -2028, msg_magnification = -2033, msg_numerical_aperture = -2112;
constexpr int msg_image_height = -2030, msg_f_number = -2029;
constexpr int msg_angular_magnification = -2034, msg_optical_invariant = -2031, msg_exit_pupil = -2035;
constexpr int msg_marked_afocal = -2023;

paraxial_trace_record& st = paraxial_trace_state;

// x / d, or x * paraxial_infinity when d vanishes.
double guarded(double x, double d) { return std::fabs(d) < tiny ? x * paraxial_infinity : x / d; }

void print_pair(int label1, double value1, int label2, double value2) {
  sink::msg_print(label1);
  print_real_field(value1);
  sink::msg_print(label2);
  print_real_line(value2);
}

}  // namespace

double petzval_radius(bool x_section) {
  if (image_surface < 2) return paraxial_infinity;
  const int w = st.trace_wavelength;
  double n = index_after(0, w);
  double d = 1, sum = 0;
  for (int s = 1; s < image_surface; ++s) {
    s = skip_chain_end(s);
    if (s >= image_surface) break;
    const surface_record& rec = surf(s);
    if (group_member(rec)) continue;
    if (reflects(rec)) d = -d;
    const double n_after = d * index_after(s, w);
    const double c = section_curvature(rec, x_section);
    sum += (n - n_after) * c / (n * n_after);
    n = n_after;
    const grin_record* g = rec.grin_record;
    if (!g) continue;
    const double c1 = gradient_coefficient(*g, 0, w);
    const int target = transfer_target(s);
    const double t = transfer_length(s, target);
    if (radial_kind(g->kind) && std::fabs(c1) > tiny) {
      if (std::fabs(n_after) > tiny) sum += 2 * radial_coefficient(*g, n_after, w, x_section) * t / (n_after * n_after);
    } else if ((coefficient_axial_kind(g->kind) && std::fabs(c1) <= tiny) || g->kind == 11 || g->kind == 13) {
      double end = 0;
      gradient_index_at_point(s, w, 0, 0, t, end);
      n = d * end;
    }
  }
  return std::fabs(sum) <= tiny ? paraxial_infinity : 1 / (n * sum);
}

void paraxial_constants(bool print, bool x_section, paraxial_constants_record* record) {
  st.trace_wavelength = current_wavelength;
  st.print_enabled = 0;
  st.listing_kind = 0;
  paraxial_trace(x_section);
  const int w = st.trace_wavelength;
  const double t0 = traced_object_thickness();
  const double h = object_height;
  const double d = x_section ? x_section_pupil_distance() : entrance_pupil_distance;
  const double ua = st.u_after, uba = st.ubar_after, y = st.y, yb = st.ybar;
  const double epr = st.entrance_pupil_radius;
  const double n0 = index_after(0, w);
  const double nk = image_surface >= 1 ? index_after(image_surface - 1, w) : n0;
  const double s = st.last_direction_sign;
  const bool focal = !afocal_mode && std::fabs(ua) >= 1e-5;
  double v[6] = {0, 0, 0, 0, 0, 0};

  if (focal) {
    v[0] = guarded(-h * epr, uba * epr + ua * h);
    v[3] = guarded(epr * n0, (d + t0) * s * nk * ua);
    v[4] = (yb * ua - uba * y) / ua;
    if (std::fabs(surf(0).TH) < 1e-20) {
      // An object on the first surface starts both rays at slopes near 1e20: what the
      // focal length and the image height need of them cancels away, so the focal length
      // comes from the lens's own matrix and the image height from the magnification.
      v[0] = system_focal_length(!x_section, w);
      v[4] = v[3] * (x_section ? st.chief_start_factor * h : h);
    }
    const double a = std::fabs(t0) > infinite_object ? 0.0 : object_na / index_after(0, 0);
    v[1] = 1 - a * a < 0 ? 0.0 : std::fabs(ua * nk * std::sqrt(1 - a * a));
    v[2] = v[1] > tiny ? 0.5 / v[1] : paraxial_infinity;
    v[5] = petzval_radius(x_section);
  } else if (!afocal_mode && !print) {
    if (record) *record = {};
    return;
  } else {
    const double hh = x_section ? st.chief_start_factor * h : h;
    const double w0 = guarded(-hh, d + t0);
    v[0] = guarded(uba, w0);
    const double exit_ratio = std::fabs(uba) < tiny ? paraxial_infinity * yb : yb / uba;
    v[1] = (image_surface >= 1 ? surf(image_surface - 1).TH : 0.0) - exit_ratio;
    v[2] = std::fabs(y - exit_ratio * ua);
    const double e =
        x_section ? st.axial_start_factor * x_entry_beam * st.chief_start_factor * h : entrance_beam_radius * h;
    v[3] = guarded(e * n0, t0);
    v[4] = petzval_radius(x_section);
    v[5] = 0;
  }
  if (!print) {
    if (record) {
      for (int k = 0; k < 6; ++k) record->value[k] = v[k];
      record->has_constants = true;
    }
    return;
  }

  sink::msg_print(msg_title);
  if (x_section) sink::msg_print(msg_x_section);
  if (current_wavelength != 0) sink::print_formatted(" (WAVELENGTH %d)", current_wavelength + 1);
  sink::print_newline();
  if (x_section) print_pair(msg_axial_factor, st.axial_start_factor, msg_chief_factor, st.chief_start_factor);
  print_config_note();
  if (focal) {
    print_pair(msg_focal_length, v[0], msg_magnification, v[3]);
    print_pair(msg_numerical_aperture, v[1], msg_image_height, v[4]);
    print_pair(msg_f_number, v[2], msg_petzval, v[5]);
    sink::msg_print(msg_invariant);
    print_real_line(ua * v[4] * s * nk);
    return;
  }
  print_pair(msg_angular_magnification, v[0], msg_optical_invariant, v[3]);
  print_pair(msg_exit_pupil, v[1], msg_petzval, v[4]);
  if (std::fabs(ua) > 1e-5) sink::msg_box(msg_marked_afocal);
}

// Scaling the lens, or a range of its surfaces, by a factor or to a target focal length, and
// the field and aperture by a factor or to a target Gaussian image height or F-number.
#include <algorithm>
#include <cmath>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_builtins.h"
#include "paraxial/paraxial_media.h"

namespace {

using namespace paraxial_detail;

constexpr int cmd_scale_focal_length = 356;
constexpr int msg_cannot_scale = -2024, msg_zero_value = -2025, msg_echo = -2026, msg_factor = -2027;
constexpr int msg_range = -2143, msg_no_current_value = -2022, msg_inside_out = -2019;

enum quantity_kind { scale_focal_length = 0, scale_image_height = 1, scale_f_number = 2, scale_range = 3 };

paraxial_trace_record& st = paraxial_trace_state;

bool before(int source, int first) { return source < first; }

// A surface whose data cannot be scaled, or that depends on a surface outside the range.
bool unscalable(int s, int first, int last, quantity_kind q) {
  const surface_record& r = surf(s);
  if (r.grin_record || r.hologram_record || r.extra_record) return true;
  if ((q == scale_focal_length || q == scale_range) &&
      (r.curvature_kind == 6 || r.thickness_kind == 8 || r.aperture_kind == 7))
    return true;
  if (first <= 0 && last >= image_surface) return false;
  if (r.curvature_kind > 2 || ((r.curvature_kind == 1 || r.curvature_kind == 2) && before(r.curvature_source, first)))
    return true;
  if (r.thickness_kind == 5 || r.thickness_kind == 6) return true;
  if (r.thickness_kind >= 1 && r.thickness_kind <= 4 && before(r.thickness_source, first)) return true;
  if ((r.thickness_kind == 3 || r.thickness_kind == 4) && before(r.thickness_source2, first)) return true;
  if (r.aperture_kind == 2 && before(r.aperture_source, first)) return true;
  if (r.coordinate_record && r.coordinate_record->pickup_kind != 0 && before(r.coordinate_record->ref_surface, first))
    return true;
  if (r.global_ref_record && before(r.global_ref_record->ref_surface, first)) return true;
  if (r.return_record && s != last && before(r.return_record->ref_surface, first)) return true;
  if (r.group_kind == 1 && group_start_surface(s) < first) return true;
  for (int k = 0; k < r.special_aperture_count; ++k) {
    const int source = r.special_apertures[k].sa_source;
    if (source > 0 && source < first) return true;
  }
  return false;
}

void scale_asphere(surface_record& r, double f) {
  asphere_record* a = r.asphere_record;
  if (!a || !a->nominal) return;
  const int kind = a->asphere_kind;
  for (int k = 0; k < a->nominal_count; ++k) {
    double& c = a->nominal[k];
    switch (kind) {
      case 0:
      case 1: c *= std::pow(f, 1 - 2 * k); break;
      case 3:
      case 4:
      case 5: c /= std::pow(f, k + 2); break;
      case 6:
      case 7: c /= std::pow(f, 2 + k / 2); break;
      case 8:
        if (k >= 1) c /= std::pow(f, k + 1);
        break;
      case 12: c /= std::pow(f, k - 1); break;
      default: return;
    }
  }
  copy_asphere_coefficients(*a, r);
}

void scale_diffractive(surface_record& r, double f) {
  diffractive_record* d = r.diffractive_record;
  if (!d || !d->nominal || (d->doe_kind != 0 && d->doe_kind != 2)) return;
  for (int k = 0; k < d->nominal_count; ++k)
    d->nominal[k] /= d->doe_kind == 0 ? std::pow(f, 2 * k - 1) : std::pow(f, k - 1);
  copy_doe_coefficients(r);
}

// Whether scale_surface scales the thickness of s: the last surface of a range keeps its
// distance to the surfaces after it, and an object at infinity stays there.
bool thickness_scaled(int s, int last) {
  if (s == 0 && std::fabs(surf(0).TH) > infinite_object) return false;
  return last >= image_surface || s < last;
}

// The first surface of first..last whose thickness times f would pass the largest one a lens
// may hold (its saved file would not be read back), or -1.
int thickness_past_bound(int first, int last, double f) {
  for (int s = first; s <= last; ++s)
    if (thickness_scaled(s, last) && thickness_beyond_bound(surf(s).TH * f)) return s;
  return -1;
}

// Every length of the surface times f, every curvature divided by it.
void scale_surface(int s, int last, double f) {
  surface_record& r = surf(s);
  r.CV /= f;
  if (r.curvature_kind == 1 || r.curvature_kind == 2) r.curvature_value /= f;
  if (thickness_scaled(s, last)) {
    r.TH *= f;
    if ((r.thickness_kind >= 1 && r.thickness_kind <= 6) || r.thickness_kind == 9) r.thickness_value *= f;
    if (r.thickness_kind == 9) r.edge_thickness *= f;
  }
  r.AP = std::fabs(f * r.AP);
  if (decentre_tilt_record* d = r.coordinate_record) {
    d->DCX *= f;
    d->DCY *= f;
    d->DCZ *= f;
    if (std::fabs(d->TOX) >= tiny) d->TOX *= f;
    if (std::fabs(d->TOY) >= tiny) d->TOY *= f;
    if (std::fabs(d->TOZ) >= tiny) d->TOZ *= f;
  }
  for (int k = 0; k < r.special_aperture_count; ++k) {
    special_aperture& a = r.special_apertures[k];
    for (int j = 0; j < 4; ++j) {
      a.sa_x[j] *= f;
      a.sa_y[j] *= f;
    }
  }
  scale_asphere(r, f);
  if (table_data_record* t = r.table_data) {
    for (int k = 1; k < t->point_count; ++k) t->abscissae[k] *= f;
    t->table_changed = 1;
  }
  if (r.surface_type == 6) r.CVX /= f;
  if (r.FRN) r.FCV /= f;
  if (r.perfect_lens_record) r.perfect_lens_record->PFL *= f;
  scale_diffractive(r, f);
}

// The quick trace of the current image-space values.
void trace_current() {
  st.trace_wavelength = 0;
  st.listing_kind = 0;
  st.print_enabled = 0;
  paraxial_trace(false);
}

double current_focal_length() {
  const double epr = st.entrance_pupil_radius, h = object_height;
  return -h * epr / (st.ubar_after * epr + st.u_after * h);
}

double current_image_height() {
  const double ua = st.u_after;
  return std::fabs(ua) <= tiny ? st.ybar : (st.ybar * ua - st.y * st.ubar_after) / ua;
}

// Aperture factor g that gives the working F-number F.
double aperture_factor_for(double F, double t0) {
  const double ua = st.u_after;
  const double nk = image_surface >= 1 ? index_after(image_surface - 1, 0) : 1.0;
  if (std::fabs(ua) <= tiny || std::fabs(F) < 0.5 / nk) return 1.0;
  double L = 1;
  if (std::fabs(t0) <= infinite_object) {
    const double n0 = index_after(0, 0);
    const double d = entrance_pupil_distance;
    const double M = st.entrance_pupil_radius * n0 / ((d + t0) * st.last_direction_sign * nk * ua);
    const double D = std::fabs((0.5 / F) * M / n0);
    L = 1 - D * D <= 0 ? 1.0 : std::sqrt(1 - D * D);
  }
  return 1 / (std::fabs(2 * nk * F) * L * std::fabs(ua));
}

// F-number form: the aperture value and every aperture; returns the factor g.
double scale_aperture(bool by, double value) {
  const double t0 = surf(0).TH;
  const double n0_1 = index_after(0, 0);
  double g = 1;
  if (aperture_spec <= 2) {
    if (by) {
      const double a = std::fabs(t0) > infinite_object ? 0.0 : object_na / n0_1;
      const double nk1 = image_surface >= 1 ? index_after(image_surface - 1, 0) : 1.0;
      const double A = 1 - a * a < 0 ? 0.0 : std::fabs(nk1 * axial_ray_slope * std::sqrt(1 - a * a));
      if (A > tiny) g = aperture_factor_for((0.5 / A) / value, t0);
    } else {
      g = aperture_factor_for(value, t0);
    }
  }
  switch (aperture_spec) {
    case 0: ebr_setting = std::fabs(g * ebr_setting); break;
    case 1: object_na = std::fabs(std::sin(std::atan(g * ebr_setting / t0)) * n0_1); break;
    case 2: image_axial_slope = std::fabs(image_axial_slope) * g; break;
    case 3: {
      const double old = image_na;
      image_na = by ? image_na * value : 0.5 / value;
      g = by ? value : image_na / old;
      break;
    }
    case 4: {
      const double old = f_number;
      f_number = by ? f_number / value : value;
      g = by ? value : old / value;
      break;
    }
    default: break;
  }
  for (int s = 1; s <= image_surface; ++s) surf(s).AP = std::fabs(g * surf(s).AP);
  return 1 / g;
}

void scale_field(double f) {
  switch (field_spec) {
    case 0: object_height *= f; break;
    case 1: field_angle = std::atan(f * std::tan(field_angle)); break;
    case 2: gaussian_image_height *= f; break;
    default: break;
  }
}

void echo(quantity_kind q, bool by, int first, int last, double value) {
  static constexpr const char* names[] = {"EFL ", "GIH ", "FNB "};
  sink::msg_print(msg_echo);
  if (q == scale_range) sink::msg_print(msg_range, {first, last});
  else sink::print_formatted("%s", names[q]);
  sink::print_formatted("%s", by ? "BY " : "TO ");
  sink::print_number(value);
  sink::print_newline();
}

// What the typed value is, for the refusal that names it.
const char* typed_value_name(quantity_kind q, bool by) {
  if (by) return "scale factor";
  switch (q) {
    case scale_focal_length: return "target focal length";
    case scale_image_height: return "target image height";
    default: return "target F-number";
  }
}

int refuse_zero_value(quantity_kind q, bool by) {
  sink::msg_format(msg_zero_value, {typed_value_name(q, by)});
  return status_prepared;
}

// A target divided by a current value of zero or infinity (an afocal lens, an image on the
// axis) gives no factor.
int refuse_no_current_value(quantity_kind q) {
  sink::msg_format(msg_no_current_value, {q == scale_image_height ? "Gaussian image height" : "focal length"});
  return status_prepared;
}

bool usable_factor(double f) { return std::isfinite(f) && std::fabs(f) >= tiny; }

// Lengths times a negative factor turn the lens inside out: every thickness negative and the
// object behind the lens. The paraxial trace would report the focal length with the other sign
// while real rays see a mirror image of the unchanged lens, so no such factor is applied.
int refuse_inside_out(double f) {
  sink::msg_format(msg_inside_out, {f});
  return status_prepared;
}

}  // namespace

int scale_lens_command() {
  quantity_kind q = scale_focal_length;
  bool by = true;
  int first = 0, last = image_surface;
  double value = 0;
  if (ccl_command == cmd_scale_focal_length) {
    by = argument_int(0) != 0;
    // TO leaves the target to be typed; a call that fills the factor's place instead (an
    // argument dialog, a procedure) still means the target by it.
    value = by || !typed_in_call(builtin_argument(2)) ? argument_double(1) : argument_double(2);
  } else {
    const int kind = argument_int(0);
    if (int r = refuse_outside(kind, 0, 3)) return r;
    q = static_cast<quantity_kind>(kind);
    by = q == scale_range || argument_int(1) != 0;
    if (q == scale_range) {
      first = argument_int(2);
      last = argument_int(3);
      if (int r = check_listing_range(first, last)) return r;
      if (last == 0) last = image_surface;
      if (first > last) std::swap(first, last);
    }
    value = argument_double(4);
  }
  // A negative target is taken where it is reachable: a diverging lens is scaled to its
  // focal length, an inverted image to its height.
  if (!usable_factor(value)) return refuse_zero_value(q, by);
  const bool scales_lengths = q == scale_focal_length || q == scale_range;
  if (scales_lengths && by && value < 0) return refuse_inside_out(value);
  for (int s = first; s <= last; ++s)
    if (unscalable(s, first, last, q)) return msg_cannot_scale;
  echo(q, by, first, last, value);
  if (!by || q == scale_f_number) trace_current();

  double reported = value;
  if (scales_lengths) {
    // A focal length as far as an object at infinity is none: the lens is afocal.
    const double focal = by ? 1.0 : current_focal_length();
    if (!by && !(std::fabs(focal) <= infinite_object)) return refuse_no_current_value(q);
    const double f = by ? value : value / focal;
    if (!usable_factor(f)) return refuse_no_current_value(q);
    if (f < 0) return refuse_inside_out(f);
    if (const int s = thickness_past_bound(first, last, f); s >= 0) {
      thickness_refused(surf(s).TH * f);
      return status_prepared;
    }
    if (q == scale_focal_length) {
      if (aperture_spec == 0) ebr_setting = std::fabs(f * ebr_setting);
      if (field_spec == 0) object_height *= f;
      if (field_spec == 2) gaussian_image_height *= f;
      if (drawing_conditions)
        for (int k = 0; k < 2; ++k)
          if (std::fabs(drawing_conditions->leading[k]) >= tiny) drawing_conditions->leading[k] *= f;
    }
    for (int s = first; s <= last; ++s) scale_surface(s, last, f);
    reported = f;
  } else if (q == scale_image_height) {
    const double f = by ? value : value / current_image_height();
    if (!usable_factor(f)) return refuse_no_current_value(q);
    scale_field(f);
    reported = f;
  } else {
    // An F-number and its factor are magnitudes.
    reported = scale_aperture(by, std::fabs(value));
  }
  if (const int r = lens_setup(); r != 0) {
    sink::msg_format(r, {setup_surface});
    return status_prepared;
  }
  if (!by) {
    sink::msg_print(msg_factor);
    sink::print_number(reported);
    sink::print_newline();
  }
  return 0;
}

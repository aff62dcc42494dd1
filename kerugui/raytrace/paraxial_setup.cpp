// The paraxial axial and chief rays of the lens, traced from the object to the image in
// the meridional section (with an x-section pair for toric surfaces): the field and
// aperture in all their forms, the stop, the pupils and the solved apertures.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/base.h"
#include "lens/lens.h"
#include "raytrace/lens_setup.h"
#include "raytrace/setup_passes.h"
#include "raytrace/index_at_point.h"

namespace lens_setup_detail {

paraxial_state para;
bool telecentric_active = false;
bool hold_picked_apertures = false;
bool picked_aperture_moved = false;

namespace {

constexpr double right_angle_slope = 5729.577893128937;

enum class medium_state { plain, radial, axial };

// The gradient of the last gradient medium, used again after a reflection inside it.
struct gradient_memory {
  medium_state state = medium_state::plain;
  double coefficient_y = 0, coefficient_x = 0, n_radial = 1;  // radial
  double a = 0, b = 0, n_s = 1, w = 0;                        // axial
};
gradient_memory gradient;

double first_index(const surface_record& rec) { return rec.index_after ? rec.index_after[0] : 1.0; }

bool reflects(const surface_record& rec) { return rec.medium_kind == medium_reflect || rec.TIR; }

bool group_member(const surface_record& rec) { return rec.group_kind == 1 && rec.group_role == 2; }

double solved_aperture(double y, double yc, double cv) {
  double ap = tiny + std::fabs(y) + std::fabs(yc);
  if (std::fabs(cv * ap) >= 1) ap = std::fabs(1 / cv) - tiny;
  return ap;
}

// Index after s at the vertex: gradient media of kinds 11 and 13 start at their own index.
double index_after_vertex(int s) {
  const surface_record& rec = surf(s);
  double n = first_index(rec);
  if (rec.grin_record && (rec.grin_record->kind == 11 || rec.grin_record->kind == 13)) {
    double at_vertex = 0;
    if (gradient_index_at_point(s, 0, 0, 0, 0, at_vertex) == 0) n = at_vertex;
  }
  return n;
}

// Index ratio at s; mirrors toggle the parity only on the first pass.
double index_ratio(int s, bool first_pass) {
  const surface_record& rec = surf(s);
  if (s == image_surface || group_member(rec)) return 1.0;
  if (reflects(rec)) {
    if (first_pass) mirror_parity ^= 1;
    if (gradient.state == medium_state::axial) {
      // The reflected ray starts where the last path ended: the index law is re-expanded
      // about that point, its base index included, not only its slope.
      const double w = gradient.w;
      gradient.n_s += (gradient.a + gradient.b * w) * w;
      gradient.a += 2 * gradient.b * w;
    }
    return -1.0;
  }
  gradient.state = medium_state::plain;
  return para.n_before / index_after_vertex(s);
}

// q of the diffractive and hologram powers: 1/n after s, turned by every reflection so far.
double power_sign_factor(int s) {
  double q = 1.0 / first_index(surf(s));
  // The walk of the trace itself: a group is passed from its first surface to its last,
  // so a reflecting member turns nothing.
  for (int k = 1; k <= s && k <= image_surface;) {
    if (reflects(surf(k))) q = -q;
    if (k == image_surface) break;
    const surface_record& rec = surf(k);
    const int t = rec.group_kind == 1 && rec.group_role == 1 ? group_end_surface(k) : next_surface(k);
    k = t > k ? t : k + 1;
  }
  return q;
}

void refract(int s, double m, bool x_section) {
  surface_record& rec = surf(s);
  const double cv = rec.CV;
  const double cx = (rec.surface_type == 8 || rec.toric_axis != 0) ? rec.CVX : cv;
  double power = 0;
  if (const perfect_lens_record* p = rec.perfect_lens_record) {
    const double P = std::fabs(p->PFL) < tiny ? 0.0 : 1.0 / p->PFL;
    para.u -= P * para.y;
    para.uc -= P * para.yc;
    if (x_section) {
      para.xu -= P * para.xa;
      para.xuc -= P * para.xc;
    }
    return;
  }
  const double lambda = wavelength_table ? wavelength_table[0].wavelength : 0.0;
  // The sign factor walks the lens back to surface 1: only a surface with a phase needs it.
  if ((rec.diffractive_record || rec.hologram_record) &&
      phase_power(rec, lambda, power_sign_factor(s), power)) {
    const double K = cv * (1 - m) + power;
    para.u = m * para.u - para.y * K;
    para.uc = m * para.uc - para.yc * K;
    if (x_section) {
      const double Kx = cx * (1 - m) + power;
      para.xu = m * para.xu - para.xa * Kx;
      para.xuc = m * para.xuc - para.xc * Kx;
    }
    return;
  }
  const double i = para.u + para.y * cv;
  const double ic = para.uc + para.yc * cv;
  para.u += i * (m - 1);
  para.uc += ic * (m - 1);
  if (x_section) {
    para.xu += (para.xu + para.xa * cx) * (m - 1);
    para.xuc += (para.xuc + para.xc * cx) * (m - 1);
  }
}

void plain_transfer(double d, bool x_section) {
  para.y += d * para.u;
  para.yc += d * para.uc;
  if (x_section) {
    para.xa += d * para.xu;
    para.xc += d * para.xuc;
  }
}

// One section through a radial gradient: a negative coefficient focuses, a positive one
// defocuses (its argument clamped so that the hyperbolic terms stay finite).
void radial_section(double& y, double& u, double coefficient, double n, double w) {
  const double alpha = std::sqrt(2 * std::fabs(coefficient / n));
  if (alpha < tiny) {
    y += w * u;
    return;
  }
  double phi = w * alpha;
  double y1, u1;
  if (coefficient < 0) {
    phi = std::fmod(phi, 2 * std::numbers::pi);
    y1 = y * std::cos(phi) + u * std::sin(phi) / alpha;
    u1 = u * std::cos(phi) - y * alpha * std::sin(phi);
  } else {
    phi = std::clamp(phi, -500.0, 500.0);
    y1 = y * std::cosh(phi) + u * std::sinh(phi) / alpha;
    u1 = u * std::cosh(phi) + y * alpha * std::sinh(phi);
  }
  y = y1;
  u = u1;
}

void radial_transfer(double w, bool x_section) {
  const double n = gradient.n_radial;
  radial_section(para.y, para.u, gradient.coefficient_y, n, w);
  radial_section(para.yc, para.uc, gradient.coefficient_y, n, w);
  if (x_section) {
    radial_section(para.xa, para.xu, gradient.coefficient_x, n, w);
    radial_section(para.xc, para.xuc, gradient.coefficient_x, n, w);
  }
}

// Reduced path through n(z) = n_s + a z + b z^2; false when the medium is uniform.
bool axial_transfer(double w, bool x_section) {
  const double a = gradient.a, b = gradient.b, ns = gradient.n_s;
  const double nw = ns + a * w + b * w * w;
  if ((a == 0 && b == 0) || std::fabs(nw) < tiny) return false;
  double integral;
  const double D = 4 * ns * b - a * a;
  if (b == 0) {
    integral = (std::log(ns + a * w) - std::log(ns)) / a;
  } else if (D == 0) {
    integral = -2 * (a / (a + 2 * b * w) - 1) / a;
  } else if (D < 0) {
    const double r = std::sqrt(-D);
    integral =
        (std::log(std::fabs((2 * b * w + a - r) / (2 * b * w + a + r))) - std::log(std::fabs((a - r) / (a + r)))) / r;
  } else {
    const double r = std::sqrt(D);
    integral = 2 * (std::atan2(2 * b * w + a, r) - std::atan2(a, r)) / r;
  }
  const double T = ns * integral;
  plain_transfer(T, x_section);
  const double ratio = ns / nw;
  para.u *= ratio;
  para.uc *= ratio;
  if (x_section) {
    para.xu *= ratio;
    para.xuc *= ratio;
  }
  para.n_before = nw;
  return true;
}

// a and b of the axial index through three points of n(z) at 0, w/2 and w.
void three_point_fit(double n0, double nh, double nw, double w) {
  gradient.a = (4 * nh - 3 * n0 - nw) / w;
  gradient.b = 2 * (nw + n0 - 2 * nh) / (w * w);
}

void axial_coefficients(int s, const grin_record& g, double ns, double w) {
  gradient.a = gradient.b = 0;
  if (g.kind == 11 || g.kind == 13) {
    double n0, nh, nw;
    if (std::fabs(w) < tiny || gradient_index_at_point(s, 0, 0, 0, 0, n0) != 0 ||
        gradient_index_at_point(s, 0, 0, 0, w / 2, nh) != 0 || gradient_index_at_point(s, 0, 0, 0, w, nw) != 0)
      return;
    three_point_fit(n0, nh, nw, w);
    return;
  }
  double c[4];
  for (int k = 0; k < 4; ++k) c[k] = g.coefficients[4 + k] ? g.coefficients[4 + k][0] : 0.0;
  if (c[2] == 0 && c[3] == 0) {
    gradient.a = c[0];
    gradient.b = c[1];
    return;
  }
  if (std::fabs(w) < tiny) return;
  const auto n = [&](double z) { return ns + z * (c[0] + z * (c[1] + z * (c[2] + z * c[3]))); };
  three_point_fit(n(0), n(w / 2), n(w), w);
}

// Transfer through the medium after s; true when it set n_before itself.
bool transfer(int s, double w, bool x_section) {
  const surface_record& rec = surf(s);
  if (const grin_record* g = rec.grin_record) {
    const int kind = g->kind;
    const double ns = first_index(rec);
    const double radial = g->coefficients[0] ? g->coefficients[0][0] : 0.0;
    const bool radial_kind = kind == 1 || kind == 2 || kind == 3 || kind == 8 || kind == 9 || kind == 10;
    if (radial_kind && radial != 0) {
      gradient.state = medium_state::radial;
      gradient.n_radial = ns;
      gradient.coefficient_y = gradient.coefficient_x = radial;
      if (kind == 10) gradient.coefficient_y = gradient.coefficient_x = -0.5 * ns * radial * radial;
      if (kind == 3) {
        gradient.coefficient_y = radial * g->y_weight;
        gradient.coefficient_x = radial * g->x_weight;
      }
      radial_transfer(w, x_section);
      return false;
    }
    const bool axial_kind = kind == 1 || kind == 3 || kind == 8 || kind == 9 || kind == 11 || kind == 13;
    if (axial_kind) {
      const double n_s = index_after_vertex(s);
      axial_coefficients(s, *g, n_s, w);
      gradient.n_s = n_s;
      gradient.w = w;
      if (axial_transfer(w, x_section)) {
        gradient.state = medium_state::axial;
        return true;
      }
    }
  } else if (gradient.state == medium_state::radial) {
    radial_transfer(w, x_section);
    return false;
  } else if (gradient.state == medium_state::axial) {
    gradient.w = w;
    if (axial_transfer(w, x_section)) return true;
  }
  plain_transfer(w, x_section);
  return false;
}

// Axial position of t's vertex after s (step of the surface loop).
void place_vertex(int s, int t) {
  surface_record& from = surf(s);
  surface_record& to = surf(t);
  const double dcz = to.coordinate_record ? to.coordinate_record->DCZ : 0.0;
  if (const decentre_tilt_record* gc = to.global_ref_record) {
    const int r = gc->ref_surface;
    to.vertex_z = (r >= 0 && r <= image_surface ? surf(r).vertex_z : 0.0) + dcz;
    const bool skip_after = s + 1 <= image_surface && surf(s + 1).SKP != 0;
    if (current_configuration == 1 && !skip_after) from.TH = 0;
  } else if (const decentre_tilt_record* rco = from.return_record) {
    int r = rco->ref_surface;
    if (r == s && from.global_ref_record) r = from.global_ref_record->ref_surface;
    to.vertex_z = (r >= 0 && r <= image_surface ? surf(r).vertex_z : 0.0) + from.TH + dcz;
  } else {
    to.vertex_z = from.vertex_z + from.TH + dcz;
  }
}

void stop_handling() {
  const double k = para.yc / para.y;
  chief_ray_entry_height = -k * entrance_beam_radius;
  para.yc = 0;
  para.uc0 -= k * para.u0;
  para.uc -= k * para.u;
  entrance_pupil_distance = std::fabs(para.uc0) < tiny ? 1e20 : -chief_ray_entry_height / para.uc0;
  entrance_pupil_radius = (entrance_pupil_distance + para.th0) * para.u0;
  if (std::fabs(para.xa) < tiny) {
    x_chief_entry_height = chief_ray_entry_height;
    para.xuc = para.uc;
  } else {
    const double kx = para.xc / para.xa;
    x_chief_entry_height = -kx * x_entry_beam;
    para.xuc -= kx * para.xu;
  }
  para.xc = 0;
}

void group_counts(int s) {
  surface_record& rec = surf(s);
  int first = s;
  while (first > 0 && surf(first).group_kind == 1 && surf(first).group_role != 1) --first;
  const int n = group_end_surface(s) - first;
  const auto check = [&](std::int8_t& count, byte_t on) {
    if (on == 1 && count > n) {
      count = static_cast<std::int8_t>(n);
      sink::msg_box(msg_group_count, {s, n});
    }
  };
  check(rec.group_count_a, rec.group_count_a_on);
  check(rec.group_count_b, rec.group_count_b_on);
}

void store_running_rays() {
  axial_ray_height = para.y;
  axial_ray_slope = para.u;
  chief_ray_height = para.yc;
  field_slope = para.uc;
}

// Every aperture pickup takes its source's final aperture. The first pass copies a source
// before the stop while its chief ray is not yet final (a rescale changes every aperture);
// the second pass and the setup's real ray then size the sources anew. Sources lie before
// their pickups, so one walk in surface order settles chains of pickups too.
void copy_aperture_pickups() {
  for (int s = 1; s <= image_surface; ++s) {
    surface_record& rec = surf(s);
    if (rec.aperture_kind == 2 && rec.aperture_source >= 0 && rec.aperture_source <= image_surface)
      rec.AP = surf(rec.aperture_source).AP;
  }
}

// No ray meets the surfaces from first to before last that a skip passes over: an aperture
// the set-up works out is none there, not what it was while such a surface stood elsewhere
// (before a reversal) or before the skip was typed.
void forget_passed_apertures(int first, int last) {
  for (int k = first; k < last; ++k)
    if (surf(k).aperture_kind == 0) surf(k).AP = 0;
}

// The image surface's thickness, a focus shift, made by a rule (a pickup, a solve) is known
// only once the trace is at the surface: a height solve places the image from where the ray
// stands without it (placed from the image the last set-up moved, every set-up would undo
// the last one's result), and the rays reach the image a pickup moved, not the old one.
bool image_thickness_ruled() {
  const int kind = surf(image_surface).thickness_kind;
  return kind != 0 && kind != 7 && kind != 8;
}

// The rays reached the image surface without its thickness: they move on by it (as its rule
// made it, or as it stood when the rule failed), and the solved aperture with them.
void follow_focus_shift(surface_record& rec) {
  const auto& a = para.image_approach;
  const double d = rec.TH;
  if (!a.taken || d == 0) return;
  para.y += d * a.u;
  para.yc += d * a.uc;
  para.xa += d * a.xu;
  para.xc += d * a.xuc;
  rec.axial_height = para.y;
  rec.chief_height = para.yc;
  if (rec.aperture_kind == 0) rec.AP = solved_aperture(para.y, para.yc, rec.CV);
}

// One pass over the surfaces from surface 1. The first pass applies stop, solves and
// special data; the second only rewrites ray data and the solved apertures up to
// aperture_limit (the image surface's solved aperture always).
int trace_surfaces(bool first_pass, int aperture_limit) {
  para.n_before = para.n_obj;
  gradient = gradient_memory{};
  para.image_approach.taken = false;
  int s = 1;
  setup_surface = 1;
  surf(1).axial_height = para.y;
  surf(1).chief_height = para.yc;
  while (true) {
    while (surf(s).SKP != 0) {
      const int t = surf(s).SKP;
      if (t <= s || t > image_surface) {
        surf(s).SKP = 0;
        break;
      }
      if (s == 1)
        for (int k = 2; k <= t; ++k) surf(k).vertex_z = 0;
      if (first_pass) {
        forget_passed_apertures(s, t);
        for (int k = s; k < t; ++k) jumped_surface_pickups(k);
      }
      s = t;
      setup_surface = t;
    }
    surface_record& rec = surf(s);
    const bool member = group_member(rec);
    if (first_pass && member) group_counts(s);
    if (first_pass && s == stop_surface && !para.telecentric) {
      if (std::fabs(para.y) < tiny) return msg_setup_failed;
      stop_handling();
    }
    para.m = index_ratio(s, first_pass);

    if (first_pass) {
      if (rec.aperture_kind == 0 && (member || (rec.group_kind == 1 && rec.group_role == 3))) {
        rec.aperture_kind = 1;
      } else if (rec.aperture_kind == 0) {
        rec.AP = tiny + std::fabs(para.y) + std::fabs(para.yc);
      } else if (rec.aperture_kind == 2 && rec.aperture_source >= 0 && rec.aperture_source <= image_surface &&
                 !hold_picked_apertures) {
        rec.AP = surf(rec.aperture_source).AP;
      }
      curvature_step(s);
      if (rec.aperture_kind == 0 && std::fabs(rec.CV * rec.AP) >= 1) rec.AP = std::fabs(1 / rec.CV) - tiny;
      const int special = surface_special_data(s, main_pass_steps);
      if (special != 0) para.special_error = special;
    } else if ((s <= aperture_limit || s == image_surface) && rec.aperture_kind == 0) {
      rec.AP = solved_aperture(para.y, para.yc, rec.CV);
    } else if (rec.aperture_kind == 2 && rec.aperture_source >= 0 && rec.aperture_source <= image_surface &&
               rec.AP != surf(rec.aperture_source).AP) {
      // The source, before this surface, is final by now. A phase or a shape laid out over
      // the aperture (Zernike terms) takes it before the rays cross the surface again, as it
      // would take the same aperture typed as a fixed one; what the first pass solved after
      // it was traced through the old one, so the set-up runs again (picked_aperture_moved).
      rec.AP = surf(rec.aperture_source).AP;
      surface_special_data(s, step_diffractive | step_asphere);
      picked_aperture_moved = true;
    }

    refract(s, para.m, first_pass);
    rec.axial_slope = para.u;
    rec.chief_slope = para.uc;
    if (first_pass) {
      thickness_step(s);
      if (s == image_surface) follow_focus_shift(rec);
    }
    if (s == image_surface) break;

    bool n_set = false;
    int t;
    if (member) {
      t = s + 1;
    } else {
      const bool group_passed = rec.group_kind == 1 && rec.group_role == 1;
      t = group_passed ? group_end_surface(s) : next_surface(s);
      if (t <= s) t = s + 1;
      if (first_pass && !group_passed) forget_passed_apertures(s + 1, t);
      for (int k = s + 1; k < t; ++k) {
        surf(k).vertex_z = rec.vertex_z;
        if (first_pass) jumped_surface_pickups(k);
      }
      place_vertex(s, t);
      double w = surf(t).vertex_z - rec.vertex_z;
      if (t == image_surface && first_pass && image_thickness_ruled()) {
        para.image_approach = {true, para.u, para.uc, para.xu, para.xuc};
      } else if (t == image_surface) {
        w += surf(image_surface).TH;
      }
      n_set = transfer(s, w, first_pass);
      surf(t).axial_height = para.y;
      surf(t).chief_height = para.yc;
    }
    if (!member && !rec.TIR && !n_set) para.n_before = first_index(rec);
    s = t;
    setup_surface = s;
  }
  store_running_rays();
  return 0;
}

// Object index, aperture and field in object space; false when the lens ends here.
bool object_space() {
  surface_record& obj = surf(0);
  if (obj.index_after) {
    para.n_obj = obj.index_after[0];
  } else {
    sink::print_formatted(
        "ERROR: Refractive indices missing at %s, line %d.  Please report this error to Qevdon Research.\n", "a_global",
        6636);
    para.n_obj = 1.0;
  }
  para.th0 = obj.TH;
  if (std::fabs(para.th0) < 1e-20) {
    // The object thickness is the user's: the trace works with a tiny distance instead and
    // says so, leaving the entry as it was typed.
    sink::print_formatted("WARNING: the object thickness is 0; the set-up uses %g in its place.\n", 1e-20);
    para.th0 = 1e-20;
  }
  const double th0 = para.th0;

  if (aperture_spec != 1) {
    entrance_beam_radius = std::fabs(ebr_setting);
    para.u0 = entrance_beam_radius / th0;
    object_na = std::fabs(std::sin(std::atan(para.u0)) * para.n_obj);
  } else {
    double sine = std::fabs(object_na) / para.n_obj;
    if (sine >= 1) {
      sink::msg_box(msg_object_na_bound, {para.n_obj});
      sine = 0.05;
    }
    para.u0 = sine / std::sqrt(1 - sine * sine);
    if (th0 < 0) para.u0 = -para.u0;
    entrance_beam_radius = ebr_setting = th0 * para.u0;
  }
  ebr_setting = std::fabs(ebr_setting);
  object_na = std::fabs(object_na);

  obj.axial_height = 0;
  obj.axial_slope = para.u0;
  surf(1).axial_height = entrance_beam_radius;
  para.y = entrance_beam_radius;
  para.u = para.u0;
  chief_ray_entry_height = 0;
  surf(1).chief_height = 0;
  para.yc = 0;
  x_entry_beam = entrance_beam_radius;
  x_chief_entry_height = 0;
  mirror_parity = 0;
  para.xa = entrance_beam_radius;
  para.xu = para.u0;
  para.xc = 0;
  para.image_space_aperture = aperture_spec >= 2 && aperture_spec <= 4;

  if (field_spec != 1) {
    para.uc0 = -object_height / th0;
    field_angle = std::atan(para.uc0);
  } else {
    if (std::fabs(std::fabs(field_angle * 57.29577951308232) - 90) < tiny) {
      para.uc0 = right_angle_slope;
    } else {
      para.uc0 = std::tan(field_angle);
    }
    object_height = -para.uc0 * th0;
  }
  para.telecentric = telecentric_active;
  if (para.telecentric) {
    para.uc0 = 0;
    chief_ray_entry_height = surf(1).chief_height = para.yc = object_height;
    x_chief_entry_height = para.xc = object_height;
    entrance_pupil_distance = 1e20;
    entrance_pupil_radius = (th0 + 1e20) * para.u0;
  }
  para.uc = para.xuc = para.uc0;
  obj.chief_slope = para.uc0;
  obj.chief_height = object_height;
  obj.AP = std::fabs(object_height);

  if (image_surface == stop_surface) {
    if (image_surface <= 1) return false;
    if (reference_surface == stop_surface) reference_surface = 1;
    stop_surface = 1;
  }
  setup_surface = 1;
  obj.vertex_z = -th0;
  surf(1).vertex_z = 0;
  para.image_height_field = field_spec == 2;
  para.special_error = 0;
  return true;
}

// A rescaling factor that only rounding keeps from 1 is 1: the set-up found its target met
// already, and run again it must keep the object's and the beam's bits as they are.
double settled(double factor) { return std::fabs(factor - 1) <= 1e-14 ? 1.0 : factor; }

}  // namespace

int group_end_surface(int a) {
  const surface_record& rec = surf(a);
  if (rec.group_kind == 0) return 0;
  if (rec.group_role == 3) return a;
  int k = a + 1;
  for (; k <= image_surface && surf(k).group_kind != 0; ++k) {
    if (surf(k).group_role != 2) return surf(k).group_role == 3 ? k : k - 1;
  }
  return k - 1;
}

int next_surface(int s) {
  int t = s + 1;
  while (t <= image_surface && surf(t).SKP != 0) {
    const int u = surf(t).SKP;
    if (u <= t || u > image_surface) {
      surf(t).SKP = 0;
      break;
    }
    t = u;
  }
  return t;
}

int paraxial_surfaces(int object_error) {
  picked_aperture_moved = false;
  if (!object_space()) return 1;
  para.special_error = object_error;
  return trace_surfaces(true, image_surface);
}

void paraxial_image_space() {
  const double th0 = para.th0;
  const double n_image = std::fabs(para.n_before);
  const double u1 = para.u, uc1 = para.uc;
  const bool focus = !zero_slope(u1, para.y);
  const double h = focus ? (u1 * para.yc - para.y * uc1) / u1 : para.yc;
  bool rescaled = false;

  if (field_spec == 2) {
    if (std::fabs(h) > tiny) {
      const double f = settled(gaussian_image_height / h);
      chief_ray_entry_height *= f;
      object_height *= f;
      if (para.telecentric) {
        field_angle = std::atan(-object_height / th0);
      } else {
        para.uc0 *= f;
        field_angle = std::atan(para.uc0);
      }
      surf(0).AP = std::fabs(object_height);
      rescaled = true;
    }
  } else {
    gaussian_image_height = h;
  }

  const double object_c = [&] {
    if (std::fabs(th0) > infinite_object) return 1.0;
    const double e = 1 - std::pow(object_na / para.n_obj, 2);
    return e < 0 ? 0.0 : std::sqrt(e);
  }();
  const auto pupil_factor = [&](double q) {
    if (std::fabs(th0) > infinite_object) return 1.0;
    double p = u1 * (th0 + entrance_pupil_distance) * n_image;
    if (mirror_parity == 1) p = -p;
    const double M = std::fabs(p) < tiny ? entrance_pupil_radius * 1e40 : entrance_pupil_radius / p;
    const double e = 1 - std::pow(q * M, 2);
    return e <= 0 ? 1.0 : 1 / std::sqrt(e);
  };

  if (para.image_space_aperture) {
    if (focus) {
      double g = 1;
      if (aperture_spec == 3) {
        if (std::fabs(image_na) <= n_image) g = std::fabs(image_na / n_image * pupil_factor(image_na)) / std::fabs(u1);
      } else if (aperture_spec == 4) {
        if (std::fabs(f_number) >= 0.5 / n_image)
          g = pupil_factor(0.5 / f_number) / (2 * n_image * std::fabs(f_number)) / std::fabs(u1);
      } else {
        g = image_axial_slope / u1;
      }
      g = settled(std::fabs(g));
      ebr_setting *= g;
      entrance_beam_radius = ebr_setting;
      entrance_pupil_radius *= g;
      para.u0 = entrance_beam_radius / th0;
      object_na = std::fabs(std::sin(std::atan(para.u0)) * para.n_obj);
      rescaled = true;
    }
  } else {
    image_na = std::fabs(object_c * u1 * n_image);
    f_number = image_na <= tiny || !focus ? 1e40 : 0.5 / image_na;
    image_axial_slope = u1;
  }

  if (rescaled || stop_surface != 1) {
    para.y = entrance_beam_radius;
    para.u = para.u0;
    para.yc = chief_ray_entry_height;
    para.uc = para.uc0;
    trace_surfaces(false, rescaled ? image_surface : stop_surface - 1);
  }
  copy_aperture_pickups();

  int last = 0;
  for (int k = 1; k < image_surface; k = next_surface(k)) last = k;
  exit_pupil_distance = std::fabs(para.uc) < tiny ? 1e20 : -para.yc / para.uc;
  exit_pupil_radius = para.y + exit_pupil_distance * para.u;
  exit_pupil_distance += surf(last).TH + surf(image_surface).TH;

  if (para.image_space_aperture) {
    const double A = std::fabs(object_c * n_image * para.u);
    const double F = A <= tiny || zero_slope(para.u, para.y) ? 1e40 : 0.5 / A;
    if (aperture_spec == 3) {
      f_number = F;
      image_axial_slope = para.u;
    } else if (aperture_spec == 4) {
      image_na = A;
      image_axial_slope = para.u;
    } else {
      image_na = A;
      f_number = F;
    }
  }
}

}  // namespace lens_setup_detail

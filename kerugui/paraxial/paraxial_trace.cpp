// The paraxial axial and chief rays from the object to the image, surface by surface, with
// the aberration sums of the listing being printed accumulated on the way.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "lens/lens.h"
#include "base/base.h"
#include "paraxial/aberration_sums.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_media.h"
#include "raytrace/raytrace.h"

paraxial_trace_record paraxial_trace_state;

namespace {

using namespace paraxial_detail;

paraxial_trace_record& st = paraxial_trace_state;

// The medium the rays are in between surfaces: plain, or a gradient whose law a reflection
// inside it continues.
struct gradient_state {
  enum { none, radial, axial } kind = none;
  double g = 0, N = 0;  // radial: g = sqrt(2 |N / n|)
  double b = 0, m = 0;  // axial: n(z) = n(0) + b z + m z^2
  double last_length = 0;
};

void plain_transfer(double l) {
  st.y += l * st.u;
  st.ybar += l * st.ubar;
}

void radial_step(double& y, double& u, double g, double N, double l) {
  double theta = g * l;
  if (N < 0) {
    theta = std::fmod(theta, 2 * std::numbers::pi);
    const double y0 = y;
    y = y0 * std::cos(theta) + u * std::sin(theta) / g;
    u = u * std::cos(theta) - y0 * g * std::sin(theta);
  } else {
    theta = std::clamp(theta, -500.0, 500.0);
    const double y0 = y;
    y = y0 * std::cosh(theta) + u * std::sinh(theta) / g;
    u = u * std::cosh(theta) + y0 * g * std::sinh(theta);
  }
}

bool radial_transfer(const gradient_state& gs, double l) {
  if (gs.g < tiny) return false;
  radial_step(st.y, st.u, gs.g, gs.N, l);
  radial_step(st.ybar, st.ubar, gs.g, gs.N, l);
  return true;
}

bool axial_transfer(const gradient_state& gs, double l) {
  const double n0 = std::fabs(st.medium_index);
  const double nl = n0 + (gs.m * l + gs.b) * l;
  if ((std::fabs(gs.m) < tiny && std::fabs(gs.b) < tiny) || std::fabs(nl) < tiny) return false;
  const double R = reduced_length(n0, gs.b, gs.m, l);
  st.y += n0 * st.u * R;
  st.ybar += n0 * st.ubar * R;
  st.u *= n0 / nl;
  st.ubar *= n0 / nl;
  st.medium_index = st.direction_sign * nl;
  return true;
}

// Transfer from s through the medium after it to the target surface.
void transfer(int s, double l, bool x_section, gradient_state& gs) {
  const int w = st.trace_wavelength;
  const grin_record* g = surf(s).grin_record;
  const double c1 = g ? gradient_coefficient(*g, 0, w) : 0.0;
  if (g && radial_kind(g->kind) && std::fabs(c1) > tiny) {
    const double N = radial_coefficient(*g, st.medium_index, w, x_section);
    gs.kind = gradient_state::radial;
    gs.N = N;
    gs.g = std::sqrt(2 * std::fabs(N / st.medium_index));
    if (!radial_transfer(gs, l)) plain_transfer(l);
    return;
  }
  const bool by_coefficients = g && coefficient_axial_kind(g->kind);
  const bool by_point = g && (g->kind == 11 || g->kind == 13);
  if (by_coefficients || by_point) {
    const double n0 = std::fabs(st.medium_index);
    double b = 0, m = 0;
    if (by_coefficients) {
      const double c5 = gradient_coefficient(*g, 4, w), c6 = gradient_coefficient(*g, 5, w);
      const double c7 = gradient_coefficient(*g, 6, w), c8 = gradient_coefficient(*g, 7, w);
      if (std::fabs(c7) < tiny && std::fabs(c8) < tiny) {
        b = c5;
        m = c6;
      } else {
        const auto n_at = [&](double z) { return n0 + (((c8 * z + c7) * z + c6) * z + c5) * z; };
        quadratic_through(n0, n_at(l / 2), n_at(l), l, b, m);
      }
    } else {
      double nz0 = 0, nh = 0, nl = 0;
      gradient_index_at_point(s, w, 0, 0, 0, nz0);
      gradient_index_at_point(s, w, 0, 0, l / 2, nh);
      gradient_index_at_point(s, w, 0, 0, l, nl);
      quadratic_through(nz0, nh, nl, l, b, m);
    }
    gs.kind = gradient_state::axial;
    gs.b = b;
    gs.m = m;
    gs.last_length = l;
    if (!axial_transfer(gs, l)) plain_transfer(l);
    return;
  }
  // A reflection inside a gradient goes on in the same medium.
  if (gs.kind == gradient_state::radial) {
    if (!radial_transfer(gs, l)) plain_transfer(l);
  } else if (gs.kind == gradient_state::axial) {
    gs.last_length = l;
    if (!axial_transfer(gs, l)) plain_transfer(l);
  } else {
    plain_transfer(l);
  }
}

void print_ray_row(int s, double u_after, double ubar_after) {
  sink::print_int3(s);
  sink::print_blanks(1);
  print_real_field(st.y);
  print_real_field(u_after);
  print_real_field(st.i);
  print_real_field(st.ybar);
  print_real_field(ubar_after);
  print_real_line(st.ibar);
}

}  // namespace

void paraxial_trace(bool x_section) {
  const int w = st.trace_wavelength;
  const double lambda = wavelength_table ? wavelength_table[w].wavelength : 0.0;

  // Object space.
  st.direction_sign = 1;
  st.last_direction_sign = 1;
  const double n0 = index_after(0, w);
  st.medium_index = n0;
  const double t0 = traced_object_thickness();
  double y1 = entrance_beam_radius, ybar1 = chief_ray_entry_height;
  double h = object_height;
  double pupil_distance = entrance_pupil_distance;
  if (x_section) {
    y1 = st.axial_start_factor * x_entry_beam;
    ybar1 = st.chief_start_factor * x_chief_entry_height;
    h = st.chief_start_factor * object_height;
    pupil_distance = x_section_pupil_distance();
  }
  st.y = y1;
  st.ybar = ybar1;
  st.u = y1 / t0;
  st.ubar = (ybar1 - h) / t0;
  st.i = st.u_after = st.u;
  st.ibar = st.ubar_after = st.ubar;
  st.entrance_pupil_radius = (pupil_distance + t0) * st.u;
  if (std::fabs(st.ubar) > tiny && std::fabs(st.entrance_pupil_radius) < 1e10)
    st.lagrange_invariant = n0 * st.entrance_pupil_radius * st.ubar;
  else st.lagrange_invariant = -n0 * st.u * h;
  start_aberration_sums(t0, h);

  if (st.listing_kind == 1 && row_printed(0)) {
    const double c0 = section_curvature(surf(0), x_section);
    sink::print_int3(0);
    sink::print_blanks(1);
    print_real_field(0.0);
    print_real_field(st.u);
    print_real_field(st.u);
    print_real_field(h);
    print_real_field(st.ubar);
    print_real_line(c0 * h + st.ubar);
  }

  gradient_state gs;
  int previous = 0, before_image = 0;
  for (int s = 1; s <= image_surface; ++s) {
    s = skip_chain_end(s);
    st.trace_surface = s;
    surface_record& rec = surf(s);
    const double c = section_curvature(rec, x_section);

    const double n = st.medium_index;
    double n_after = n;
    if (!keeps_medium(rec)) {
      st.last_direction_sign = st.direction_sign;
      const bool mirror = reflects(rec);
      if (mirror) {
        st.direction_sign = -st.direction_sign;
        if (gs.kind == gradient_state::axial) gs.b += 2 * gs.m * gs.last_length;
      } else {
        gs.kind = gradient_state::none;
      }
      if (rec.medium_kind == medium_reflect && gs.kind == gradient_state::axial) n_after = -n;
      else n_after = st.direction_sign * index_after(s, w);
    }
    st.i = st.u + st.y * c;
    st.ibar = st.ubar + st.ybar * c;

    double u_after = st.u, ubar_after = st.ubar;
    if (s < image_surface) {
      double phase = 0;
      if (const perfect_lens_record* p = rec.perfect_lens_record) {
        const double power = std::fabs(p->PFL) < tiny ? 0.0 : 1.0 / p->PFL;
        u_after = st.u - st.y * power;
        ubar_after = st.ubar - st.ybar * power;
      } else if (!group_member(rec) && phase_power(rec, lambda, 1.0, phase)) {
        const double power = phase - c * (n - n_after);
        u_after = (n * st.u - st.y * power) / n_after;
        ubar_after = (n * st.ubar - st.ybar * power) / n_after;
      } else {
        u_after = st.u + st.i * (n / n_after - 1);
        ubar_after = st.ubar + st.ibar * (n / n_after - 1);
      }
    }
    st.u_after = u_after;
    st.ubar_after = ubar_after;
    st.medium_index = n_after;

    if (st.listing_kind == 1 && row_printed(s)) {
      element_gap(s, previous);
      print_ray_row(s, u_after, ubar_after);
    }
    if (st.listing_kind >= 2 && s < image_surface) add_surface_aberrations(s, previous, n, n_after, c);

    st.u = u_after;
    st.ubar = ubar_after;
    if (s < image_surface && !group_member(rec)) {
      const int target = transfer_target(s);
      transfer(s, transfer_length(s, target), x_section, gs);
    }
    if (s == image_surface) before_image = previous;
    previous = s;
  }
  st.trace_surface = image_surface;
  if (st.listing_kind >= 2) print_sum_rows(before_image);
}

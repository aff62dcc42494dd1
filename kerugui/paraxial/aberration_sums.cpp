// First-order colour, third-order (Seidel) and pupil aberration sums, surface by surface,
// and the scale factors that turn the raw sums into printed aberrations.
#include "paraxial/aberration_sums.h"

#include <cmath>

#include "base/base.h"
#include "lens/lens.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_media.h"

namespace {

using namespace paraxial_detail;

paraxial_trace_record& st = paraxial_trace_state;

// -1 when an odd number of reflections lies on the way from surface 1 to the image.
int mirror_sign() {
  int sign = 1;
  for (int s = 1; s < image_surface; ++s) {
    s = skip_chain_end(s);
    if (s >= image_surface) break;
    if (!keeps_medium(surf(s)) && reflects(surf(s))) sign = -sign;
  }
  return sign;
}

void compute_scale_factors(double t0, double h) {
  const double s = mirror_sign();
  const double nk = image_surface >= 1 ? index_after(image_surface - 1, 0) : 1.0;
  switch (cond_amo) {
    case 0:
      st.aberration_scale = axial_ray_slope == 0 ? -1.0 : -0.5 / (axial_ray_slope * nk * s);
      st.colour_scale = 2 * st.aberration_scale;
      st.pupil_scale = field_slope == 0 ? -1.0 : -0.5 / (field_slope * nk * s);
      break;
    case 1: {
      const double n0 = index_after(0, 0);
      const double d = st.entrance_pupil_radius * n0 * h;
      st.aberration_scale = std::fabs(d) < tiny ? -1.0 : -0.5 * field_slope * t0 / d;
      st.colour_scale = 2 * st.aberration_scale;
      st.pupil_scale = -1;
      break;
    }
    case 2: st.aberration_scale = st.colour_scale = st.pupil_scale = -1; break;
    default:
      st.aberration_scale = -1;
      st.colour_scale = -2;
      st.pupil_scale = -1;
      break;
  }
}

// n(2) - n(1) and n(2) - n(3) of the medium after s, signed by the direction.
void medium_dispersions(int s, double out[2]) {
  out[0] = out[1] = 0;
  if (num_wavelengths < 3) return;
  const double n2 = index_after(s, 1);
  out[0] = st.direction_sign * (n2 - index_after(s, 0));
  out[1] = st.direction_sign * (n2 - index_after(s, 2));
}

void add_colour(int s) {
  surface_working_values& v = st.surface;
  double after[2] = {st.dispersions[0], st.dispersions[1]};
  if (!keeps_medium(surf(s))) medium_dispersions(s, after);
  const double d21 = st.dispersions[0] - v.ratio * after[0];
  const double d23 = st.dispersions[1] - v.ratio * after[1];
  if (num_wavelengths < 3) {
    v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 0;
  } else {
    v.colour[0] = st.y * st.i * d21;
    v.colour[1] = st.y * st.i * d23;
    v.colour[2] = st.y * st.ibar * d21;
    v.colour[3] = st.y * st.ibar * d23;
  }
  for (int k = 0; k < 4; ++k) st.colour_sums[k] += v.colour[k];
  st.dispersions[0] = after[0];
  st.dispersions[1] = after[1];
}

void third_order_terms() {
  surface_working_values& v = st.surface;
  const double n = v.n_before, q = v.q, H = st.lagrange_invariant;
  const double i = st.i, ib = st.ibar, u = st.u, ub = st.ubar;
  const double ua = st.u_after, uba = st.ubar_after;
  v.K = st.y * n * q * (st.i + ua);
  v.Kbar = st.ybar * n * q * (ib + uba);
  v.P = H * H * v.c * q / n;
  third_order_set& t = v.terms;
  t.sa = i * i * v.K;
  t.co = i * ib * v.K;
  t.as = ib * ib * v.K;
  t.pe = v.P;
  t.di = ib * q * H * (uba + ub) + i * ib * v.Kbar;
  t.psa = ib * ib * v.Kbar;
  t.pco = i * ib * v.Kbar;
  t.pas = i * i * v.Kbar;
  t.pdi = i * ib * v.K - i * q * H * (ua + u);
}

// Fourth-order deformation of a conic or aspheric surface beyond the sphere.
void deformation_terms(const surface_record& rec) {
  surface_working_values& v = st.surface;
  v.A4 = v.A6 = v.A8 = 0;
  v.CC = rec.CC;
  if (const asphere_record* a = rec.asphere_record; a && a->working) {
    const int count = a->working_count;
    const bool standard = a->asphere_kind == asphere_standard;
    const bool general = a->asphere_kind == asphere_symmetric_general;
    if (standard || general) {
      if (count >= 3) v.A4 = a->working[2];
      if (count >= 4) v.A6 = a->working[3];
      if (count >= 5) v.A8 = a->working[4];
    }
  }
  v.D4 = 8 * v.A4 + v.CC * v.c * v.c * v.c;
  v.O = v.dn * v.D4;
  const double y = st.y, yb = st.ybar;
  v.O4 = v.O * y * y * y * y;
  v.O3 = v.O * y * y * y * yb;
  v.O2 = v.O * y * y * yb * yb;
  v.O1 = v.O * y * yb * yb * yb;
  v.O0 = v.O * yb * yb * yb * yb;
  third_order_set& t = v.terms;
  t.sa += v.O4;
  t.co += v.O3;
  t.as += v.O2;
  t.di += v.O1;
  t.psa += v.O0;
  t.pco += v.O1;
  t.pas += v.O2;
  t.pdi += v.O3;
}

void add_terms(third_order_set& sums, const third_order_set& t) {
  sums.sa += t.sa;
  sums.co += t.co;
  sums.as += t.as;
  sums.di += t.di;
  sums.pe += t.pe;
  sums.psa += t.psa;
  sums.pco += t.pco;
  sums.pas += t.pas;
  sums.pdi += t.pdi;
}

void print_values(const double* values, int count, double scale) {
  for (int k = 0; k < count - 1; ++k) print_real_field(scale * values[k]);
  print_real_line(scale * values[count - 1]);
}

// The values of a row of kinds 2-4, from one surface's terms or from the sums.
void print_row(const double colour[4], const third_order_set& t) {
  switch (st.listing_kind) {
    case 2: {
      const double values[] = {colour[1], colour[0], colour[3], colour[2]};
      print_values(values, 4, st.colour_scale);
      break;
    }
    case 3: {
      const double values[] = {t.sa, t.co, t.as, t.pe, t.di};
      print_values(values, 5, st.aberration_scale);
      break;
    }
    case 4: {
      const double values[] = {t.psa, t.pco, t.pas, t.pdi};
      print_values(values, 4, st.pupil_scale);
      break;
    }
    default: break;
  }
}

}  // namespace

bool row_printed(int s) { return st.print_enabled && s >= st.print_first_surface && s <= st.print_last_surface; }

void element_gap(int s, int previous) {
  if (s > st.print_first_surface && s > 0 && index_after(previous, 0) == 1.0) sink::print_newline();
}

void start_aberration_sums(double t0, double h) {
  st.colour_sums[0] = st.colour_sums[1] = st.colour_sums[2] = st.colour_sums[3] = 0;
  st.sums = {};
  st.previous_sums = {};
  st.dispersions[0] = st.dispersions[1] = 0;
  st.surface = {};
  st.fifth = {};
  st.aspheric_surface = 0;
  compute_scale_factors(t0, h);
}

void add_surface_aberrations(int s, int previous, double n, double n_after, double c) {
  const surface_record& rec = surf(s);
  surface_working_values& v = st.surface;
  v.n_before = n;
  v.ratio = n / n_after;
  v.dn = n - n_after;
  v.q = v.ratio - 1;
  v.c = c;
  v.i_after = st.u_after + st.y * c;
  v.ibar_after = st.ubar_after + st.ybar * c;
  v.y2 = st.y * st.y;
  v.ybar2 = st.ybar * st.ybar;
  add_colour(s);
  st.aspheric_surface = rec.surface_type == 4 || rec.surface_type == 5;
  v.terms = {};
  if (st.listing_kind >= 3) {
    third_order_terms();
    if (st.aspheric_surface) deformation_terms(rec);
  }
  st.previous_sums = st.sums;
  add_terms(st.sums, v.terms);
  if (st.listing_kind >= 5) {
    fifth_order_terms(s, previous);
  } else if (row_printed(s)) {
    element_gap(s, previous);
    sink::print_int3(s);
    sink::print_blanks(1);
    print_row(v.colour, v.terms);
  }
}

void print_sum_rows(int previous) {
  if (!row_printed(image_surface)) return;
  if (st.listing_kind >= 5) {
    print_fifth_order_sums(previous);
    return;
  }
  element_gap(image_surface, previous);
  sink::msg_print(msg_sum_label);
  print_row(st.colour_sums, st.sums);
}

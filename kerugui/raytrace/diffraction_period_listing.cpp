// The local phase and grating periods of a diffracting surface at one point, listed for the
// user: a ruled grating, a two-point hologram or a phase (diffractive) surface.
#include <cmath>

#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/ray_commands.h"
#include "raytrace/surface_geometry.h"

namespace {

constexpr double tiny = 1e-40;

struct phase_gradient {
  double phase = 0, dx = 0, dy = 0;
};

double inverse_or_zero(double v) { return std::fabs(v) < tiny ? 0.0 : 1.0 / v; }

// Period of a phase function of the given wavelength along one axis; 0 where it is flat.
double period(double wavelength, double derivative) {
  return std::fabs(derivative) < tiny ? 0.0 : wavelength / derivative;
}

// One source point's term of the hologram's path function s (|p|^2 - 2 p.P) / D, with
// D = |P| + |p - P|, and its x and y derivatives.
phase_gradient hologram_term(double sign, const double p[3], const double q[3]) {
  const double r[3] = {sign * (p[0] - q[0]), sign * (p[1] - q[1]), sign * (p[2] - q[2])};
  const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double big_d = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) + d;
  phase_gradient g;
  if (big_d < tiny) return g;
  const double u = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] - 2 * (p[0] * q[0] + p[1] * q[1] + p[2] * q[2]);
  const double inv_d = d < tiny ? 0.0 : 1.0 / d;
  g.phase = sign * u / big_d;
  const double common = (2 * big_d - u * inv_d) / (big_d * big_d);
  g.dx = r[0] * common;
  g.dy = r[1] * common;
  return g;
}

struct periods {
  double phase = 0, y_period = 0, x_period = 0;
};

periods hologram_periods(const hologram_record& h, double x, double y, double z) {
  const double p[3] = {x, y, z};
  const double p1[3] = {h.HX1, h.HY1, h.HZ1}, p2[3] = {h.HX2, h.HY2, h.HZ2};
  const phase_gradient a = hologram_term(h.HV1 ? -1.0 : 1.0, p, p1);
  const phase_gradient b = hologram_term(h.HV2 ? -1.0 : 1.0, p, p2);
  const double wavelength = 0.001 * h.HWV / lens_unit_mm;
  const double dx = a.dx - b.dx, dy = a.dy - b.dy;
  return {h.HOR * (a.phase - b.phase) * inverse_or_zero(wavelength), period(wavelength, dy), period(wavelength, dx)};
}

// The phase polynomial of a diffractive surface: in r^2 (kinds 0 and 4), in r (kind 2),
// none (kind 6) or the constant alone (other kinds).
phase_gradient phase_polynomial(const diffractive_record& doe, double x, double y) {
  phase_gradient g;
  const int n = doe.working != nullptr ? doe.working_count : 0;
  const double* c = doe.working;
  if (n == 0 || doe.doe_kind == 6) return g;
  g.phase = c[0];
  const double r2 = x * x + y * y;
  if (doe.doe_kind == 0 || doe.doe_kind == 4) {
    double power = 1, slope = 0;
    for (int k = 1; k < n; ++k) {
      slope += 2 * k * c[k] * power;
      power *= r2;
      g.phase += c[k] * power;
    }
    g.dx = x * slope;
    g.dy = y * slope;
  } else if (doe.doe_kind == 2) {
    const double r = std::sqrt(r2);
    if (r < tiny) return g;
    double power = 1, slope = 0;
    for (int k = 1; k < n; ++k) {
      slope += k * c[k] * power;
      power *= r;
      g.phase += c[k] * power;
    }
    g.dx = x / r * slope;
    g.dy = y / r * slope;
  }
  return g;
}

periods surface_periods(const surface_record& s, double x, double y) {
  if (s.GSP != 0.0) return {s.DOR * y * inverse_or_zero(s.GSP), s.GSP, 0.0};
  if (s.hologram_record != nullptr) {
    sag_normal sn{};
    surface_sag_normal(s, x, y, sn);
    return hologram_periods(*s.hologram_record, x, y, sn.sag);
  }
  if (s.diffractive_record != nullptr) {
    const diffractive_record& doe = *s.diffractive_record;
    const phase_gradient g = phase_polynomial(doe, x, y);
    const double wavelength = 0.001 * doe.DWV / lens_unit_mm;
    return {s.DOR * g.phase * inverse_or_zero(wavelength), period(wavelength, g.dy), period(wavelength, g.dx)};
  }
  return {};
}

constexpr int msg_title = -2727, msg_columns = -2728;
// Real fields (a blank and eleven characters).
const column_layout period_rows{"diffraction periods",
                                {{0, msg_columns}},
                                " *(--|-?\\d)",
                                equal_columns(12, {"Y", "X", "PHASE", "Y PERIOD", "X PERIOD"})};

}  // namespace

int diffraction_period_listing(int surface, double y, double x) {
  const periods p = surface_periods(surface_array[surface], x, y);
  sink::msg_print(msg_title, {surface});
  sink::print_newline();
  print_column_headings(period_rows);
  sink::print_newline();
  print_real_field(y);
  print_real_field(x);
  print_real_field(p.phase);
  print_real_field(p.y_period);
  print_real_line(p.x_period);
  return 0;
}

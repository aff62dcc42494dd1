// The tolerances that change numbers of the surface itself: radius, power, irregularity,
// conic, thickness, index and Abbe number.
#include <cmath>

#include "lens/lens.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_analysis.h"
#include "optimize/tolerance_internal.h"
#include "optimize/tolerance_perturbation.h"
#include "optimize/tolerance_placement.h"

namespace {

constexpr double tiny = 1e-40;

double curvature_of_radius(double r) { return std::fabs(r) <= tiny ? 0 : 1 / r; }
double radius_of(double cv) { return std::fabs(cv) <= tiny ? 0 : 1 / cv; }

void radius_perturbation(int s, double t, tolerance_perturbation& p) {
  surface_record& r = surface_array[s];
  const double radius = radius_of(r.CV);
  const double longer = (r.CV >= 0) == (t > 0) ? radius + std::fabs(t) : radius - std::fabs(t);
  const double shorter = 2 * radius - longer;
  p.edits.keep(r.CV);
  p.set = [&r, longer, shorter](bool minus) { r.CV = curvature_of_radius(minus ? shorter : longer); };
}

// The radii for t fringes of sag over the test diameter, as magnitudes l + h and l + g that
// take the sign of the surface's radius (h and g are the fringe formula's radius changes).
// Written as (l s + o) / (s + b) and (l s + o) / (s - b), with the doubled sag
// s = -2 m^2 / (l (1 + sqrt(1 - (m / l)^2))), neither the sag nor the radius loses its
// digits when l is huge: a plane written as a radius of 1e12 comes out as the plane.
struct fringe_radii {
  double h_side, g_side;
};

fringe_radii radii_for_fringes(int s, int kind, double t) {
  const surface_record& r = surface_array[s];
  double d = 2 * r.AP;
  if (r.tolerance_record->status[kind] == 0) {
    const double plate = fringe_test_plate_mm(diameter_class(std::fabs(r.AP) * lens_unit_mm)) / lens_unit_mm;
    if (plate >= tiny) d = plate;
  }
  const double m = d / 2;
  const double b = std::fabs(t) * cond_twl * 0.001 / lens_unit_mm;
  const double o = b * b / 4, l = std::fabs(radius_of(r.CV));
  if (l < tiny || 1 - (m / l) * (m / l) < 0) {
    const double h = (m * m - o) / b;
    return {l + h, l - h};
  }
  const double root = 1 + std::sqrt(1 - (m / l) * (m / l));
  const double sag2 = -2 * m * m / (l * root), l_sag2 = -2 * m * m / root;
  return {std::fabs(sag2 + b) < tiny ? l : (l_sag2 + o) / (sag2 + b),
          std::fabs(sag2 - b) < tiny ? l : (l_sag2 + o) / (sag2 - b)};
}

void power_perturbation(int s, double t, tolerance_perturbation& p) {
  surface_record& r = surface_array[s];
  const fringe_radii f = radii_for_fringes(s, tol_SPT, t);
  const double sign = r.CV >= 0 ? 1 : -1;
  const double plus = sign * (t > 0 ? f.h_side : f.g_side), minus = sign * (t > 0 ? f.g_side : f.h_side);
  p.edits.keep(r.CV);
  p.set = [&r, plus, minus](bool m) { r.CV = curvature_of_radius(m ? minus : plus); };
}

// Irregularity: t / sqrt 2 fringes as two radii, across and along, on a temporary biconic
// shape whose second conic is the surface's own.
int irregularity_perturbation(int s, double t, tolerance_perturbation& p) {
  surface_record& r = surface_array[s];
  const double u = 0.7071067811865476 * t;
  const fringe_radii f = radii_for_fringes(s, tol_IRT, u);
  const double sign = r.CV >= 0 ? 1 : -1;
  const double rx = sign * (u > 0 ? f.h_side : f.g_side), ry = sign * (u > 0 ? f.g_side : f.h_side);
  p.edits.keep(r.CV);
  p.edits.keep(r.CVX);
  p.edits.keep(r.CCX);
  if (r.asphere_record) {
    p.edits.keep(r.asphere_record->asphere_kind);
    p.edits.change(r.asphere_record->base_kind, r.asphere_record->asphere_kind);
    r.asphere_record->asphere_kind = asphere_special;
  } else {
    asphere_record& temporary = p.edits.hold_asphere();
    temporary.asphere_kind = asphere_special;
    p.edits.change(r.asphere_record, &temporary);
  }
  r.CCX = r.CC;
  p.set = [&r, rx, ry](bool minus) {
    r.CVX = curvature_of_radius(minus ? ry : rx);
    r.CV = curvature_of_radius(minus ? rx : ry);
  };
  return 0;
}

void medium_perturbation(int s, const std::function<void(bool, const std::vector<double>&, double*)>& make,
                         tolerance_perturbation& p) {
  surface_record& r = surface_array[s];
  const std::vector<double> n(r.index_after, r.index_after + num_wavelengths);
  p.edits.on_undo([] { indices_changed = 1; });
  p.edits.keep(r.medium_kind);
  p.set = [&r, n, make](bool minus) {
    make(minus, n, tolerance_index_work);
    r.medium_kind = medium_tolerance;
    indices_changed = 1;
  };
}

// Abbe-number change of t percent: the dispersion scaled along the chromatic coordinate.
void vnumber_indices(double t, bool minus, const std::vector<double>& n, double* work) {
  const auto c = [](double l, double l0) {
    const double q = 1 + 2.5 * (l - l0);
    return std::fabs(q) < tiny ? 0 : (l - l0) / q;
  };
  const double l0 = wavelength_table[0].wavelength, l1 = wavelength_table[1].wavelength,
               l2 = wavelength_table[2].wavelength;
  const double dc = c(l2, l0) - c(l1, l0);
  const double d = std::fabs(l1 - l2) < tiny || std::fabs(dc) < tiny ? 0 : (n[1] - n[2]) / dc;
  const double q = minus ? 1 - 0.01 * t : 1 + 0.01 * t;
  const double f = std::fabs(q) < tiny ? 0 : (minus ? -0.01 * t : 0.01 * t) / q;
  work[0] = n[0];
  for (std::size_t w = 1; w < n.size(); ++w) work[w] = n[w] + c(wavelength_table[w].wavelength, l0) * f * d;
}

void shift_perturbation(double& field, double t, tolerance_perturbation& p) {
  const double old = field;
  p.edits.keep(field);
  p.set = [&field, old, t](bool minus) { field = minus ? old - t : old + t; };
}

}  // namespace

double tilt_in_degrees(double t) {
  switch (tilt_tolerance_units) {
    case 1: return t * 57.29577951308232;
    case 2: return t / 60;
    case 3: return t / 3600;
    default: return t;
  }
}

int prepare_perturbation(int item, int s, int selection, tolerance_perturbation& p) {
  const int kind = item_kind(item);
  const double t = surface_array[s].tolerance_record->value[kind];
  if (std::fabs(t) <= tiny) return perturbation_skipped;
  surface_record& r = surface_array[s];
  switch (item) {
    case 1: radius_perturbation(s, t, p); return 0;
    case 2: power_perturbation(s, t, p); return 0;
    case 3: return irregularity_perturbation(s, t, p);
    case 4: shift_perturbation(r.CC, t, p); return 0;
    case 5:
    case 6: {
      const bool air = air_behind(s);
      const bool applies = selection == 27 || selection == 29 || (air ? selection == 5 : selection == 6);
      if (!applies) return perturbation_skipped;
      shift_perturbation(r.TH, t, p);
      return 0;
    }
    case 7: return displacement_perturbation(s, t, p);
    case 8:
      if (!r.index_after) return perturbation_skipped;
      medium_perturbation(
          s,
          [t](bool minus, const std::vector<double>& n, double* work) {
            for (std::size_t w = 0; w < n.size(); ++w) work[w] = minus ? n[w] - t : n[w] + t;
          },
          p);
      return 0;
    case 9:
      if (!r.index_after || num_wavelengths < 3) return perturbation_skipped;
      medium_perturbation(
          s, [t](bool minus, const std::vector<double>& n, double* work) { vnumber_indices(t, minus, n, work); }, p);
      return 0;
    case 10: return placement_perturbation(s, &decentre_tilt_record::DCY, t, p);
    case 11: return placement_perturbation(s, &decentre_tilt_record::DCX, t, p);
    case 12: return placement_perturbation(s, &decentre_tilt_record::TLA, tilt_in_degrees(t), p);
    case 13: return placement_perturbation(s, &decentre_tilt_record::TLB, tilt_in_degrees(t), p);
    case 14: return placement_perturbation(s, &decentre_tilt_record::TLC, tilt_in_degrees(t), p);
    default: return element_perturbation(item, s, t, p);
  }
}

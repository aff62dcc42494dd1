#include "paraxial/paraxial_media.h"

#include <cmath>

#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace paraxial_detail {

surface_record& surf(int s) { return surface_array[s]; }

bool reflects(const surface_record& rec) { return rec.medium_kind == medium_reflect || rec.TIR; }

bool group_member(const surface_record& rec) { return rec.group_kind == 1 && rec.group_role == 2; }

bool keeps_medium(const surface_record& rec) { return group_member(rec) || rec.perfect_lens_record; }

double index_after(int s, int wavelength) {
  int k = s;
  while (k > 0 && surf(k).TIR) --k;
  if (surf(k).TIR) return 1.0;
  const surface_record& rec = surf(k);
  if (rec.grin_record && (rec.grin_record->kind == 11 || rec.grin_record->kind == 13)) {
    double n = 0;
    gradient_index_at_point(k, wavelength, 0, 0, 0, n);
    return n;
  }
  return rec.index_after ? rec.index_after[wavelength] : 1.0;
}

double section_curvature(const surface_record& rec, bool x_section) {
  if (x_section && (rec.surface_type == 8 || rec.toric_axis != 0)) return rec.CVX;
  return rec.CV;
}

int skip_chain_end(int s) {
  while (s <= image_surface) {
    const int t = surf(s).SKP;
    if (t <= s || t > image_surface) break;
    s = t;
  }
  return s;
}

int transfer_target(int s) {
  const surface_record& rec = surf(s);
  if (rec.group_kind == 1 && rec.group_role == 1) {
    const int end = group_end_surface(s);
    if (end > s) return end;
  }
  return skip_chain_end(s + 1);
}

double transfer_length(int s, int target) {
  double l = surf(target).vertex_z - surf(s).vertex_z;
  if (target == image_surface) l += surf(image_surface).TH;
  return l;
}

double gradient_coefficient(const grin_record& g, int k, int wavelength) {
  return g.coefficients[k] ? g.coefficients[k][wavelength] : 0.0;
}

double radial_coefficient(const grin_record& g, double n_after, int wavelength, bool x_section) {
  const double c1 = gradient_coefficient(g, 0, wavelength);
  if (g.kind == 10) return -0.5 * std::fabs(n_after) * c1 * c1;
  if (g.kind == 3) return c1 * (x_section ? g.x_weight : g.y_weight);
  return c1;
}

bool radial_kind(int kind) { return (kind >= 1 && kind <= 3) || (kind >= 8 && kind <= 10); }

bool coefficient_axial_kind(int kind) { return kind == 1 || kind == 3 || kind == 8 || kind == 9; }

void quadratic_through(double n0, double nh, double nl, double l, double& b, double& m) {
  if (std::fabs(l) < tiny) {
    b = m = 0;
    return;
  }
  m = 2 * (n0 - 2 * nh + nl) / (l * l);
  b = (4 * nh - 3 * n0 - nl) / l;
}

double reduced_length(double n0, double b, double m, double l) {
  if (std::fabs(m) < tiny) return (std::log(b * l + n0) - std::log(n0)) / b;
  const double D = 4 * n0 * m - b * b;
  const double b2 = 2 * m * l + b;
  if (std::fabs(D) < tiny) return -2 * (b / b2 - 1) / b;
  const double x = std::sqrt(std::fabs(D));
  if (D < 0) return (std::log(std::fabs((b2 - x) / (b2 + x))) - std::log(std::fabs((b - x) / (b + x)))) / x;
  return 2 * (std::atan2(b2, x) - std::atan2(b, x)) / x;
}

double traced_object_thickness() {
  const double t0 = surf(0).TH;
  return std::fabs(t0) < 1e-20 ? 1e-20 : t0;
}

double x_section_pupil_distance() {
  const double t0 = surf(0).TH;
  if (std::fabs(t0) <= tiny) return 0;
  const double g = (x_chief_entry_height - object_height) / t0;
  return std::fabs(g) <= tiny ? 1e20 : -x_chief_entry_height / g;
}

}  // namespace paraxial_detail

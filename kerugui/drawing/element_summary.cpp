#include "drawing/element_summary.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing_state.h"
#include "lens/lens.h"
#include "numerics/numerics.h"
#include "raytrace/beam_apertures.h"
#include "raytrace/raytrace.h"

element_summary current_element;

namespace {

double sig6(double x) { return round_significant(x, 6); }

double first_index(int s) {
  const double* n = surface_array[s].index_after;
  return n ? n[0] : 1.0;
}

// A tolerance value when the surface's record holds it set, else NaN.
double tolerance(int s, int kind) {
  const surface_tolerances* t = surface_array[s].tolerance_record;
  return t && t->status[kind] != 0 ? t->value[kind] : std::nan("");
}

std::string material_text(int n) {
  const surface_record& r = surface_array[n];
  std::string glass(r.glass_name);
  char key[16] = {};
  std::copy_n(r.glass_name, 10, key);
  int catalog = -1;
  std::string text = glass;
  if (find_catalog_glass(key, catalog) >= 0 && catalog >= 0 && catalog < static_cast<int>(glass_catalog_names.size())) {
    text = glass_catalog_names[static_cast<std::size_t>(catalog)] + " " +
           (glass.size() > 1 && glass[1] == '_' ? glass.substr(2) : glass);
  }
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  return text;
}

// The edge special aperture: the first clear-aperture entry; a second one cancels it.
double edge_aperture(const surface_record& r) {
  double size = 0;
  int found = 0;
  for (int i = 0; i < r.special_aperture_count && r.special_apertures; ++i) {
    const special_aperture& a = r.special_apertures[i];
    if (a.sa_option != 4) continue;
    if (++found > 1) return 0;
    const double x = std::max(std::fabs(a.sa_x[0]), std::fabs(a.sa_x[1]));
    const double y = std::max(std::fabs(a.sa_y[0]), std::fabs(a.sa_y[1]));
    size = a.sa_kind == 2 ? std::hypot(x, y) : std::max(x, y);
  }
  return size;
}

double centering_minutes(double value) {
  switch (tilt_tolerance_units) {
    case 0: return value * 60;
    case 1: return value * 60 * 57.29577951308232;
    case 3: return value / 60;
    default: return value;
  }
}

int contact_kind(int m, bool first) {
  const surface_record& r = surface_array[m];
  const bool in_group = r.group_kind == 1;
  if (first) {
    if (m < 2) return 0;
    if (in_group && r.group_role != 1) return surface_array[m - 1].group_flag == r.group_flag ? 1 : 0;
    return first_index(m - 1) > 1.0 ? 1 : 0;
  }
  if (in_group && r.group_role != 3 && m < image_surface && surface_array[m + 1].group_flag == r.group_flag) return 1;
  return first_index(m) > 1.0 ? 1 : 0;
}

void fill_side(element_surface_summary& p, int m, bool first, bool& thickness_from_class, element_drawing_record& rec) {
  const surface_record& r = surface_array[m];
  p.surface = m;
  p.kind = r.medium_kind == medium_reflect ? 2 : contact_kind(m, first);
  const double a = std::fabs(beam_aperture(m)) * lens_unit_mm;
  const double s = edge_aperture(r) * lens_unit_mm;
  double big = s != 0 ? std::max(s, a) : a, small = s != 0 ? s : a;
  const int cls = diameter_class(big);
  if (first && thickness_from_class) current_element.thickness_tolerance = tolerance_class_value(tol_THT, cls);
  p.radius = r.CV != 0 ? sig6(lens_unit_mm / r.CV) : 0;
  if (r.tolerance_record) p.radius_tolerance = sig6(r.tolerance_record->value[tol_RDT] * lens_unit_mm);
  if (p.radius != 0) big = std::min(big, std::fabs(p.radius)), small = std::min(small, std::fabs(p.radius));
  p.clear_diameter = sig6(2 * small);
  p.full_diameter = sig6(2 * big);
  const double power = tolerance(m, tol_SPT), irregularity = tolerance(m, tol_IRT), tilt = tolerance(m, tol_TLT);
  p.power = std::isnan(power) ? tolerance_class_value(tol_SPT, cls) : sig6(power);
  p.irregularity = std::isnan(irregularity) ? tolerance_class_value(tol_IRT, cls) : sig6(irregularity);
  p.centering = std::isnan(tilt) ? tolerance_class_value(tol_TLT, cls) : sig6(centering_minutes(tilt));
  rec.diameter = std::max(rec.diameter, p.full_diameter);
}

}  // namespace

double element_sag(int surface, double radius, double y) {
  const surface_record& r = surface_array[surface];
  if (r.surface_type >= 2) {
    sag_normal out{};
    surface_sag_normal(r, 0, y / lens_unit_mm, out);
    return out.sag * lens_unit_mm;
  }
  if (radius == 0) return 0;
  const double s = y / radius;
  if (std::fabs(s) >= 1) return radius;
  return y * s / (1 + std::sqrt(1 - s * s));
}

void compute_element_summary(int n) {
  element_summary& e = current_element;
  e = element_summary{};
  element_drawing_record& rec = *surface_array[n].element_record;
  const surface_record& r = surface_array[n];
  double length;
  int surfaces = 2;
  if (r.group_kind == 1) {
    const decentre_tilt_record* a = surface_array[n].coordinate_record;
    const decentre_tilt_record* b = n < image_surface ? surface_array[n + 1].coordinate_record : nullptr;
    const auto position = [](const decentre_tilt_record* t, int i) {
      return t ? (i == 0 ? t->DCX : i == 1 ? t->DCY : t->DCZ) : 0.0;
    };
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = position(b, i) - position(a, i);
    length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (d[2] < 0) length = -length;
  } else if (r.medium_kind == medium_reflect) {
    surfaces = 1;
    length = -r.TH;
  } else {
    length = r.TH;
  }
  const bool right_first = length < 0;
  e.thickness = sig6(std::fabs(length) * lens_unit_mm);
  const double rnt = tolerance(n, tol_RNT), tht = tolerance(n, tol_THT), vnt = tolerance(n, tol_VNT);
  e.index_tolerance = std::isnan(rnt) ? 0.001 : sig6(rnt);
  bool thickness_from_class = std::isnan(tht);
  if (!thickness_from_class) e.thickness_tolerance = sig6(tht * lens_unit_mm);
  e.material = material_text(n);
  e.wavelength = round_significant(wavelength_table[0].wavelength * 1000, 4);
  e.index = round_significant(first_index(n), 7);
  if (num_wavelengths >= 3 && r.index_after) {
    const double d = r.index_after[1] - r.index_after[2];
    e.abbe = std::fabs(d) < 1e-40 ? 0 : round_significant((r.index_after[0] - 1) / d, 4);
    e.abbe_tolerance = std::isnan(vnt) ? 0.8 : round_significant(vnt, 4);
  }
  for (int i = 0; i < surfaces; ++i) {
    element_surface_summary& p = e.sides[right_first ? 1 - i : i];
    fill_side(p, n + i, i == 0, thickness_from_class, rec);
  }
  // A single mirror: the blank's back takes the other side.
  element_surface_summary* mirror = nullptr;
  if (e.sides[0].kind == 2) {
    e.sides[1] = e.sides[0];
    e.sides[1].kind = 0;
    mirror = &e.sides[0];
  } else if (e.sides[1].kind == 2) {
    e.sides[0] = e.sides[1];
    e.sides[0].kind = 3;
    mirror = &e.sides[1];
  }
  if (!mirror) return;
  element_surface_summary& back = mirror == &e.sides[0] ? e.sides[1] : e.sides[0];
  back.radius = 0;
  back.radius_tolerance = back.power = back.irregularity = back.centering = 0;
  const double radius = mirror->radius;
  if (radius > 0) e.thickness = 1.75 * std::fabs(element_sag(mirror->surface, radius, mirror->clear_diameter / 2));
  else e.thickness = 0.1 * mirror->full_diameter;
}

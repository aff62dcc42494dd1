// Tolerance records, their defaults by diameter class and the element marks.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "numerics/memory.h"
#include "lens/tolerance_records.h"

namespace {

constexpr double class_limits_mm[3] = {10, 30, 100};
constexpr double thickness_mm[4] = {0.1, 0.2, 0.4, 0.8};
constexpr double decentre_mm[4] = {0, 0, 0, 0};
constexpr double wedge_minutes[4] = {30, 20, 10, 10};
constexpr std::int16_t power_fringes[4] = {5, 10, 10, 10};
constexpr std::int16_t irregularity_fringes[4] = {1, 2, 2, 2};
constexpr double index_default = 0.001, abbe_default = 0.8;
constexpr double radians_per_degree = 0.017453292519943295;
constexpr double degrees_per_radian = 57.29577951308232;
constexpr double tiny = 1e-40;

bool kind_in(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

int surface_class(int s) { return diameter_class(std::fabs(surface_array[s].AP) * lens_unit_mm); }

// Arc minutes in the lens's tilt units.
double minutes_in_tilt_units(double minutes) {
  switch (tilt_tolerance_units) {
    case 0: return minutes / 60;
    case 1: return minutes / 60 * radians_per_degree;
    case 3: return minutes * 60;
    default: return minutes;
  }
}

double radians_in_tilt_units(double radians) {
  switch (tilt_tolerance_units) {
    case 0: return radians * degrees_per_radian;
    case 2: return radians * degrees_per_radian * 60;
    case 3: return radians * degrees_per_radian * 3600;
    default: return radians;
  }
}

struct limits {
  double minimum, maximum, step;
};

double fit_into(double v, limits l) {
  if (v <= l.minimum) return l.minimum;
  if (v >= l.maximum) return l.maximum;
  if (std::fabs(l.step) <= tiny) return v;
  const double r = std::floor(v / std::fabs(l.step) + 0.5) * std::fabs(l.step);
  if (r <= l.minimum) return l.minimum;
  return r >= l.maximum ? l.maximum : r;
}

// Mean half-wedge of the element, as the decentration that produces it (lens units).
double wedge_sum(int first, int last) {
  double sum = 0;
  for (int i = first; i < last; ++i) {
    const double w = (std::fabs(wedge_minutes[surface_class(i)] * radians_per_degree / 60) +
                      std::fabs(wedge_minutes[surface_class(i + 1)] * radians_per_degree / 60)) *
                     0.5;
    const double dc = std::fabs(surface_array[i].CV - surface_array[i + 1].CV);
    if (dc > tiny) sum += w / dc;
  }
  return last - first > 1 ? sum / (last - first) : sum;
}

// A tilted surface inside the element breaks it: its parts are no longer centred together.
bool tilted_break(int first, int last) {
  for (int j = first + 1; j <= last; ++j) {
    const decentre_tilt_record* c = surface_array[j].coordinate_record;
    if (c && c->rotation_kind != 0) return true;
  }
  return false;
}

int element_last(const int* marks, int first) {
  int e = first + 1;
  while (e < image_surface - 1 && marks[e] != 3) ++e;
  return e;
}

void fill_element_defaults(int s, const int* marks, surface_tolerances& t) {
  const int m = marks[s];
  if (m == 3) {
    if (t.status[tol_CCA] == 0) t.value[tol_CCA] = 0;
    if (t.status[tol_CCB] == 0) t.value[tol_CCB] = 0;
    return;
  }
  if (m != 1) {
    for (int k : {tol_CDX, tol_CDY, tol_CAA, tol_CAB, tol_CCA, tol_CCB}) t.value[k] = 0;
    return;
  }
  const int e = element_last(marks, s);
  if (t.status[tol_CDX] == 0 || t.status[tol_CDY] == 0) {
    const double v = element_decentre_default(s, e);
    if (t.status[tol_CDX] == 0) t.value[tol_CDX] = v;
    if (t.status[tol_CDY] == 0) t.value[tol_CDY] = v;
  }
  if (t.status[tol_CCA] != 0 && t.status[tol_CCB] != 0) return;
  if (element_tilt_blocked(s, e)) {
    t.status[tol_CCA] = t.status[tol_CCB] = 1;
    return;
  }
  const double v = element_tilt_default(s, e);
  if (t.status[tol_CCA] == 0) t.value[tol_CCA] = v;
  if (t.status[tol_CCB] == 0) t.value[tol_CCB] = v;
}

}  // namespace

double index_behind(int s) {
  const surface_record& r = surface_array[s];
  return r.index_after ? r.index_after[0] : 1.0;
}

bool air_behind(int s) { return std::fabs(index_behind(s) - 1.0) <= tiny; }

bool element_tilt_blocked(int first, int last) {
  const auto nonzero = [](const surface_tolerances* t, int k) { return t && std::fabs(t->value[k]) >= tiny; };
  const surface_tolerances* a = surface_array[first].tolerance_record;
  const surface_tolerances* b = surface_array[last].tolerance_record;
  return nonzero(a, tol_CAA) || nonzero(a, tol_CAB) || nonzero(b, tol_CAA) || nonzero(b, tol_CAB) ||
         (b && (b->status[tol_CCA] != 0 || b->status[tol_CCB] != 0));
}

int diameter_class(double radius_mm) {
  const double d = 2 * std::fabs(radius_mm);
  int c = 0;
  while (c < 3 && d > class_limits_mm[c]) ++c;
  return c;
}

double fringe_test_plate_mm(int cls) {
  constexpr double test_plate_mm[4] = {0, 0, 30, 60};
  return test_plate_mm[cls];
}

bool tolerance_kind_has_default(int kind) {
  return !kind_in(kind, {tol_RDT, tol_CCT, tol_DZT, tol_TCT, tol_CAA, tol_CAB});
}

int coupled_tolerance_kind(int kind) {
  switch (kind) {
    case tol_DCT: return tol_DXT;
    case tol_TLT: return tol_TBT;
    case tol_CDY: return tol_CDX;
    case tol_CAA: return tol_CAB;
    case tol_CCA: return tol_CCB;
    default: return -1;
  }
}

void init_surface_tolerances(int s) {
  surface_tolerances& t = *surface_array[s].tolerance_record;
  for (int k = 0; k < tolerance_kind_count; ++k) {
    t.value[k] = 0;
    t.status[k] = tolerance_kind_has_default(k) ? 0 : 1;
  }
}

surface_tolerances* ensure_surface_tolerances(int s) {
  surface_record& r = surface_array[s];
  if (r.tolerance_record) return r.tolerance_record;
  r.tolerance_record = static_cast<surface_tolerances*>(mem_alloc(1, sizeof(surface_tolerances)));
  if (r.tolerance_record) init_surface_tolerances(s);
  return r.tolerance_record;
}

double tolerance_class_value(int kind, int cls) {
  if (cls < 0 || cls > 3) return std::nan("");
  switch (kind) {
    case tol_SPT: return power_fringes[cls];
    case tol_IRT: return irregularity_fringes[cls];
    case tol_THT: return thickness_mm[cls];
    case tol_TLT:
    case tol_TBT: return wedge_minutes[cls];
    case tol_DCT:
    case tol_DXT: return decentre_mm[cls];
    case tol_RNT: return index_default;
    case tol_VNT: return abbe_default;
    default: return std::nan("");
  }
}

double surface_tolerance_default(int s, int kind) {
  const int c = surface_class(s);
  const bool dummy = surface_is_dummy(surface_array[s], s) != 0;
  const double n = index_behind(s);
  switch (kind) {
    case tol_SPT:
    case tol_IRT: return dummy ? 0 : tolerance_class_value(kind, c);
    case tol_THT: return thickness_mm[c] / lens_unit_mm;
    case tol_RNT: return n > 1.0 ? index_default : 0;
    case tol_TLT:
    case tol_TBT: return dummy ? 0 : minutes_in_tilt_units(wedge_minutes[c]);
    case tol_DCT:
    case tol_DXT: return dummy ? 0 : decentre_mm[c] / lens_unit_mm;
    case tol_VNT: return n > 1.0 && num_wavelengths >= 3 ? abbe_default : 0;
    default: return 0;
  }
}

void fill_default_tolerances(int s, const int* marks) {
  surface_tolerances& t = *surface_array[s].tolerance_record;
  for (int k : {tol_SPT, tol_IRT, tol_THT, tol_RNT, tol_TLT, tol_TBT, tol_DCT, tol_DXT, tol_VNT})
    if (t.status[k] == 0) t.value[k] = surface_tolerance_default(s, k);
  fill_element_defaults(s, marks, t);
}

int mark_elements(int* marks, int count) {
  for (int s = 0; s < count; ++s) marks[s] = 0;
  bool inside = false;
  int elements = 0;
  for (int s = 1; s < count; ++s) {
    const bool air_front = air_behind(s - 1), air_back = air_behind(s);
    if (air_front && !air_back) {
      marks[s] = 1;
      inside = true;
    } else if (!air_front && air_back) {
      if (inside) {
        marks[s] = 3;
        inside = false;
        ++elements;
      }
    } else if (inside) {
      marks[s] = 2;
    }
  }
  if (inside)
    for (int s = count - 1; s > 0 && marks[s] != 3; --s) marks[s] = 0;
  return elements;
}

std::vector<int> element_marks() {
  std::vector<int> marks(static_cast<std::size_t>(std::max(image_surface, 1)));
  mark_elements(marks.data(), image_surface);
  return marks;
}

int element_last_surface(const std::vector<int>& marks, int first) { return element_last(marks.data(), first); }

double element_decentre_default(int first, int last) {
  if (tilted_break(first, last)) return 0;
  limits l{0.01, 0.5, 0.01};
  if (std::fabs(lens_unit_mm - 1) > tiny) {
    const double f = std::fabs(lens_unit_mm - 25.4) <= tiny ? 0.04 : 1 / lens_unit_mm;
    l = {0.01 * f, 0.5 * f, 0.01 * f};
  }
  return fit_into(wedge_sum(first, last), l);
}

double element_tilt_default(int first, int last) {
  if (tilted_break(first, last)) return 0;
  constexpr limits by_unit[4] = {{0.01, 0.5, 0.01}, {0.0003, 0.01, 0.0003}, {1, 30, 1}, {60, 1800, 60}};
  const double cv = std::fabs(surface_array[first].CV) < tiny ? std::fabs(surface_array[last].CV)
                                                              : std::fabs(surface_array[first].CV);
  const int unit = tilt_tolerance_units >= 0 && tilt_tolerance_units <= 3 ? tilt_tolerance_units : 2;
  return fit_into(radians_in_tilt_units(wedge_sum(first, last) * cv), by_unit[unit]);
}

double element_item_default(int kind, int s) {
  if (s < 1 || s >= image_surface) return std::nan("");
  const std::vector<int> marks = element_marks();
  if (marks[s] != 1) return std::nan("");
  const int e = element_last_surface(marks, s);
  if (kind == tol_CDX || kind == tol_CDY) return element_decentre_default(s, e);
  if ((kind == tol_CCA || kind == tol_CCB) && !element_tilt_blocked(s, e)) return element_tilt_default(s, e);
  return std::nan("");
}

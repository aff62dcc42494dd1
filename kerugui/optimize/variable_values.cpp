// The lens parameter behind each variable type: reading, writing, default derivative steps
// and the validity of coefficient numbers.
#include <cmath>

#include "lens/lens.h"
#include "numerics/numerics.h"
#include "optimize/opt_internal.h"
#include "raytrace/raytrace.h"

namespace {

constexpr double tiny = 1e-40;

double* asphere_coefficient(surface_record& s, int j) {
  asphere_record* a = s.asphere_record;
  if (!a || !a->nominal || j < 0 || j >= a->nominal_count) return nullptr;
  return &a->nominal[j];
}

// Element of the asphere array that a type-24 sub-index names, or -1 (kinds 4, 6, 8, 9 only
// for an even sub-index, which is also what the validity test demands of every kind).
int type24_element(int kind, int s) {
  if (kind > 3 && s % 2 != 0) return -1;
  switch (kind) {
    case 3: return s - 3;
    case 4: return s - 3;
    case 6: return 2 * s - 6;
    case 8: return s - 2;
    case 9: return 2 * s - 5;
    default: return -1;
  }
}

double* diffractive_coefficient(surface_record& s, int j) {
  diffractive_record* d = s.diffractive_record;
  if (!d || !d->nominal || j < 0 || j >= d->nominal_count) return nullptr;
  return &d->nominal[j];
}

// The field a plain type stands for, or null (a missing record, or a type handled apart).
double* parameter_field(int type, surface_record& s, int sub_index) {
  decentre_tilt_record* c = s.coordinate_record;
  switch (type) {
    case 1: return &s.CV;
    case 2: return &s.CC;
    case 3: return &s.TH;
    case 4: return &s.AP;
    case 7: return &s.CVX;
    case 9:
    case 10:
    case 11:
    case 12: return asphere_coefficient(s, type - 7);
    case 13: return c ? &c->DCX : nullptr;
    case 14: return c ? &c->DCY : nullptr;
    case 15: return c ? &c->DCZ : nullptr;
    case 16: return c ? &c->TLA : nullptr;
    case 17: return c ? &c->TLB : nullptr;
    case 18: return c ? &c->TLC : nullptr;
    case 19: return &s.GSP;
    case 20: return asphere_coefficient(s, sub_index);
    case 21:
    case 22: return diffractive_coefficient(s, sub_index);
    case 23: return s.diffractive_record ? &s.diffractive_record->DWV : nullptr;
    case 24:
      return s.asphere_record ? asphere_coefficient(s, type24_element(s.asphere_record->asphere_kind, sub_index))
                              : nullptr;
    case 28: return asphere_coefficient(s, 0);
    case 31: {
      table_data_record* t = s.table_data;
      if (!t || t->table_kind != 14 || sub_index < 0 || sub_index >= t->point_count) return nullptr;
      return &t->sags[sub_index];
    }
    case 38: return s.hologram_record ? &s.hologram_record->HWV : nullptr;
    case 32: return s.hologram_record ? &s.hologram_record->HX1 : nullptr;
    case 33: return s.hologram_record ? &s.hologram_record->HY1 : nullptr;
    case 34: return s.hologram_record ? &s.hologram_record->HZ1 : nullptr;
    case 35: return s.hologram_record ? &s.hologram_record->HX2 : nullptr;
    case 36: return s.hologram_record ? &s.hologram_record->HY2 : nullptr;
    case 37: return s.hologram_record ? &s.hologram_record->HZ2 : nullptr;
    case 63: return s.grin_record ? &s.grin_record->axial_offset : nullptr;
    case 64: return s.grin_record ? &s.grin_record->axial_scale : nullptr;
    case 85: return s.perfect_lens_record ? &s.perfect_lens_record->PFM : nullptr;
    case 86: return &s.FCV;
    case 87: return &s.FCC;
    case 100: return &s.curvature_value;
    case 101: return &s.thickness_value;
    case 115: return c ? &c->TOX : nullptr;
    case 116: return c ? &c->TOY : nullptr;
    case 117: return c ? &c->TOZ : nullptr;
    case 122: return &s.thickness_factor;
    case 123: return &s.curvature_factor;
    default: return nullptr;
  }
}

void mark_changed(int type, surface_record& s) {
  if (((type >= 9 && type <= 12) || type == 20 || type == 24 || type == 28) && s.asphere_record)
    s.asphere_record->changed = 1;
  if ((type == 21 || type == 22) && s.diffractive_record) s.diffractive_record->changed = 1;
  if (type == 31 && s.table_data) s.table_data->table_changed = 1;
}

double index_at(const surface_record& s, int w) {
  return s.index_after && w < num_wavelengths ? s.index_after[w] : 0.0;
}

// The order n of the term s of a two-index polynomial numbered along its diagonals
// (n (n + 1) / 2 terms below order n): floor(sqrt(8 s + 1) / 2 - 1/2).
double triangular_order(int s) { return std::floor(std::sqrt(8.0 * s + 1) / 2 - 0.5); }

}  // namespace

double read_variable_value(int type, int surface, int sub_index) {
  if (surface < 0 || surface > image_surface) return 0;
  surface_record& s = surface_array[surface];
  if (double medium = 0; read_medium_variable(type, s, sub_index, medium)) return medium;
  switch (type) {
    case 84: {
      const double pfl = s.perfect_lens_record ? s.perfect_lens_record->PFL : 0;
      return std::fabs(pfl) < tiny ? 0 : 1 / pfl;
    }
    case 96: {
      sag_normal out{};
      surface_sag_normal(s, 0, s.AP, out);
      return out.sag;
    }
    default: break;
  }
  const double* field = parameter_field(type, s, sub_index);
  return field ? *field : 0;
}

void write_variable_value(variable_record& v, double value) {
  v.value = value;
  if (v.surface < 0 || v.surface > image_surface) return;
  surface_record& s = surface_array[v.surface];
  if (write_medium_variable(v, s, value)) return;
  if (v.type == 84) {
    if (s.perfect_lens_record) s.perfect_lens_record->PFL = std::fabs(value) < tiny ? 0 : 1 / value;
    return;
  }
  double* field = parameter_field(v.type, s, v.sub_index);
  if (!field) return;
  *field = value;
  mark_changed(v.type, s);
}

bool variable_index_invalid(int type, int sub_index, int surface) {
  if (surface < 0 || surface > image_surface) return false;
  const surface_record& s = surface_array[surface];
  const int k = sub_index;
  switch (type) {
    case 20: return !s.asphere_record || k < 0 || k >= s.asphere_record->nominal_count;
    case 21:
    case 22: return !s.diffractive_record || k < 0 || k >= s.diffractive_record->nominal_count;
    case 24: {
      if (!s.asphere_record) return true;
      const int kind = s.asphere_record->asphere_kind;
      const int count = s.asphere_record->nominal_count;
      // An odd sub-index of kind 8 would pass a bare range test yet reach no coefficient.
      if (kind != 3 && k % 2 != 0) return true;
      switch (kind) {
        case 3: return k < 3 || k > count + 2;
        case 4: return k < 4 || k > count + 2;
        case 6: return k < 4 || k > (count - 4) / 2 + 4;
        case 8: return k < 3 || k > count + 1;
        case 9: return k < 4 || k > (count - 7) / 2 + 4;
        default: return true;
      }
    }
    case 31: return !s.table_data || s.table_data->table_kind != 14 || k < 0 || k >= s.table_data->point_count;
    case 108: return !s.grin_record || (s.grin_record->kind != 11 && s.grin_record->kind != 13) || k < 0 || k > 11;
    default: return false;
  }
}

void default_variable_step(variable_record& v) {
  const opt_conditions_record& c = conditions();
  const int sn = v.surface;
  const surface_record* s = sn >= 0 && sn <= image_surface ? &surface_array[sn] : nullptr;
  double a = s ? std::fabs(s->AP) : 0;
  if (a < tiny) a = ebr_setting;
  double dn = 0.5;
  if (s && sn > 0 && sn < image_surface && s->index_after && surface_array[sn - 1].index_after) {
    dn = std::fabs(index_at(*s, 0) - index_at(surface_array[sn - 1], 0));
    if (dn < tiny) dn = 0.5;
  }
  const double unit = lens_unit_mm > tiny ? lens_unit_mm : 1.0;
  const double w = 0.0001 * (num_wavelengths > 0 ? wavelength_table[0].wavelength : 0.5876) / unit;
  const auto rs = [](double x) { return round_significant(x, 2); };
  const auto aspheric = [&](double power) { return rs(w / (dn * std::pow(a, power))); };
  const double ebr = std::fabs(ebr_setting) > tiny ? ebr_setting : 1.0;
  switch (v.type) {
    case 1:
    case 7:
    case 86:
    case 100: v.step = 0.0001 / ebr; return;
    case 2: v.step = 0.0001; return;
    case 3:
    case 101:
    case 122: v.step = 0.0001 * ebr; return;
    case 5:
    case 6: v.step = 0.001; return;
    case 9:
    case 10:
    case 11:
    case 12: v.step = aspheric(2.0 * (v.type - 7)); return;
    case 24: v.step = aspheric(v.sub_index); return;
    case 20: {
      // The power of the aperture that the coefficient's term carries, by asphere kind.
      const int kind = s && s->asphere_record ? s->asphere_record->asphere_kind : -1;
      if (kind == 1) v.step = aspheric(2.0 * v.sub_index);
      else if (kind == 12) v.step = aspheric(v.sub_index);
      else if (kind == 2 || kind == 13) v.step = aspheric(triangular_order(v.sub_index));
      else v.step = c.derivative_increment;
      return;
    }
    case 21: {
      const diffractive_record* d = s ? s->diffractive_record : nullptr;
      if (!d) {
        v.step = c.derivative_increment;
        return;
      }
      const int kind = d->doe_kind;
      const double power = kind == 0                ? 2.0 * v.sub_index
                           : kind == 2              ? v.sub_index
                           : kind == 1 || kind == 3 ? triangular_order(v.sub_index)
                                                    : 0.0;
      v.step = rs(0.0001 * d->DWV / unit / std::pow(a, power));
      return;
    }
    default: v.step = c.derivative_increment; return;
  }
}

void set_default_variable_steps() {
  const opt_conditions_record& c = conditions();
  for (int i = 0; i <= last_variable_index; ++i) {
    variable_record& v = variables[i];
    if (v.step != 0) continue;
    if (c.derivative_increment == 0) v.step = 1e-7;
    else if (c.auto_steps) default_variable_step(v);
    else v.step = c.derivative_increment;
  }
}

/*
 * Turns an item number with up to two subscripts into the address and size of one value, so that
 * the command language can reach lens data and its own storage by number. Static initialization
 * lays out one table row per item; rows with fixed storage carry an address, while surface,
 * wavelength, drawing and variable rows carry just their dimensions. lens_item_element_at resolves
 * those at each request, handing the code to the helper for its range, which returns null where
 * the record, kind or subscript does not fit. Values that have to be calculated or protected are
 * copied into shared holders, so such a result lasts until the next one of its type. After the
 * lens changes size, the dimension updates must run again to bring the rows in line.
 */
#include "lens/lens_items.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "base/base.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "ccl/ccl.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens/tolerance_records.h"

// These holders are shared by every calculated item. A second integer result overwrites the first,
// so a caller needing two values must read one before requesting the next.
std::int32_t item_int_holder = 0;
double item_double_holder = 0;
// The longest text built here is the pen sequence, at most 256 letters and a terminator, which
// fits in 260.
char item_text_holder[260] = {};

namespace {

// Storage of the fixed rows that only the command language and later subsystems use; an
// owning subsystem may point its row at its own value at start-up instead.
struct fixed_item_storage {
  char print_file[260], plot_file[260];
  std::int32_t destinations[2];
  std::int32_t gfx_state[6];
  char texts_81[4][81];
  char compile_options[256];
  char hook_procedure[48];
  byte_t database_byte;
  char slider_path[260];
  std::int32_t slider_int;
  double general_doubles[20];
  std::int32_t general_ints[12];
  char general_texts[3][256];
  // The length must equal general_array_length, which bounds the subscript in
  // lens_item_element_at. Were the constant larger, a subscript could run from one array into the
  // next.
  double general_arrays[6][4000];
  double script_values[6];
  char script_texts[3][256];
  std::int32_t answer_length, hook_status;
  char prompt[81];
  char main_window_text[260];
  byte_t dialog_once, dialog_once_next;
  byte_t status_switches[3];
  std::int32_t next_variable_number, next_operand_number, operand_count;
  std::int32_t lens_views[2];
  double pi, degree;
  byte_t lens_file_bytes[2];
  double reference_ray[5];
  double aiming[2];
  char glass_name[11];
  char surface_note[81];
  char system_note[81];
  char variable_name[9];
};
// The table keeps raw pointers into this object, so it has to stay in place for the whole run.
fixed_item_storage fixed;

constexpr int general_array_length = 4000;

// Replaces the whole row, including any address entered earlier. Dimensions are cast to 16 bits
// with no limit applied, unlike the counts that pass through clamp16, so whatever is passed here
// must fit within 32767.
void set_row(int code, ccl_app_element element, int dim1 = 0, int dim2 = 0, int kind1 = dim1_fixed,
             int kind2 = dim2_fixed) {
  ccl_app_variables[code] = {element.address,     std::int16_t(dim1),  std::int16_t(dim2),
                             std::int16_t(kind1), std::int16_t(kind2), std::int16_t(element.size)};
}

// Covers first to last inclusive, so the item codes in between must all be surface items of the
// same shape. No address is stored because it depends on the surface; the first dimension is
// filled in later by update_item_dimensions.
void set_surface_rows(int first, int last, int kind2 = dim2_fixed, int dim2 = 0) {
  for (int code = first; code <= last; ++code) set_row(code, nullptr, 0, dim2, dim1_surfaces, kind2);
}

// Surfaces run from 0 to image_surface inclusive. The capacity test also guards the access when
// image_surface and the allocated array do not agree for a moment.
surface_record* surface_at(int a) {
  if (!surface_array || a < 0 || a > image_surface || a >= surface_capacity) return nullptr;
  return &surface_array[a];
}

// Hands out a copy: writing through the returned address changes the holder and leaves the lens as
// it was. Items that must not be set directly are therefore returned this way instead of by the
// address of their field.
std::int32_t* int_result(std::int32_t value) {
  item_int_holder = value;
  return &item_int_holder;
}

// The same copy rule as int_result, used for derived values such as a radius, where no stored
// double exists to point at.
double* double_result(double value) {
  item_double_holder = value;
  return &item_double_holder;
}

// Wavelength number b counted from 1.
bool wavelength_number(int b) { return b >= 1 && b <= num_wavelengths; }

// Shifts from the 1-based wavelength number to the 0-based array: number 1 gives element 0. A null
// array or a number outside 1 to num_wavelengths gives null.
double* wavelength_element(double* values, int b) { return values && wavelength_number(b) ? &values[b - 1] : nullptr; }

bool kind_in(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds) {
    if (k == kind) return true;
  }
  return false;
}

// The tests go upward through the item codes, each relying on the lower codes having returned
// already, so their order matters. The kind of the record decides what the shared coefficient
// arrays hold, and an item that does not belong to the kind gives null.
ccl_app_element grin_item(const surface_record& r, int code, int b) {
  grin_record* g = r.grin_record;
  if (!g) return nullptr;
  const int kind = g->kind;
  if (code == item_grin_step) return &g->step;
  if (code == item_grin_array_1) {
    return kind_in(kind, {7, 11, 12, 13}) ? nullptr : wavelength_element(g->coefficients[0], b);
  }
  if (code <= item_grin_array_4) {
    // Code 169 selects coefficients[1] and code 170 selects coefficients[2]; b then picks the
    // wavelength within that array.
    return kind_in(kind, {1, 3, 4, 8, 9, 10}) ? wavelength_element(g->coefficients[code - 168], b) : nullptr;
  }
  if (code <= item_grin_array_8) {
    return kind_in(kind, {1, 3, 8, 9}) ? wavelength_element(g->coefficients[code - 168], b) : nullptr;
  }
  if (code <= item_grin_scalar_3) {
    if (kind != 11 && kind != 13) return nullptr;
    double* scalars[] = {&g->axial_scale, &g->axial_offset, &g->reference_wavelength};
    return scalars[code - item_grin_scalar_1];
  }
  if (code <= item_grin_row_4) {
    if (kind != 11 || !g->polynomial || b < 1 || b > 4) return nullptr;
    // Kind 11 stores four rows of four terms one after another, with b counted from 1. The second
    // row with b = 3 gives 1 * 4 + 3 - 1 = 6.
    return &g->polynomial[(code - item_grin_row_1) * 4 + b - 1];
  }
  if (code == item_grin_polynomial) {
    if (!g->polynomial || b < 0 || b > 11) return nullptr;
    // In kind 11 the sixteen row terms occupy entries 0 to 15, so this list starts at 16. Kind 13
    // has no such rows and starts at 0.
    if (kind == 11) return &g->polynomial[16 + b];
    return kind == 13 ? &g->polynomial[b] : nullptr;
  }
  if (kind != 13) return nullptr;
  const bool numerator = code <= item_grin_numerator_3;
  const int limit = numerator ? g->numerator_terms : g->denominator_terms;
  // Kind 13 reuses the coefficient slots for its rational terms: codes 184 to 186 give slots 0 to
  // 2 for numerators, and codes from 187 give slots 3 onward for denominators. Here b is a 0-based
  // term number, not a wavelength.
  double* array = g->coefficients[numerator ? code - 184 : 3 + code - 187];
  return array && b >= 0 && b < limit ? &array[b] : nullptr;
}

// Tilt defaults are kept in arc minutes; the lens states tilts in tilt_tolerance_units.
double tilt_in_units(double minutes) {
  // A default of 90 minutes becomes 1.5 degrees, about 0.02618 radians or 5400 seconds. Unit 2,
  // and any value not listed, leaves the minutes unchanged.
  switch (tilt_tolerance_units) {
    case 0: return minutes / 60;
    case 1: return minutes / 60 * std::numbers::pi / 180;
    case 3: return minutes * 60;
    default: return minutes;
  }
}

// Prefers a tolerance stored on the surface and otherwise works out the default for its kind. A
// stored value is returned by address and can be changed there; a default goes through the holder,
// so writing to it does not create a tolerance.
ccl_app_element tolerance_item(const surface_record& r, int a, int code) {
  const int kind = code - item_THT;
  surface_tolerances* t = r.tolerance_record;
  // These kinds have no default. Their stored value is returned whatever its status says, and
  // without a tolerance record the answer is null.
  const bool always_stored = kind_in(kind, {tol_RDT, tol_CCT, tol_DZT, tol_TCT, tol_CAA, tol_CAB});
  if (t && (always_stored || t->status[kind] != 0)) return &t->value[kind];
  // The last surface gets no defaults, though a value stored on it has already been returned
  // above.
  if (always_stored || a >= image_surface) return nullptr;
  const bool needs_optics = kind_in(kind, {tol_SPT, tol_IRT, tol_DCT, tol_DXT, tol_TLT, tol_TBT});
  if (needs_optics && surface_is_dummy(r, a)) return nullptr;
  // NaN marks that no default applies, which keeps 0 usable as a genuine default.
  double value = std::nan("");
  // The class is chosen by size in millimetres, so AP is converted first: 0.5 in a lens whose unit
  // is 25.4 mm is looked up as 12.7. The absolute value makes the sign of AP irrelevant.
  const int cls = diameter_class(std::fabs(r.AP) * lens_unit_mm);
  switch (kind) {
    case tol_THT:
    case tol_DCT:
    // The class tables give lengths in millimetres, so these are brought back to lens units: 0.1
    // mm in a lens with a 25.4 mm unit becomes about 0.0039.
    case tol_DXT: value = tolerance_class_value(kind, cls) / lens_unit_mm; break;
    case tol_SPT:
    case tol_IRT: value = tolerance_class_value(kind, cls); break;
    case tol_TLT:
    case tol_TBT: value = tilt_in_units(tolerance_class_value(kind, cls)); break;
    case tol_RNT:
    case tol_VNT:
      // Needs an index above 1 at the first wavelength. For air, or with no index array yet, value
      // stays NaN and the item gives null.
      if (r.index_after && r.index_after[0] > 1) value = tolerance_class_value(kind, cls);
      break;
    default: value = element_item_default(kind, a);
  }
  return std::isnan(value) ? nullptr : double_result(value);
}

// Apertures are counted from 1 in the command language and from 0 in the array. The first two x
// and y coordinates can each be reached by two codes that share one field, so a change through
// either shows in both.
ccl_app_element special_aperture_item(const surface_record& r, int code, int b) {
  if (!r.special_apertures || b < 1 || b > r.special_aperture_count) return nullptr;
  special_aperture& e = r.special_apertures[b - 1];
  switch (code) {
    case item_sa_x1:
    case item_sa_x1_b: return &e.sa_x[0];
    case item_sa_x2:
    case item_sa_x2_b: return &e.sa_x[1];
    case item_sa_x3: return &e.sa_x[2];
    case item_sa_x4: return &e.sa_x[3];
    case item_sa_y1:
    case item_sa_y1_b: return &e.sa_y[0];
    case item_sa_y2:
    case item_sa_y2_b: return &e.sa_y[1];
    case item_sa_y3: return &e.sa_y[2];
    case item_sa_y4: return &e.sa_y[3];
    case item_sa_rotation: return &e.sa_rotation;
    case item_sa_kind: return &e.sa_kind;
    case item_sa_option: return &e.sa_option;
    default: return &e.sa_group;
  }
}

// Translates the order b of an asphere term into its place in the coefficient array, which differs
// by kind. Kinds that are not listed have no terms addressed by order and give null.
ccl_app_element asphere_order_item(const asphere_record& asph, int b) {
  const int n = asph.nominal_count;
  // Entries below first do not belong to the term series, so an order that lands there gives null,
  // as does one beyond the stored count.
  auto at = [&](int index, int first) -> double* {
    return index >= first && index < n ? &asph.nominal[index] : nullptr;
  };
  switch (asph.asphere_kind) {
    // Order 3 is entry 0 and order 4 is entry 1.
    case 3: return at(b - 3, 0);
    case 8: return at(b - 2, 1);
    // Even orders exist here, with the entries between them left to others: order 4 gives entry 1
    // and order 6 gives entry 3.
    case 4: return b % 2 == 0 ? at(b - 3, 1) : nullptr;
    // Successive even orders lie four entries apart: order 4 gives 2 * 4 - 6 = 2 and order 6 gives
    // 6.
    case 6: return b % 2 == 0 ? at(2 * b - 6, 2) : nullptr;
    // The same spacing as kind 6 from a later start: order 4 gives 2 * 4 - 3 = 5 and order 6 gives
    // 9.
    case 9: return b % 2 == 0 ? at(2 * b - 3, 5) : nullptr;
    default: return nullptr;
  }
}

// Fields returned by address can be written by the caller, whereas those wrapped in int_result or
// double_result are read as copies. Items in an optional record give null while the surface lacks
// that record, apart from a few kind codes that report a number for absence.
ccl_app_element surface_item(surface_record& r, int a, int code, int b) {
  decentre_tilt_record* c = r.coordinate_record;
  // A record whose DT has a magnitude of 2 or more hides DT itself and the six decentre and tilt
  // values, while BCR, TOX, TOY and TOZ stay reachable.
  const bool plain_decentre = c && std::abs(c->DT) < 2;
  asphere_record* asph = r.asphere_record;
  diffractive_record* d = r.diffractive_record;
  hologram_record* h = r.hologram_record;
  switch (code) {
    case item_DT: return plain_decentre ? &c->DT : nullptr;
    case item_CV: return &r.CV;
    // A flat surface reports radius 0, since the reciprocal of a zero curvature does not exist. CV
    // 0.02 gives 50.
    case item_radius: return double_result(r.CV == 0 ? 0 : 1 / r.CV);
    case item_TH: return &r.TH;
    case item_AP: return &r.AP;
    case item_TCE: return &r.TCE;
    case item_CC: return &r.CC;
    case item_CVX: return &r.CVX;
    case item_x_radius: return double_result(r.CVX == 0 ? 0 : 1 / r.CVX);
    case item_DCX: return plain_decentre ? &c->DCX : nullptr;
    case item_DCY: return plain_decentre ? &c->DCY : nullptr;
    case item_DCZ: return plain_decentre ? &c->DCZ : nullptr;
    case item_TLA: return plain_decentre ? &c->TLA : nullptr;
    case item_TLB: return plain_decentre ? &c->TLB : nullptr;
    case item_TLC: return plain_decentre ? &c->TLC : nullptr;
    case item_return_surface: return r.return_record ? int_result(r.return_record->ref_surface) : nullptr;
    case item_BEN: return &r.BEN;
    case item_BCR: return c ? &c->BCR : nullptr;
    case item_TOX: return c ? &c->TOX : nullptr;
    case item_TOY: return c ? &c->TOY : nullptr;
    case item_TOZ: return c ? &c->TOZ : nullptr;
    case item_DRW: return &r.DRW;
    case item_LDP: return int_result(r.LDP);
    case item_index: return wavelength_element(r.index_after, b);
    case item_transmission:
      if (!wavelength_number(b)) return nullptr;
      // Values set on the surface win over those from the catalogue; with neither present, the
      // transmission is taken as 1.
      if (r.TN5) return &r.TN5[b - 1];
      if (r.catalog_transmission) return &r.catalog_transmission[b - 1];
      return double_result(1);
    case item_AD:
    case item_AD + 1:
    case item_AD + 2:
    case item_AG: {
      // item_AD gives entry 2, the next code entry 3 and so on; the count test below then rejects
      // terms the surface does not store. This applies to asphere kind 0, as other kinds use the
      // same array differently.
      const int k = code - item_AD + 2;
      return asph && asph->asphere_kind == 0 && asph->nominal && asph->nominal_count > k ? &asph->nominal[k] : nullptr;
    }
    case item_FCV: return &r.FCV;
    case item_FCC: return &r.FCC;
    case item_DOR:
    case item_DOR_2: return &r.DOR;
    case item_GSP: return &r.GSP;
    case item_FRN: return &r.FRN;
    case item_ASI: return &r.ASI;
    case item_TIR: return &r.TIR;
    case item_ROD: return &r.ROD;
    case item_DWV: return d ? &d->DWV : nullptr;
    case item_HV1: return h ? &h->HV1 : nullptr;
    case item_HV2: return h ? &h->HV2 : nullptr;
    case item_HOR: return h ? &h->HOR : nullptr;
    case item_HWV:
    case item_HX1:
    case item_HY1:
    case item_HZ1:
    case item_HX2:
    case item_HY2:
    // Steps from HWV by the distance between codes, so these seven fields must stay adjacent
    // doubles in the record, in the same order as their item codes.
    case item_HZ2: return h ? &h->HWV + (code - item_HWV) : nullptr;
    case item_asphere_coefficient:
      if (!asph || !asph->nominal || b < 0 || b >= asph->nominal_count) return nullptr;
      return kind_in(asph->asphere_kind, {1, 2, 7}) || asph->asphere_kind >= 10 ? &asph->nominal[b] : nullptr;
    case item_doe_coefficient:
    case item_doe_coefficient_zernike: {
      if (!d || !d->nominal || b < 0 || b >= d->nominal_count) return nullptr;
      const bool zernike_form = d->doe_kind > 3;
      // Both coefficient items lead to the same array, and the kind decides which of them answers.
      // For kind 2 the plain item gives the entry and the zernike item gives null; for kind 4 it
      // is the other way round.
      return zernike_form == (code == item_doe_coefficient_zernike) ? &d->nominal[b] : nullptr;
    }
    case item_doe_option: return d && d->doe_kind > 3 ? &d->doe_option : nullptr;
    case item_use_design_wavelength: return d && d->doe_kind > 3 ? &d->use_design_wavelength : nullptr;
    case item_asphere_kind:
      if (asph) return int_result(asph->asphere_kind);
      // A surface described by a table reports the table's kind in place of an asphere kind, and
      // 255 says that it has neither.
      return int_result(r.table_data ? r.table_data->table_kind : 255);
    case item_doe_kind:
      // The order sets the priority: a diffractive record first, then a hologram as 254, then a
      // nonzero GSP as 253, and 255 when none of them is present.
      if (d) return int_result(d->doe_kind);
      if (h) return int_result(254);
      return int_result(r.GSP != 0 ? 253 : 255);
    case item_doe_pickup_source: return d ? int_result(d->doe_pickup_source) : nullptr;
    case item_grin_kind: return r.grin_record ? &r.grin_record->kind : nullptr;
    case item_special_aperture_count: return int_result(r.special_aperture_count);
    case item_asphere_order: return asph && asph->nominal ? asphere_order_item(*asph, b) : nullptr;
    case item_asphere_cone_array:
      if (!asph || !asph->nominal || (asph->asphere_kind != 8 && asph->asphere_kind != 9)) return nullptr;
      // Addresses the array by its plain 0-based index, so entries that asphere_order_item refuses
      // for kinds 8 and 9 can be reached here.
      return b >= 0 && b < asph->nominal_count ? &asph->nominal[b] : nullptr;
    case item_table_point_count: return r.table_data ? &r.table_data->point_count : nullptr;
    case item_table_abscissa:
    case item_table_slope: {
      table_data_record* t = r.table_data;
      // The point arrays are offered for table kind 14; other table kinds give null even though
      // their point count can be read.
      if (!t || t->table_kind != 14 || b < 0 || b >= t->point_count) return nullptr;
      double* values = code == item_table_abscissa ? t->abscissae : t->slopes;
      return values ? &values[b] : nullptr;
    }
    case item_surface_type: return int_result(r.surface_type);
    case item_curvature_kind: return &r.curvature_kind;
    case item_toric_axis: return &r.toric_axis;
    case item_curvature_source: return int_result(r.curvature_source);
    case item_curvature_value: return &r.curvature_value;
    case item_curvature_factor: return &r.curvature_factor;
    case item_thickness_kind: return &r.thickness_kind;
    case item_thickness_source: return int_result(r.thickness_source);
    case item_thickness_source2: return int_result(r.thickness_source2);
    case item_thickness_value: return &r.thickness_value;
    case item_thickness_factor: return &r.thickness_factor;
    case item_aperture_kind: return &r.aperture_kind;
    case item_ap_check: return &r.ap_check;
    case item_aperture_source: return int_result(r.aperture_source);
    case item_medium_kind: return &r.medium_kind;
    case item_glass_source: return int_result(r.glass_source);
    case item_PFL: return r.perfect_lens_record ? &r.perfect_lens_record->PFL : nullptr;
    case item_PFM: return r.perfect_lens_record ? &r.perfect_lens_record->PFM : nullptr;
    case item_group_kind: return &r.group_kind;
    case item_group_role: return &r.group_role;
    case item_global_ref_surface: return r.global_ref_record ? int_result(r.global_ref_record->ref_surface) : nullptr;
    default: break;
  }
  if (code >= item_grin_step && code <= item_grin_denominator_3) return grin_item(r, code, b);
  if (code >= item_THT && code <= item_CAB) return tolerance_item(r, a, code);
  if (code >= item_sa_x1 && code <= item_sa_group) return special_aperture_item(r, code, b);
  return nullptr;
}

bool is_surface_item(int code) {
  return (code >= item_DT && code <= item_FCC) || (code >= item_grin_step && code <= item_global_ref_surface);
}

ccl_app_element drawing_item(int code, int a) {
  drawing_conditions_record* dc = drawing_conditions;
  // These flags read as 0 before the drawing record exists, while the other drawing items give
  // null. They are copies and cannot be set through the address.
  if (code >= 305) return int_result(dc ? dc->more_flags[code - 305] : 0);
  if (!dc) return nullptr;
  if (code <= 282) return &dc->leading[code - 279];
  if (code <= 289) return &dc->values[code - 283];
  if (code >= item_drawing_ray_set_first && code <= item_drawing_ray_set_last) {
    // The last of the values, item 289, holds the number of ray sets and so bounds the subscript.
    // Raising it without enlarging ray_sets would let this reach past the allocation.
    if (!dc->ray_sets || a < 0 || a >= dc->values[6]) return nullptr;
    drawing_ray_set& set = dc->ray_sets[a];
    switch (code) {
      case 292: return &set.rays;
      case 293: return &set.field_y;
      case 294: return &set.pupil_first;
      case 295: return &set.pupil_last;
      case 296: return &set.field_x;
      case 297: return &set.pupil_offset;
      case 298: return &set.reserved;
      default: return &set.wavelength;
    }
  }
  // These codes do not follow the order of the fields, so the position in this list is the index:
  // 300 gives after[0], 290 gives after[2] and 304 gives after[4].
  static constexpr int after_order[] = {300, 301, 290, 291, 304};
  for (int f = 0; f < 5; ++f) {
    if (after_order[f] == code) return &dc->after[f];
  }
  // Codes 302 and 303 remain and give flags 0 and 1.
  return &dc->flags[code - 302];
}

ccl_app_element optimization_item(int code) {
  opt_conditions_record* o = opt_conditions;
  if (!o) return nullptr;
  switch (code) {
    case 308: return &o->damping;
    case 309: return &o->initial_damping;
    case 310: return &o->damping_scale;
    case 311: return &o->derivative_increment;
    case 312: return &o->penalty_weight;
    case 313: return &o->stop_change;
    case 320: return &o->constraint_tolerance;
    case 318: return &o->auto_steps;
    case 319: return &o->derivative_scaling;
    case 321:
    case 322: return &o->spare_switches[code - 321];
    case 323: return &o->plain_sum;
    // Codes 314 to 317 remain and give the four thickness bounds, 0 to 3.
    default: return &o->thickness_bounds[code - 314];
  }
}

ccl_app_element spot_item(int code) {
  spot_settings_record* s = spot_settings;
  // The two OPD results are plain globals, yet they too stay unreachable until the settings record
  // has been allocated.
  if (!s) return nullptr;
  switch (code) {
    case 341: return &s->grid_divisions;
    case 342: return &s->apod_size_x;
    case 343: return &s->apod_size_y;
    case 344: return &s->mtf_pv_limit;
    case 345: return &s->mtf_frequency;
    case 347: return &s->polychromatic;
    case 348:
    case 349: return &s->apod_kind;
    case 350: return &s->sdsa;
    case item_spot_opd_pv: return &spot_opd_pv;
    default: return &spot_opd_rms;
  }
}

ccl_app_element variable_item(int code, int a) {
  // Variables count from 0 here. With none defined the last index is -1, so every subscript is
  // refused.
  if (!variables || a < 0 || a > last_variable_index) return nullptr;
  variable_record& v = variables[a];
  switch (code) {
    // What a variable refers to is handed out as a copy, while its value, bounds, weight and step
    // below can be written in place.
    case item_variable_surface: return int_result(v.surface);
    case item_variable_configuration: return int_result(v.configuration);
    case item_variable_type: return int_result(v.type);
    default: break;
  }
  switch (code) {
    case 362: return &v.value;
    case 363: return &v.lower_bound;
    case 364: return &v.upper_bound;
    case 365: return &v.damping_weight;
    case 366: return &v.step;
    default: return nullptr;
  }
}

// Three significant digits, computed in text so that it is exact and locale-free.
double round_to_three_digits(double value) {
  char buffer[64];
  // Precision 2 in scientific form means one digit before the point and two after. 0.5 / 304.8 =
  // 0.0016404 is written as 1.64e-03 and read back as 0.00164. If the conversion fails, the value
  // is returned unrounded.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 2);
  double rounded = value;
  if (ec == std::errc()) std::from_chars(buffer, end, rounded);
  return rounded;
}

// The step amounts to about 0.5 mm expressed in lens units. Common units take a round figure from
// the list: for 25.4 the division would give 0.0197, but the list says 0.02.
double default_step() {
  struct unit_step {
    double unit, step;
  };
  static constexpr unit_step steps[] = {{1, 0.5}, {10, 0.05}, {25.4, 0.02}, {0.001, 500}, {1000, 0.0005}};
  for (const unit_step& s : steps) {
    // With so small a tolerance this amounts to an exact match, so a unit that is merely close to
    // a listed one gets the calculated step.
    if (std::fabs(lens_unit_mm - s.unit) <= 1e-40) return s.step;
  }
  return round_to_three_digits(0.5 / lens_unit_mm);
}

int largest(int current, int value) { return value > current ? value : current; }

// Row dimensions are 16 bits wide. Without the limit a count of 40000 would wrap to -25536; with
// it the row states 32767.
std::int16_t clamp16(int value) { return static_cast<std::int16_t>(value > 32767 ? 32767 : value); }

// Declared ahead because the initializer below calls it before its definition, which stands in the
// second unnamed namespace.
void lay_out_item_table();

// The table is laid out before anything can store into its rows (the preference file
// writes the compiler options into row 14 before the lens globals are registered). Static
// storage starts as zeros: clearing it again here would have the system hand the program
// every page of the general arrays (190 KB) at each start.
const bool item_table_ready = (lay_out_item_table(), true);

}  // namespace

// Returns the table and the fixed storage to their starting state, which also discards values the
// command language has stored there. Addresses entered by register_lens_globals or by an owning
// subsystem are wiped as well and have to be entered again afterwards.
void init_item_table() {
  std::memset(ccl_app_variables, 0, sizeof ccl_app_variables);
  std::memset(&fixed, 0, sizeof fixed);
  lay_out_item_table();
}

namespace {

// Fills in rows without clearing any, so it counts on the table being zero beforehand, either as
// fresh static storage or after the memset in init_item_table.
void lay_out_item_table() {
  // The command language reaches the lens through these functions: element lookup, calculated
  // values, preference addresses, and reading and setting the text output switch.
  ccl_app_data = {&lens_item_element_at, &lens_computed_element, &pref_value_address,
                  [] { return pref_bool(pref_output_text) != 0; },
                  [](bool on) { set_pref_bool(pref_output_text, on ? 1 : 0); }};
  // The values that must not start at zero are set here, since everything else in the fixed
  // storage relies on being cleared.
  fixed.next_variable_number = 1;
  fixed.pi = std::numbers::pi;
  fixed.degree = std::numbers::pi / 180;
  set_row(item_print_file, fixed.print_file, 260);
  set_row(item_plot_file, fixed.plot_file, 260);
  set_row(item_print_destination, &fixed.destinations[0]);
  set_row(item_plot_destination, &fixed.destinations[1]);
  for (int k = 0; k < 6; ++k) set_row(item_gfx_state_4 + k, &fixed.gfx_state[k]);
  for (int k = 0; k < 4; ++k) set_row(item_database_text_1 + k, fixed.texts_81[k], 81);
  set_row(item_ccl_compile_options, fixed.compile_options, 256);
  set_row(item_ccl_hook_procedure, fixed.hook_procedure, 48);
  set_row(item_database_byte, &fixed.database_byte);
  set_row(item_slider_path, fixed.slider_path, 260);
  set_row(item_slider_int, &fixed.slider_int);
  for (int k = 0; k < 20; ++k) set_row(item_general_double_first + k, &fixed.general_doubles[k]);
  for (int k = 0; k < 12; ++k) set_row(item_general_int_first + k, &fixed.general_ints[k]);
  for (int k = 0; k < 3; ++k) set_row(item_general_text_first + k, fixed.general_texts[k], 256);
  for (int k = 0; k < 6; ++k) {
    // The row states base and length, but elements are found in lens_item_element_at, which checks
    // the subscript against the same length.
    set_row(item_general_array_first + k, fixed.general_arrays[k], general_array_length);
  }
  for (int k = 0; k < 6; ++k) set_row(item_script_value_first + k, &fixed.script_values[k]);
  for (int k = 0; k < 3; ++k) set_row(item_script_text_first + k, fixed.script_texts[k], 256);
  set_row(item_input_answer_length, &fixed.answer_length);
  set_row(item_ccl_hook_status, &fixed.hook_status);
  set_row(item_input_prompt, fixed.prompt, 81);
  set_row(item_main_window_text, fixed.main_window_text, 260);
  set_row(item_ccl_dialog_once, &fixed.dialog_once);
  set_row(item_dialog_once_next, &fixed.dialog_once_next);
  for (int k = 0; k < 3; ++k) set_row(item_status_switch_first + k, &fixed.status_switches[k]);
  set_row(item_ccl_on, &ccl_on);
  set_row(item_ccl_off, &ccl_off);
  set_row(item_current_surface, &current_surface);
  set_row(item_next_variable_number, &fixed.next_variable_number);
  set_row(item_next_operand_number, &fixed.next_operand_number);
  set_row(item_operand_count, &fixed.operand_count);
  set_row(item_lens_view_1, &fixed.lens_views[0]);
  set_row(item_lens_view_2, &fixed.lens_views[1]);
  set_row(item_pi, &fixed.pi);
  set_row(item_degree, &fixed.degree);
  set_row(item_lens_file_byte_1, &fixed.lens_file_bytes[0]);
  set_row(item_lens_file_byte_2, &fixed.lens_file_bytes[1]);
  for (int k = 0; k < 5; ++k) set_row(item_FBX + k, &fixed.reference_ray[k]);
  set_row(item_aiming_value_1, &fixed.aiming[0]);
  set_row(item_aiming_value_2, &fixed.aiming[1]);
  set_row(item_designer_copy, lens_designer_copy, lens_designer_capacity);
  set_row(item_title_copy, lens_title_copy, lens_title_capacity);
  set_row(item_glass_name_text, fixed.glass_name, 11);
  set_row(item_surface_note_text, fixed.surface_note, 81);
  set_row(item_system_note_text, fixed.system_note, 81);
  set_row(item_operand_results, operand_results, 51);
  set_row(item_variable_name, fixed.variable_name, 9);

  // Lens rows: the surface is the first subscript unless said otherwise.
  set_row(item_surface_flags, nullptr, surface_flags_size);
  // From here most rows have a null address: they tell the language the shape of an item, and
  // lens_item_element_at finds the element from the subscripts.
  set_surface_rows(item_DT, item_TOZ);
  set_row(item_wavelength, nullptr, 0, 0, dim1_wavelengths);
  set_row(item_weight, nullptr, 0, 0, dim1_wavelengths);
  set_surface_rows(item_DRW, item_LDP);
  set_surface_rows(item_index, item_transmission, dim2_wavelengths);
  set_surface_rows(item_AD, item_grin_step);
  set_surface_rows(item_grin_array_1, item_grin_array_8, dim2_wavelengths);
  set_surface_rows(item_grin_scalar_1, item_grin_scalar_3);
  // A second dimension of 5 lets b run from 1 to 4, leaving subscript 0 unused.
  set_surface_rows(item_grin_row_1, item_grin_row_4, dim2_fixed, 5);
  set_row(item_grin_polynomial, nullptr, 0, 12, dim1_surfaces);
  for (int code = item_grin_numerator_1; code <= item_grin_denominator_3; ++code) {
    // The 10 is a starting size; update_item_dimensions replaces it with the largest coefficient
    // count in the lens when that is greater.
    set_row(code, nullptr, 0, 10, dim1_surfaces_grin);
  }
  set_surface_rows(item_DOR, item_HZ2);
  set_surface_rows(item_asphere_coefficient, item_asphere_coefficient, dim2_asphere);
  set_surface_rows(item_doe_coefficient, item_doe_coefficient, dim2_diffractive);
  set_surface_rows(item_doe_option, item_CAB);
  set_surface_rows(item_sa_x1, item_sa_group, dim2_special_apertures);
  set_surface_rows(item_special_aperture_count, item_special_aperture_count);
  set_surface_rows(item_asphere_order, item_asphere_cone_array, dim2_asphere);
  set_surface_rows(item_table_point_count, item_table_point_count);
  set_surface_rows(item_table_abscissa, item_table_slope, dim2_table_points);
  set_surface_rows(item_doe_coefficient_zernike, item_doe_coefficient_zernike, dim2_diffractive);
  set_surface_rows(item_surface_type, item_global_ref_surface);
  for (int code = item_drawing_ray_set_first; code <= item_drawing_ray_set_last; ++code) {
    set_row(code, nullptr, 0, 0, dim1_drawing_ray_sets);
  }
  for (int k = 0; k < work_matrix_count; ++k) {
    set_row(item_work_matrix_0 + k, nullptr, work_matrix_sizes[k], work_matrix_sizes[k]);
  }
  for (int code = item_variable_surface; code <= item_variable_value_366; ++code) {
    // The general update passes over this kind, so the number of variables is entered separately
    // by update_variable_item_dimensions.
    set_row(code, nullptr, 0, 0, dim1_unchanged);
  }
  // Gives the rows just laid out valid sizes at once, even when no surface array exists yet.
  update_item_dimensions();
}

}  // namespace

// Tries the special ranges first and falls back to the table row. Null means that the item has no
// value for these subscripts at present, so a caller must test the address before using it.
ccl_app_element lens_item_element_at(int code, int a, int b) {
  if (code < 0 || code >= ccl_app_variable_count) return nullptr;
  if (code >= item_general_array_first && code <= item_general_array_last) {
    return a >= 0 && a < general_array_length ? &fixed.general_arrays[code - item_general_array_first][a] : nullptr;
  }
  // This item and the next are offset by one from the stored number, so they are handed out as
  // copies: current_wavelength 0 reads as 1.
  if (code == item_image_surface_minus_1) return int_result(image_surface - 1);
  if (code == item_current_wavelength_plus_1) return int_result(current_wavelength + 1);
  if (code == item_surface_flags) {
    return surface_flags && a >= 0 && a <= surface_flags_size ? &surface_flags[a] : nullptr;
  }
  // The first subscript is a wavelength number here, so these two are answered before the surface
  // ranges can take it for a surface.
  if (code == item_wavelength || code == item_weight) {
    if (!wavelength_table || !wavelength_number(a)) return nullptr;
    return code == item_wavelength ? &wavelength_table[a - 1].wavelength : &wavelength_table[a - 1].weight;
  }
  if (is_surface_item(code)) {
    surface_record* r = surface_at(a);
    return r ? surface_item(*r, a, code, b) : nullptr;
  }
  if (code >= item_drawing_first && code <= item_drawing_last) return drawing_item(code, a);
  if (code >= item_opt_damping && code <= item_opt_plain_sum) return optimization_item(code);
  // The extended aperture angle lies among the spot codes but belongs to a table row. Without the
  // exception, spot_item would answer it with its default, the RMS.
  if ((code >= item_spot_first && code <= item_spot_opd_rms) && code != item_extended_aperture_angle) {
    return spot_item(code);
  }
  if (code >= item_work_matrix_0 && code <= item_work_matrix_2) {
    const int k = code - item_work_matrix_0;
    if (!work_matrices[k] || a < 0 || b < 0 || a >= work_matrix_sizes[k] || b >= work_matrix_sizes[k]) {
      return nullptr;
    }
    return &work_matrices[k][a][b];
  }
  if (code >= item_variable_surface && code <= item_variable_value_366) return variable_item(code, a);
  // The remaining rows return their base address with the subscripts not applied, so an array row
  // gives its first element whatever a is. A row that no one has given an address yields null.
  return {ccl_app_variables[code].address, ccl_app_variables[code].element_size};
}

void* lens_item_address(int code, int a, int b) { return lens_item_element_at(code, a, b).address; }

// Calculates values for the current surface, mostly defaults to offer during entry. When that
// surface or its index array is missing, stand-by figures are returned instead of null; an unknown
// n gives null.
ccl_app_element lens_computed_element(int n) {
  surface_record* r = surface_array && current_surface >= 0 && current_surface < surface_capacity
                          ? &surface_array[current_surface]
                          : nullptr;
  const double* index = r ? r->index_after : nullptr;
  switch (n) {
    case computed_glass_name:
      std::snprintf(item_text_holder, sizeof item_text_holder, "GLASS%d", current_surface);
      return item_text_holder;
    case computed_first_index: return double_result(index ? index[0] : 1.62004);
    case computed_second_index:
      if (num_wavelengths < 2) return double_result(1);
      return double_result(index ? index[1] : 1.63208);
    case computed_abbe_number: {
      if (num_wavelengths <= 2) return double_result(0);
      if (!index) return double_result(36.37);
      // Uses the first three wavelengths, which is why fewer than three give 0. Indices 1.5168,
      // 1.52238 and 1.51432 give 0.5168 / 0.00806, about 64.1.
      const double dispersion = index[1] - index[2];
      // Equal second and third indices would divide by zero, so 0 is reported for them.
      return double_result(std::fabs(dispersion) <= 1e-40 ? 0 : (index[0] - 1) / dispersion);
    }
    case computed_aperture: {
      // The aperture is shown while either flag is set and the surface has a nonzero aperture
      // kind; otherwise the result is 0.
      const bool shown = ccl_flag_test(flag_lens_entry_open) || ccl_flag_test(flag_lens_echo_off);
      return double_result(r && shown && r->aperture_kind != 0 ? r->AP : 0);
    }
    case computed_default_step: return double_result(default_step());
    case computed_pen_sequence: {
      int length = 0;
      for (int k = 0; k < 256; ++k) {
        const int pen = pref_int(pref_graphics_pen_sequence, k);
        if (pen == 0) break;
        // Pen 1 becomes 'a' and pen 26 becomes 'z'. The first 0 ends the sequence, so pens 2, 1, 0
        // give "ba".
        item_text_holder[length++] = static_cast<char>('a' - 1 + pen);
      }
      item_text_holder[length] = '\0';
      return item_text_holder;
    }
    case computed_direction_cosine: {
      const double p = argument_double(5);
      const double q = argument_double(6);
      const double radicand = 1 - p * p - q * q;
      // Two cosines whose squares add up to more than 1 have no third one, and 1 is returned for
      // them. For 0.6 and 0 the result is 0.8.
      if (radicand < 0) return double_result(1);
      return double_result(radicand == 0 ? 0 : std::sqrt(radicand));
    }
    case computed_all_wavelengths: return int_result(num_wavelengths > 1 ? 1 : 0);
    default: break;
  }
  if (n >= computed_status_field_first && n <= computed_status_field_last) {
    return int_result(pref_int(pref_status_bar_field, n - computed_status_field_first));
  }
  return nullptr;
}

// Sizes each row for the largest surface record in the lens, so that one declared shape covers all
// surfaces. Call it after a change in the number of surfaces, wavelengths or drawing ray sets, or
// in the length of a surface's arrays.
void update_item_dimensions() {
  // These are the smallest sizes; they hold for an empty lens and a scan can raise but not lower
  // them.
  int asphere = 66, diffractive = 66, extra = 11, apertures = 1, table = 5, aux = 10, aux2 = 2, grin = 10;
  for (int s = 0; surface_array && s <= image_surface && s < surface_capacity; ++s) {
    const surface_record& r = surface_array[s];
    if (r.asphere_record) asphere = largest(asphere, r.asphere_record->nominal_count);
    if (r.diffractive_record) diffractive = largest(diffractive, r.diffractive_record->nominal_count);
    if (r.extra_record) extra = largest(extra, r.extra_record->count + 1);
    // Counts whose subscripts start at 1 need one more place: three apertures use 1 to 3 and so
    // take dimension 4.
    if (r.special_apertures) apertures = largest(apertures, r.special_aperture_count + 1);
    if (r.table_data) table = largest(table, r.table_data->point_count);
    if (r.aux_record) aux = largest(aux, r.aux_record->count);
    if (r.aux_record2) aux2 = largest(aux2, r.aux_record2->count + 1);
    if (r.grin_record) grin = largest(grin, r.grin_record->coefficient_count);
  }
  // Surfaces are numbered from 0, so image_surface 6 makes 7. Wavelengths below also get one more
  // than their number, there because subscript 0 is unused.
  const int surfaces = image_surface + 1;
  const int wavelengths = num_wavelengths + 1;
  int ray_sets = 0;
  if (drawing_conditions && drawing_conditions->ray_sets) ray_sets = drawing_conditions->values[6];
  for (ccl_app_variable& row : ccl_app_variables) {
    switch (row.dim1_kind) {
      case dim1_surfaces: row.dim1 = clamp16(surfaces); break;
      case dim1_wavelengths: row.dim1 = clamp16(wavelengths); break;
      // This kind and the next set both dimensions. The second switch runs afterwards, so their
      // rows must keep dim2_fixed or it would replace the size entered here.
      case dim1_surfaces_grin:
        row.dim1 = clamp16(surfaces);
        row.dim2 = clamp16(grin);
        break;
      case dim1_surfaces_aux2:
        row.dim1 = clamp16(surfaces);
        row.dim2 = clamp16(aux2);
        break;
      case dim1_drawing_ray_sets: row.dim1 = clamp16(ray_sets); break;
      default: break;
    }
    switch (row.dim2_kind) {
      case dim2_table_points: row.dim2 = clamp16(table); break;
      case dim2_asphere: row.dim2 = clamp16(asphere); break;
      case dim2_diffractive: row.dim2 = clamp16(diffractive); break;
      case dim2_wavelengths: row.dim2 = clamp16(wavelengths); break;
      case dim2_extra: row.dim2 = clamp16(extra); break;
      case dim2_special_apertures: row.dim2 = clamp16(apertures); break;
      case dim2_aux: row.dim2 = clamp16(aux); break;
      default: break;
    }
  }
}

// Kept apart from the general update so that the variable rows can follow the optimizer without a
// scan of all surfaces.
int update_variable_item_dimensions() {
  // A last index of -1 gives 0, and the floor keeps a lower one from producing a negative size.
  const int count = last_variable_index + 1 > 0 ? last_variable_index + 1 : 0;
  for (int code = item_variable_surface; code <= item_variable_value_366; ++code) {
    ccl_app_variables[code].dim1 = clamp16(count);
  }
  // Returns the true count, which can exceed the limited value entered in the rows.
  return count;
}

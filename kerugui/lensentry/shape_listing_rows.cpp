// The shape and placement rows of the lens-data listings: conics and deformations, the
// other aspheric kinds with their coefficients, decentres and tilts.

#include <cmath>

#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/listing.h"

namespace {

constexpr int msg_conics = -1614, msg_conic_columns = -1615, msg_no_conics = -1616, msg_aspheres = -1617,
              msg_no_aspheres = -1618, msg_coordinates = -1623, msg_no_coordinates = -1624, msg_order_label = -559,
              msg_term_label = -715;

void print_alternative(double value) { print_real_field_nl(value, 0); }

// "%3d   ", then the conic constant and the deformation terms AD to AG, each a blank and
// eleven characters.
const column_layout conic_rows{"conics and deformations",
                               {{0, msg_conic_columns}},
                               " {0,2}\\d{1,3}   ",
                               {{"SRF", 6}, {"CONIC", 12}, {"AD", 12}, {"AE", 12}, {"AF", 12}, {"AG", 12}}};

double coefficient(const asphere_record& a, int i) { return a.nominal && i < a.nominal_count ? a.nominal[i] : 0.0; }

struct asphere_kind_row {
  int kind;
  const char* keyword;
  int description;
  int label;        // message of the coefficient labels
  int label_shift;  // added to the coefficient's index in its label
  int first;        // the first coefficient listed
};

const asphere_kind_row asphere_rows_by_kind[] = {
    {asphere_symmetric_general, "ASP ASR", -1799, msg_order_label, 0, 0},
    {asphere_iso_symmetric, "ASP ISR", -1801, msg_term_label, 3, 0},
    {asphere_symmetric_cone, "ASP CNR", -1805, msg_term_label, 3, 1},
    {asphere_zernike_symmetric, "ASP ZSR", -1807, msg_order_label, 0, 0},
    {asphere_all_orders, "ASP ARA", -1883, msg_order_label, 0, 0},
};

// The number the kind's command takes, from the terms the record holds.
int kind_number(int kind, int terms) {
  switch (kind) {
    case asphere_symmetric_general: return 2 * terms - 2;
    case asphere_iso_symmetric: return terms + 2;
    case asphere_symmetric_cone: return terms <= 1 ? 0 : terms + 1;
    default: return terms - 1;
  }
}

void print_coefficients(const asphere_kind_row& row, const asphere_record& a) {
  const bool non_zero_only = pref_bool(pref_non_zero_special_data);
  const int wide_below = row.label == msg_order_label ? 10 : 7;
  int on_line = 0;
  for (int i = row.first; i < a.nominal_count; ++i) {
    const double c = coefficient(a, i);
    if (non_zero_only && !(std::fabs(c) > 1e-300)) continue;
    if (on_line == 0) sink::print_blanks(5);
    const int label = i + row.label_shift;
    sink::print_blanks(label < wide_below ? 2 : 1);
    sink::msg_print(row.label, {label});
    print_alternative(c);
    if (++on_line == 4) {
      sink::print_newline();
      on_line = 0;
    }
  }
  if (on_line > 0) sink::print_newline();
}

}  // namespace

void conic_row() {
  if (listing_first_row) {
    listing_heading(msg_conics);
    print_column_headings(conic_rows);
    sink::print_newline();
  }
  const surface_record& r = *listing_record;
  const bool standard = r.asphere_record && r.asphere_record->asphere_kind == asphere_standard;
  if (r.CC != 0 || standard) {
    start_surface_row();
    print_alternative(r.CC);
    for (int i = 2; i < 6; ++i) print_alternative(standard ? coefficient(*r.asphere_record, i) : 0.0);
    sink::print_newline();
  }
  none_at_end(msg_no_conics);
}

void asphere_rows() {
  if (listing_first_row) listing_heading(msg_aspheres);
  const surface_record& r = *listing_record;
  const asphere_kind_row* row = nullptr;
  if (r.asphere_record) {
    for (const auto& k : asphere_rows_by_kind) {
      if (k.kind == r.asphere_record->asphere_kind) row = &k;
    }
  }
  if (row) {
    const asphere_record& a = *r.asphere_record;
    start_surface_row();
    sink::print_formatted("%s  ", row->keyword);
    sink::print_formatted("%3d", kind_number(row->kind, a.nominal_count));
    if (row->kind == asphere_symmetric_cone) {
      sink::print_formatted("      %s  ", "CNS");
      print_alternative(coefficient(a, 0));
    }
    sink::print_blanks(2);
    print_message_line(row->description);
    print_coefficients(*row, a);
  }
  none_at_end(msg_no_aspheres);
}

void coordinate_rows() {
  if (listing_first_row) listing_heading(msg_coordinates);
  const surface_record& r = *listing_record;
  if (r.coordinate_record || r.return_record) {
    start_surface_row();
    if (r.return_record) sink::print_formatted("  %s %3d", "RCO", r.return_record->ref_surface);
    if (const decentre_tilt_record* d = r.coordinate_record) {
      sink::print_formatted("  %s  %3d", "DT", d->DT);
      for (const auto& [keyword, value] :
           {std::pair{"DCX", d->DCX}, std::pair{"DCY", d->DCY}, std::pair{"DCZ", d->DCZ}}) {
        sink::print_formatted("   %s ", keyword);
        print_listing_value(value);
      }
    }
    if (r.global_ref_record) sink::print_formatted("  %s  %3d", "GC", r.global_ref_record->ref_surface);
    if (r.BEN) sink::print_formatted("  %s", "BEN");
    if (r.coordinate_record && r.coordinate_record->BCR) sink::print_formatted("  %s", "BCR");
    if (const decentre_tilt_record* d = r.coordinate_record) {
      sink::print_newline();
      sink::print_blanks(6);
      for (const auto& [keyword, value] :
           {std::pair{"TLA", d->TLA}, std::pair{"TLB", d->TLB}, std::pair{"TLC", d->TLC}}) {
        sink::print_formatted("   %s ", keyword);
        print_listing_value(value);
      }
      if (std::fabs(d->TOX) > 1e-40 || std::fabs(d->TOY) > 1e-40 || std::fabs(d->TOZ) > 1e-40) {
        sink::print_newline();
        sink::print_blanks(21);
        for (const auto& [keyword, value] :
             {std::pair{"TOX", d->TOX}, std::pair{"TOY", d->TOY}, std::pair{"TOZ", d->TOZ}}) {
          sink::print_formatted("   %s ", keyword);
          print_listing_value(value);
        }
      }
    }
    sink::print_newline();
  }
  none_at_end(msg_no_coordinates);
}

// The gradient-index rows of the lens-data listings: the kind with its scalar parameters,
// then the coefficients per wavelength or the grid of a grid gradient.

#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/listing.h"

namespace {

constexpr int msg_gradients = -1627, msg_no_gradients = -1628, msg_c4_columns = -1629, msg_c0_c3_columns = -1630,
              msg_c0_columns = -1631, msg_coefficients = -1848, msg_more_coefficients = -1849, msg_grid = -1797;
constexpr int kind_user_profile = 12, kind_grid = 11, kind_point_table = 13;

struct gradient_kind {
  const char* keyword;
  int description;
};

const gradient_kind gradient_kinds[] = {
    {"GDT ARG", -1809}, {"GDT WOD", -1810}, {"GDT AEG", -1813}, {"GDT SPH", -1816}, {"GDT MXF", -1817},
    {"GDT LBG", -1818}, {"GDT USR", -1819}, {"GDT SNS", -1814}, {"GDT TAP", -1815}, {"GDT SEL", -1811},
    {"GDT GRD", -1812}, {"GDT UGR", -1846}, {"GDT GRM", -1947},
};

void labelled(const char* format, const char* keyword, double value) {
  sink::print_formatted(format, keyword);
  print_listing_value(value);
}

double coefficient(const grin_record& g, int k, int w) { return g.coefficients[k] ? g.coefficients[k][w] : 0.0; }

// Seven blanks and "%3d" with the wavelength, then each coefficient after four blanks.
constexpr std::string_view wavelength_row_start = " {7}[ 0-9]{3} ";
const column_layout c4_rows{"gradient coefficients C4 to C7",
                            {{0, msg_c4_columns}},
                            wavelength_row_start,
                            {{"WVL", 10}, {"C4", 15}, {"C5", 15}, {"C6", 15}, {"C7", 15}}};
const column_layout c0_c3_rows{"gradient coefficients C0 to C3",
                               {{0, msg_c0_c3_columns}},
                               wavelength_row_start,
                               {{"WVL", 10}, {"C0", 15}, {"C1", 15}, {"C2", 15}, {"C3", 15}}};
const column_layout c0_rows{
    "gradient coefficient C0", {{0, msg_c0_columns}}, wavelength_row_start, {{"WVL", 10}, {"C0", 15}}};

// Wavelength rows of coefficients first..last.
void per_wavelength(const grin_record& g, const column_layout& heading, int first, int last) {
  print_column_headings(heading);
  sink::print_newline();
  for (int w = 0; w < num_wavelengths; ++w) {
    sink::print_blanks(7);
    sink::print_formatted("%3d", w + 1);
    for (int k = first; k <= last; ++k) {
      sink::print_blanks(4);
      sink::print_number(coefficient(g, k, w));
    }
    sink::print_newline();
  }
}

void value_row(int heading, const double* values, int count) {
  sink::msg_print(heading);
  for (int i = 0; i < count; ++i) print_listing_value(values ? values[i] : 0.0);
  sink::print_newline();
}

void kind_parameters(const grin_record& g) {
  switch (g.kind) {
    case 3:
      labelled("    %s ", "NRX", g.x_weight);
      labelled("    %s ", "NRY", g.y_weight);
      break;
    case 4:
    case 5:
    case 6: labelled("    %s ", "SGC", g.sine_a); break;
    case 7:
    case kind_user_profile:
      if (g.user_function && *g.user_function) sink::print_formatted("     %s %s", "UGC", g.user_function);
      break;
    case 8:
      sink::print_newline();
      sink::print_blanks(20);
      labelled("%s ", "SVA", g.sine_a);
      labelled("    %s ", "SVP", (g.sine_b > -1e-40 && g.sine_b < 1e-40) ? 0.0 : 1.0 / g.sine_b);
      labelled("    %s ", "SVF", g.sine_c * 57.29577951308232);
      break;
    case 9:
      labelled("    %s ", "TAS", g.taper_t1);
      labelled("    %s ", "TAO", g.taper_t2);
      break;
    case kind_grid:
    case kind_point_table:
      labelled("     %s ", "DTH", g.step);
      labelled("  %s ", "GWV", g.reference_wavelength);
      labelled("  %s ", "GMZ", g.axial_scale);
      labelled("  %s ", "GOZ", g.axial_offset);
      break;
    default: break;
  }
}

}  // namespace

void gradient_rows() {
  if (listing_first_row) listing_heading(msg_gradients);
  const surface_record& r = *listing_record;
  const grin_record* g = r.grin_record;
  if (g && g->kind >= 1 && g->kind <= 13) {
    const gradient_kind& k = gradient_kinds[g->kind - 1];
    listing_empty = 0;
    sink::print_formatted(g->kind == kind_user_profile ? "%3d" : "%3d   ", listing_surface);
    sink::print_formatted("  %s", k.keyword);
    sink::print_blanks(2);
    print_message_line(k.description);
    if (g->kind != kind_user_profile) sink::print_blanks(3);
    if (g->kind != kind_grid && g->kind != kind_point_table) labelled("     %s   ", "DTH", g->step);
    kind_parameters(*g);
    sink::print_newline();
    switch (g->kind) {
      case 1:
      case 3:
      case 8:
      case 9:
        per_wavelength(*g, c4_rows, 4, 7);
        per_wavelength(*g, c0_c3_rows, 0, 3);
        break;
      case 2:
      case 5:
      case 6: per_wavelength(*g, c0_rows, 0, 0); break;
      case 4:
      case 10: per_wavelength(*g, c0_c3_rows, 0, 3); break;
      case kind_grid:
        value_row(msg_coefficients, g->polynomial, 6);
        value_row(msg_more_coefficients, g->polynomial ? g->polynomial + 6 : nullptr, 6);
        print_message_line(msg_grid);
        for (int row = 0; row < 4; ++row) {
          sink::print_blanks(4);
          for (int i = 0; i < 4; ++i) print_listing_value(g->polynomial ? g->polynomial[12 + 4 * row + i] : 0.0);
          sink::print_newline();
        }
        break;
      case kind_point_table:
        value_row(msg_coefficients, g->polynomial, 6);
        value_row(msg_more_coefficients, g->polynomial ? g->polynomial + 6 : nullptr, 6);
        break;
      default: break;
    }
  }
  none_at_end(msg_no_gradients);
}

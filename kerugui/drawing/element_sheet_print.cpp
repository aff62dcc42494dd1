// The element-drawing sheets as printed into the spreadsheet area: the element's data and
// material indications, one surface's indications, and the lens-wide defaults, each editable
// value in a field of its code.
#include <cmath>
#include <cstdio>
#include <string>

#include "ccl/ccl.h"
#include "drawing/element_iso_texts.h"
#include "lens/lens.h"
#include "drawing/element_sheets.h"
#include "drawing/element_summary.h"
#include "textout/textout.h"

namespace {

constexpr int kind_value = 0, kind_text = 1, kind_text_3 = 3, kind_choice_value = 8, kind_button = 12, kind_choice = 14;
constexpr int descriptor_datum = 1165;

// One sheet line with its column, so that texts can be set at columns.
class sheet_line {
 public:
  void text(const std::string& t) {
    print_text(t.c_str());
    for (char c : t) column_ += c != '@';
  }
  void message(int n) { text(msg_lookup(n, nullptr)); }
  // A label, a blank, then the field that follows.
  void label(int n) {
    message(n);
    text(" ");
  }
  void blanks(int n) {
    if (n > 0) text(std::string(static_cast<std::size_t>(n), ' '));
  }
  void to_column(int c) { blanks(c - column_); }
  void field(int number, int kind, bool skip = false) {
    begin_output_field(element_field(number, kind) | (skip ? element_field_skip : 0), 0);
  }
  void number(double x) { text(format_number(x, 0, 0)); }
  // A field with its text, closed after it; a skip field cannot be entered.
  void value(int number, int kind, const std::string& shown, bool skip = false) {
    field(number, kind, skip);
    text(shown + "@");
    text(" ");
  }
  void end() {
    print_text("@\n");
    column_ = 0;
  }

 private:
  int column_ = 0;
};

std::string printed(const char* format, int v) {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string padded(std::string t, std::size_t width) {
  t.resize(width, ' ');
  return t;
}

std::string texture_value_text(int index) {
  static const char* const shown[] = {"  -  ", " 0.5 ", "  1  ", "  2  ", "  5  ", " 10  "};
  return shown[index >= 0 && index <= 5 ? index : 0];
}

std::string polish_text(char grade) { return grade ? std::string(" P") + grade + " " : std::string(" P  "); }

std::string class_text(int c) { return c != 0 ? " " + std::to_string(c) + " " : std::string(" - "); }

std::string real_text(double v) { return format_number(v, 2, 0); }

std::string datum_text(int datum) {
  ccl_load_argument_list(descriptor_datum);
  const char* item = "";
  ccl_value v{};
  v.type = ccl_type_int;
  v.value.i = datum;
  if (const int k = ccl_find_choice(v); k >= 0) item = skip_item_key(ccl_list[k].name);
  char text[64];
  std::snprintf(text, sizeof text, " %-14.14s", item);
  return text;
}

// Wavelength in nm, a trailing ".0" dropped.
std::string wavelength_text(double nm) {
  std::string t = format_number(nm, 2, 2);
  if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.erase(t.size() - 2);
  return t;
}

void index_line(sheet_line& line, const element_summary& e, bool reflective) {
  if (reflective) line.field(0, kind_value, true);
  char text[160];
  if (const char* name = fraunhofer_line_name(e.wavelength))
    std::snprintf(text, sizeof text, "%s %s  n %s %.6f +/- %.6f", msg_lookup(-928, nullptr), e.material.c_str(), name,
                  e.index, e.index_tolerance);
  else
    std::snprintf(text, sizeof text, "%s %s  n(%s nm) %.6f +/- %.6f", msg_lookup(-928, nullptr), e.material.c_str(),
                  wavelength_text(e.wavelength).c_str(), e.index, e.index_tolerance);
  line.text(text);
  if (reflective) line.text("@");
}

}  // namespace

void print_element_sheet() {
  const int n = element_edit_state.surface.number();
  const element_drawing_record& r = *surface_array[n].element_record;
  const element_summary& e = current_element;
  const int left_kind = e.sides[0].kind;
  const bool reflective = left_kind == 2 || left_kind == 3;
  sheet_line line;
  if (reflective) {
    line.text(printed("Reflective Element Surface %d", e.sides[0].surface));
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "Element Surfaces %d - %d@", e.sides[0].surface, e.sides[1].surface);
    line.text(text);
    line.to_column(38);
    line.label(-885);
    line.number(e.thickness);
    line.text("  +/-");
    line.number(e.thickness_tolerance);
  }
  line.end();

  index_line(line, e, reflective);
  line.to_column(59);
  line.text("Part ");
  line.value(3, kind_text_3, padded(r.part_number, element_part_number_width));
  line.end();

  line.label(-883);
  line.value(2, kind_text, padded(r.title, element_title_width));
  line.blanks(4);
  line.text("Datum Axis ");
  line.value(20, kind_choice, datum_text(r.datum_axis));
  line.end();

  line.label(-884);
  line.value(4, kind_value, format_number(r.diameter, 0, 0));
  line.text("   + ");
  line.value(5, kind_value, format_number(r.tolerance_plus, 0, 0));
  line.text("   - ");
  line.value(18, kind_value, format_number(r.tolerance_minus, 0, 0));
  line.end();

  const bool no_edge_texture = r.edge_texture_value_index == 0;
  line.label(-924);
  line.value(14, kind_choice, texture_value_text(r.edge_texture_value_index));
  line.end();
  line.label(-925);
  line.label(-926);
  line.value(15, kind_value, printed("%5d", r.edge_texture_number_1), no_edge_texture);
  line.label(-904);
  line.value(16, kind_value, printed("%5d", r.edge_texture_number_2), no_edge_texture);
  line.end();

  // A mirror's blank has no material indications to enter.
  line.label(-886);
  line.value(6, kind_choice_value, printed("%3d", r.stress_birefringence), reflective);
  line.end();
  line.label(-887);
  line.label(-932);
  line.value(7, kind_value, printed("%5d", r.bubble_count), reflective);
  line.label(-888);
  line.value(8, kind_choice_value, real_text(r.bubble_grade), reflective);
  line.end();
  line.label(-889);
  line.label(-933);
  line.value(9, kind_choice, class_text(r.inhomogeneity_class), reflective);
  line.label(-890);
  line.value(10, kind_choice, class_text(r.striae_class), reflective);
  line.end();

  line.end();
  line.blanks(2);
  line.value(17, kind_button, msg_lookup(-931, nullptr));
  line.blanks(10);
  line.value(11, kind_button, msg_lookup(-891, nullptr), left_kind == 3);
  line.blanks(10);
  line.value(12, kind_button, msg_lookup(-892, nullptr), left_kind == 2);
  line.blanks(10);
  line.value(19, kind_button, msg_lookup(-1028, nullptr));
  print_text("\n");
  line.end();
}

void print_surface_sheet() {
  const int side = element_edit_state.side;
  const element_surface_summary& s = current_element.sides[side];
  const element_surface_part& p = surface_array[element_edit_state.surface.number()].element_record->parts[side];
  sheet_line line;
  const std::string first = printed("Surface %d@", s.surface);
  line.text(first);
  std::string contact;
  if (s.kind == 1 || s.kind == 3) contact = msg_lookup(-896, nullptr);
  else if (s.kind == 2) contact = msg_lookup(-1288, nullptr);
  else contact = std::string(17, ' ');
  line.text(" " + contact);
  line.to_column(33);
  line.message(-922);
  line.end();

  line.label(-897);
  if (s.radius != 0) {
    line.text(real_text(std::fabs(s.radius)) + radius_sense_text(s.radius, side));
    line.text("  +/-");
    line.text(" " + real_text(s.radius_tolerance));
  } else {
    line.text("  <infinite>");
    line.blanks(18);
  }
  line.text("  ");
  line.label(-900);
  line.text(real_text(s.centering));
  line.end();

  line.label(-899);
  line.text(real_text(s.clear_diameter));
  line.blanks(2);
  line.message(-898);
  line.value(21, kind_value, format_number(p.chamfer_least, 0, 0));
  line.text(" --> ");
  line.value(22, kind_value, format_number(p.chamfer_greatest, 0, 0));
  line.end();

  const bool no_texture = p.texture_value_index == 0;
  line.label(-901);
  line.value(24, kind_choice, polish_text(p.polish_grade));
  line.label(-902);
  line.value(25, kind_choice, texture_value_text(p.texture_value_index));
  line.end();
  line.label(-903);
  line.value(26, kind_value, printed("%5d", p.texture_number_1), no_texture);
  line.label(-904);
  line.value(27, kind_value, printed("%5d", p.texture_number_2), no_texture);
  line.end();

  line.label(-905);
  line.label(-906);
  line.text(real_text(s.power) + "  ");
  line.label(-907);
  line.text(real_text(s.irregularity) + "  ");
  line.label(-908);
  line.value(30, kind_value, format_number(p.symmetric_irregularity, 0, 0));
  line.end();
  line.label(-909);
  line.label(-910);
  line.value(31, kind_value, format_number(p.rmst, 0, 0));
  line.label(-911);
  line.value(32, kind_value, format_number(p.rmsi, 0, 0));
  line.label(-912);
  line.value(33, kind_value, format_number(p.rmsa, 0, 0));
  line.end();
  line.message(-913);
  line.end();
  line.label(-914);
  line.value(34, kind_value, printed("%3d", p.imperfection_count));
  line.label(-915);
  line.value(35, kind_choice_value, real_text(p.imperfection_grade));
  line.end();
  line.label(-916);
  line.value(36, kind_value, printed("%3d", p.coating_count));
  line.label(-915);
  line.value(37, kind_choice_value, real_text(p.coating_grade));
  line.end();
  line.label(-917);
  line.value(38, kind_value, printed("%3d", p.long_scratch_count));
  line.label(-918);
  line.value(39, kind_value, format_number(p.long_scratch_grade, 0, 0));
  line.end();
  line.label(-919);
  line.value(40, kind_value, format_number(p.edge_chip, 0, 0));
  line.end();
  line.message(-920);
  line.blanks(4);
  line.value(28, kind_text, padded(p.coating, element_coating_width));
  line.end();
  line.message(-921);
  line.blanks(4);
  line.value(29, kind_text, padded(p.laser_damage, element_coating_width));
  line.end();
}

void print_defaults_sheet() {
  const element_defaults_record& d = element_defaults;
  sheet_line line;
  line.label(-924);
  line.value(14, kind_choice, texture_value_text(d.flags[1]));
  line.end();
  const bool no_edge_texture = d.flags[1] == 0;
  line.label(-925);
  line.label(-926);
  line.value(15, kind_value, printed("%5d", d.counts[0]), no_edge_texture);
  line.label(-904);
  line.value(16, kind_value, printed("%5d", d.counts[1]), no_edge_texture);
  line.end();
  line.label(-901);
  line.value(24, kind_choice, polish_text(static_cast<char>(d.flags[0])));
  line.label(-902);
  line.value(25, kind_choice, texture_value_text(d.flags[2]));
  line.end();
  const bool no_texture = d.flags[2] == 0;
  line.label(-903);
  line.value(26, kind_value, printed("%5d", d.counts[4]), no_texture);
  line.label(-904);
  line.value(27, kind_value, printed("%5d", d.counts[5]), no_texture);
  line.end();
  line.label(-909);
  line.label(-910);
  line.value(31, kind_value, format_number(d.lengths[3], 0, 0));
  line.label(-911);
  line.value(32, kind_value, format_number(d.lengths[4], 0, 0));
  line.label(-912);
  line.value(33, kind_value, format_number(d.lengths[5], 0, 0));
  line.end();
  line.message(-913);
  line.end();
  line.label(-916);
  line.value(36, kind_value, printed("%3d", d.counts[2]));
  line.label(-915);
  line.value(37, kind_choice_value, real_text(d.lengths[0]));
  line.end();
  line.label(-917);
  line.value(38, kind_value, printed("%3d", d.counts[3]));
  line.label(-918);
  line.value(39, kind_value, format_number(d.lengths[1], 0, 0));
  line.end();
  line.label(-919);
  line.value(40, kind_value, format_number(d.lengths[2], 0, 0));
  line.end();
  line.message(-920);
  line.blanks(4);
  line.value(28, kind_text, padded(d.coating, default_coating_width));
  line.end();
  line.message(-921);
  line.blanks(4);
  line.value(29, kind_text, padded(d.laser_damage, default_coating_width));
  line.end();
}

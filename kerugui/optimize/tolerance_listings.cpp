// The surface and element tolerance listings.
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_builtins.h"
#include "optimize/tolerance_internal.h"
#include "textout/textout.h"

namespace {

constexpr double tiny = 1e-40;

// "%3d" with the surface and the formatter's fields: the radius, RDT, SPT and IRT, each
// with its class mark in place of the next field's blank, the thickness, THT, a blank, the
// glass name right-aligned in ten, RNT, DCT and TLT. The second line holds the conic, CCT,
// TCT, DZT, VNT, DXT and TBT under the first line's fields, with blanks where it has none.
const column_layout surface_rows{
    "surface tolerance listing",
    {{0, -3263, 0, true}, {0, -3639}},
    " {0,2}\\d{1,3} ",
    {{0,
      {{"SRF", 3},
       {"RADIUS", 10},
       {"RDT", 7},
       {"SPT", 7},
       {"IRT", 6},
       {"THICK", 8},
       {"THT", 7},
       {"GLASS", 11},
       {"RNT", 7},
       {"DCT", 7},
       {"TLT", 7}}},
     {3, {{"CONIC", 10}, {"CCT", 7}, {"", 12}, {"TCT", 9}, {"DZT", 7}, {"", 11}, {"VNT", 7}, {"DXT", 7}, {"TBT", 7}}}}};
// "%3d" and a blank, then the decentres, tilts and wedges as real fields (a blank and eleven
// characters), two blanks before each pair after the first.
const column_layout element_rows{
    "element tolerance listing",
    {{0, -3398}},
    " {0,2}\\d{1,3} ",
    {{"SRF", 4}, {"CDY", 12}, {"CDX", 12}, {"CAA", 14}, {"CAB", 12}, {"CCA", 14}, {"CCB", 12}}};

bool shown_default(int s, int kind) {
  const surface_tolerances* t = surface_array[s].tolerance_record;
  return tolerance_kind_has_default(kind) && (!t || t->status[kind] == 0);
}

// What the listing shows for a surface kind: the stored value when it holds, else the
// default computed now (nothing is stored). The image surface takes no defaults, as in the
// sheet and the analysis: only what was typed for it.
double shown_value(int s, int kind) {
  const surface_tolerances* t = surface_array[s].tolerance_record;
  if (s == image_surface || !shown_default(s, kind)) return t ? t->value[kind] : 0;
  if (kind == tol_RNT) return index_behind(s) == 1.0 ? 0 : tolerance_class_value(tol_RNT, 0);
  if (kind == tol_VNT) return index_behind(s) == 1.0 ? 0 : tolerance_class_value(tol_VNT, 0);
  return surface_tolerance_default(s, kind);
}

// A value through the listing formatter; an exact 0 shows the placeholder unless zeros are
// printed.
void listing_field(double x, int width, int decimals, bool no_blank, const char* placeholder) {
  if (x == 0 && !pref_bool(pref_print_zero)) {
    print_text(placeholder);
    return;
  }
  record_number_field(x);
  print_tolerance_number(x, width, decimals, no_blank);
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void print_surface_rows(int s, const std::string& glass, bool marks[2]) {
  const surface_record& r = surface_array[s];
  const bool image = s == image_surface;
  print_int3(s);
  listing_field(std::fabs(r.CV) < tiny ? 0 : 1 / r.CV, 9, 4, false, "     --   ");
  listing_field(shown_value(s, tol_RDT), 6, 4, false, "   --  ");
  listing_field(shown_value(s, tol_SPT), 5, 2, false, "   -- ");
  const char spt_mark = tolerance_class_mark(s, tol_SPT);
  if (spt_mark) print_formatted("%c", spt_mark);
  listing_field(shown_value(s, tol_IRT), 5, 2, spt_mark != 0, "   -- ");
  const char irt_mark = tolerance_class_mark(s, tol_IRT);
  if (irt_mark) print_formatted("%c", irt_mark);
  for (char m : {spt_mark, irt_mark}) {
    if (m == '*') marks[0] = true;
    if (m == '#') marks[1] = true;
  }
  listing_field(r.TH, 8, 4, irt_mark != 0, irt_mark ? "   --   " : "    --   ");
  listing_field(shown_value(s, tol_THT), 6, 4, false, "   --  ");
  print_blanks(1);
  if (image) {
    print_blanks(17);
  } else {
    print_padded(trimmed(glass).c_str(), 10, 1);
    listing_field(shown_value(s, tol_RNT), 6, 4, false, "   --  ");
  }
  listing_field(shown_value(s, tol_DCT), 6, 4, false, "   --  ");
  listing_field(shown_value(s, tol_TLT), 6, tolerance_tilt_decimals(), false, "   --  ");
  print_newline();
  print_blanks(3);
  listing_field(r.CC, 9, 4, false, "     --   ");
  listing_field(shown_value(s, tol_CCT), 6, 4, false, "   --  ");
  print_blanks(12);
  listing_field(shown_value(s, tol_TCT), 8, tolerance_tilt_decimals(), false, "    --   ");
  if (image) print_blanks(7);
  else listing_field(shown_value(s, tol_DZT), 6, 4, false, "   --  ");
  print_blanks(11);
  if (image) print_blanks(7);
  else listing_field(shown_value(s, tol_VNT), 6, 4, false, "   --  ");
  listing_field(shown_value(s, tol_DXT), 6, 4, false, "   --  ");
  listing_field(shown_value(s, tol_TBT), 6, tolerance_tilt_decimals(), false, "   --  ");
  print_newline();
}

void print_heading(int title, int rule, const column_layout& columns) {
  msg_print(title);
  print_formatted("%s\n", lens_title);
  msg_print(rule);
  print_newline();
  print_column_headings(columns);
  print_newline();
}

// The element value of a first surface: the stored one when set, else its default.
double element_value(int s, int e, int kind) {
  const surface_tolerances* t = surface_array[s].tolerance_record;
  if (t && t->status[kind] != 0) return t->value[kind];
  if (kind == tol_CDX || kind == tol_CDY) return element_decentre_default(s, e);
  return element_tilt_blocked(s, e) ? 0 : element_tilt_default(s, e);
}

double stored_value(int s, int kind) {
  const surface_tolerances* t = surface_array[s].tolerance_record;
  return t ? t->value[kind] : 0;
}

}  // namespace

int tolerance_tilt_decimals() { return tilt_tolerance_units >= 2 ? 2 : 4; }

char tolerance_class_mark(int s, int kind) {
  if (!shown_default(s, kind) || s >= image_surface || surface_is_dummy(surface_array[s], s)) return 0;
  const int c = diameter_class(std::fabs(surface_array[s].AP) * lens_unit_mm);
  return c == 2 ? '*' : c == 3 ? '#' : 0;
}

void print_tolerance_tilt_unit() {
  constexpr int units[4] = {-3574, -3571, -3572, -3573};
  msg_print(units[tilt_tolerance_units >= 0 && tilt_tolerance_units <= 3 ? tilt_tolerance_units : 0]);
  print_newline();
}

tolerance_range listing_range() {
  const int n = image_surface;
  if (argument_int(0) != 0) return {1, n};
  const int f = argument_int(1);
  const int last = typed_in_call(builtin_argument(2)) ? argument_int(2) : n;
  if (f > 0) return {f, std::max(f, last)};
  return last > 0 ? tolerance_range{1, last} : tolerance_range{n, n};
}

void list_surface_tolerances(tolerance_range range) {
  print_heading(-3260, -3261, surface_rows);
  const std::vector<std::string> glasses = lens_surface_glass_names(true);
  bool marks[2] = {false, false};
  for (int s = std::max(range.first, 0); s <= std::min(range.last, image_surface); ++s) {
    if (s != range.first) {
      if (air_behind(s - 1)) msg_print(-3395);
      print_newline();
    }
    print_surface_rows(s, s < static_cast<int>(glasses.size()) ? glasses[s] : std::string(), marks);
  }
  msg_print(-3262);
  print_blanks(1);
  print_number(cond_twl);
  print_newline();
  msg_print(-3392);
  print_newline();
  if (marks[0]) {
    msg_print(-3393);
    print_blanks(2);
  }
  if (marks[1]) {
    msg_print(-3394);
    print_blanks(2);
  }
  print_blanks(2);
  print_tolerance_tilt_unit();
}

int list_element_tolerances(tolerance_range range) {
  const std::vector<int> marks = element_marks();
  int elements = 0;
  for (int m : marks) elements += m == 3;
  if (elements == 0) return msg_no_element;
  print_heading(-3396, -3397, element_rows);
  const int last = std::min(range.last, image_surface - 1);
  for (int s = std::max(range.first, 1); s <= last; ++s) {
    if (marks[s] != 1 && marks[s] != 3) continue;
    print_int3(s);
    print_blanks(1);
    if (marks[s] == 1) {
      const int e = element_last_surface(marks, s);
      print_real_field(element_value(s, e, tol_CDY));
      print_real_field(element_value(s, e, tol_CDX));
      print_blanks(2);
      print_real_field(stored_value(s, tol_CAA));
      print_real_field(stored_value(s, tol_CAB));
      print_blanks(2);
      print_real_field(element_value(s, e, tol_CCA));
      print_real_field(element_value(s, e, tol_CCB));
      print_newline();
      print_newline();
    } else {
      print_blanks(24);
      print_blanks(2);
      print_real_field(stored_value(s, tol_CAA));
      print_real_field(stored_value(s, tol_CAB));
      print_blanks(2);
      print_real_field(stored_value(s, tol_CCA));
      print_real_field(stored_value(s, tol_CCB));
      print_newline();
      msg_print(-3395);
      print_newline();
    }
  }
  print_tolerance_tilt_unit();
  return 0;
}

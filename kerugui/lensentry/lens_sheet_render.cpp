// The lens spreadsheet as printed: buttons, title and focal length, aperture, field and first
// wavelength, then one row per surface whose every editable value sits in an output field.

#include <cmath>
#include <cstring>
#include <string>

#include "base/base.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/surface_markers.h"
#include "textout/textout.h"

namespace {

// Prints the lens sheet as text, with an output field opened ahead of each part the user can enter
// or press. render_lens_sheet drives it: button, title and system lines, headings, then
// surface_row for each surface, which calls the cell functions from left to right. They read the
// lens and the display switches directly and keep nothing between calls, so a change shows only
// after another print. Cells must fill their column width even when they have nothing to show, or
// the rules and headings no longer line up. lens_cell_value hands the same values to the code that
// edits cells.
constexpr int topic_lens_sheet = -1043;
constexpr int msg_sheet_title = -733, msg_title = -1301, msg_focal_length = -1062, msg_wavelength = -1307,
              msg_surface_heading = -532, msg_radius_heading = -533, msg_curvature_heading = -534, msg_columns = -535;
constexpr int skip_field = 0x8000;
constexpr double degrees = 57.29577951308232;

void field(int code, int id) { begin_output_field(code, id); }

// The number cell " %3d " and its rule, then each cell with the rule after it: a value of
// eleven characters, its button and marker; the aperture's four marker letters; the glass
// name with its button and marker; three blanks and the special-data letters.
std::vector<layout_column> sheet_columns(std::string_view curvature) {
  // The widths are sums of what the cell functions print, rule included: 16 is 11 for the value, 1
  // blank, 3 for the marker and 1 rule; 17 has four marker letters instead of three; 15 starts
  // from a name of 10; 7 is 3 blanks and 4 letters. Change a cell and its width together.
  return {{"SRF", 6}, {curvature, 16}, {"THICKNESS", 16}, {"APERTURE", 17}, {"GLASS", 15}, {"SPECIAL", 7}};
}
// The pattern describes what number_cell prints, such as "   7 |" or " AST |", so a new label
// there has to be added to both layouts.
const column_layout radius_rows{"lens spreadsheet (radii)",
                                {{0, msg_surface_heading}, {0, msg_radius_heading}, {0, msg_columns}},
                                " ( {0,2}\\d{1,3}|OBJ|AST|RFS|IMS|SKP) \\|",
                                sheet_columns("RADIUS")};
const column_layout curvature_rows{"lens spreadsheet (curvatures)",
                                   {{0, msg_surface_heading}, {0, msg_curvature_heading}, {0, msg_columns}},
                                   " ( {0,2}\\d{1,3}|OBJ|AST|RFS|IMS|SKP) \\|",
                                   sheet_columns("CURVATURE")};

// Letters placed in four columns: (4 - n) / 2 blanks first, one more when n is odd.
void print_marker_column(const std::string& letters) {
  // Letters after the fourth are lost, so callers append the ones that matter most first.
  const std::string m = letters.substr(0, 4);
  const int n = static_cast<int>(m.size());
  // One letter starts at column 2, two at 1, three at 1 and four at 0; the text never grows past
  // four characters.
  const int left = (4 - n) / 2 + (n % 2);
  std::string text(4, ' ');
  text.replace(static_cast<std::size_t>(left), m.size(), m);
  print_text(text.substr(0, 4).c_str());
}

// One such feature on one surface is enough for title_line to treat the focal length differently.
// A missing record counts as -1 and passes, as do the listed kinds; a conic constant alone is not
// tested, and a hologram counts only when one of four of its values is not zero.
bool outside_simple_model(const surface_record& r) {
  const int asphere = r.asphere_record ? r.asphere_record->asphere_kind : -1;
  const int doe = r.diffractive_record ? r.diffractive_record->doe_kind : -1;
  const int grin = r.grin_record ? r.grin_record->kind : -1;
  const hologram_record* h = r.hologram_record;
  return r.GSP != 0 || r.FRN || r.ASI || r.group_flag == 1 || r.toric_axis != 0 ||
         (asphere != -1 && asphere != 0 && asphere != 1) || (doe != -1 && doe != 0 && doe != 4) ||
         r.coordinate_record || r.extra_record ||
         (grin != -1 && grin != 1 && grin != 2 && grin != 3 && grin != 8 && grin != 9 && grin != 10 && grin != 11 &&
          grin != 13) ||
         (h && (h->HX1 != 0 || h->HY1 != 0 || h->HY2 != 0 || h->HZ2 != 0)) || r.table_data || r.aux_record ||
         r.group_kind == 1 || r.group_flag == 2 || r.aux_record2;
}

// Two labels follow a switch, the lowest bit of cond_cbk and cond_gprt, while their field codes
// stay the same in both states.
void button_line() {
  const struct {
    int code;
    int message;
  } buttons[] = {
      {0x6043, -1351},
      {0x67EE, -1298},
      {0x67ED, -1299},
      {0x62FA, -1347},
      {0x6045, -1348},
      {0x603D, (cond_cbk & 1) ? -1296 : -1297},
      {0x6033, cond_gprt ? -1294 : -1295},
      {0x61ED, -1293},
  };
  print_text(" ");
  bool first = true;
  for (const auto& b : buttons) {
    if (!first) print_text(" | ");
    first = false;
    // The field opens after the separator, which keeps the separator out of the button.
    field(b.code, 0);
    msg_print(b.message);
  }
  print_text("@\n");
}

void title_line() {
  msg_print(msg_title);
  field(0x09EB, 0);
  std::string title = lens_title;
  // A short title gets a leading blank and is filled to 32, so that even an empty title leaves a
  // cell to enter; 31 characters just fit. A title of 32 or more is printed whole, without the
  // blank.
  if (title.size() < 32) {
    title.insert(0, " ");
    title.resize(32, ' ');
  }
  print_text(title.c_str());
  print_text("|");
  print_text("@");
  print_blanks(24);
  print_text(" |");
  bool outside = false;
  for (int s = 0; s <= image_surface; ++s) outside = outside || outside_simple_model(surface_at(s));
  if (outside) field(skip_field, 0);
  msg_print(msg_focal_length);
  if (outside) field(skip_field, 0);
  print_number(sheet_focal_length());
  print_newline();
}

// A blank outside the cell keeps each label clear of the highlight when its cell is current.
void labelled_cell(int message, int code, double value) {
  msg_print(message);
  print_text(" ");
  print_value_cell(code, 0, value);
}

void system_line() {
  // aperture_spec is the index into this table, so the order of its rows must not change. The
  // codes are those value_entry switches on: 0x01E0 is 480.
  const struct {
    int message, code;
    double value;
  } apertures[] = {{-1303, 0x01E0, ebr_setting},
                   {-1305, 0x01E1, object_na},
                   {-1383, 0x01E2, image_axial_slope},
                   {-1382, 0x01E3, image_na},
                   {-1384, 0x01E4, f_number}};
  // A larger value has no row in the table, and then only the rule is printed.
  if (aperture_spec <= 4) {
    labelled_cell(apertures[aperture_spec].message, apertures[aperture_spec].code, apertures[aperture_spec].value);
  }
  print_text("|");
  if (field_spec == 0) {
    labelled_cell(-1306, 0x01DB, object_height);
  } else if (field_spec == 1) {
    // atan2 goes past 90 degrees when the object thickness plus the pupil distance is negative.
    // Shifting by 180 keeps the tangent and brings the angle within 90 either way: 170 is shown as
    // -10.
    double angle = lens_object_cell_value(476);
    if (angle > 90) angle -= 180;
    else if (angle < -90) angle += 180;
    labelled_cell(-1304, 0x01DC, angle);
  } else if (field_spec == 2) {
    labelled_cell(-1385, 0x01DD, gaussian_image_height);
  }
  print_text("|");
  // With no wavelengths the cell shows 0 and the table is not read.
  labelled_cell(msg_wavelength, 0x41EE, num_wavelengths > 0 ? wavelength_table[0].wavelength : 0.0);
  print_newline();
}

bool grouped(const surface_record& r) { return r.group_kind != 0; }

// The walk over the skip targets: whether surface s is passed over.
bool skipped(int s) {
  // The walk starts at the object and goes from each surface to its skip target, or to the next
  // surface when the target is unset or out of range. If surface 2 skips to 5, the walk visits 0,
  // 1, 2, 5, so 3 and 4 are passed over. A target that points backwards could make it circle,
  // which the step limit ends.
  int k = 0;
  for (int steps = 0; steps <= 2 * image_surface + 2 && k <= image_surface; ++steps) {
    if (k == s) return false;
    if (k > s) return true;
    const int target = surface_at(k).SKP;
    k = target > 0 && target <= image_surface ? target : k + 1;
  }
  return k > s;
}

void number_cell(const surface_record& r, int s) {
  // Only configuration 1 makes the number a field: for a single surface or the first of a group,
  // or under another code for the other members of an expanded kind 1 group. The object never gets
  // one.
  if (current_configuration == 1) {
    if (s > 0 && (!grouped(r) || r.group_role == 1)) field(0x6800, s);
    else if (r.group_kind == 1 && r.group_role != 1 && cond_gprt) field(0x5000, s);
  }
  const char* label = nullptr;
  if (pref_bool(pref_surface_labels)) {
    // The first match wins, so a stop that is also the reference surface reads AST. Labels and
    // numbers both take five characters with their blanks.
    label = s == 0                   ? "OBJ"
            : s == stop_surface      ? "AST"
            : s == reference_surface ? "RFS"
            : s == image_surface     ? "IMS"
            : skipped(s)             ? "SKP"
                                     : nullptr;
  }
  if (label) print_formatted(" %s ", label);
  else print_formatted(" %3d ", s);
  print_text("|");
}

// A cell's one-letter marker between blanks; printed by the thousand, so without a format.
void print_marker(char marker) {
  const char text[] = {' ', marker, ' ', '\0'};
  print_text(text);
}

// Null counts as empty, and a longer text is cut to the width, which keeps the columns in line.
std::string padded(const char* text, std::size_t width) {
  std::string t = text ? text : "";
  t.resize(width, ' ');
  return t;
}

// When groups are collapsed the value gives way to text: the group's row shows its name, or its
// kind's name if the name is blank, and the last member shows its note. Neither opens a value
// field or gets a marker letter.
void curvature_cells(const surface_record& r, int s, bool group_row, bool collapsed_member) {
  const bool last_collapsed = !cond_gprt && grouped(r) && r.group_role == 3;
  if (group_row) {
    const bool unnamed = std::strncmp(r.group_name, "           ", 11) == 0 || r.group_name[0] == '\0';
    print_text(padded(unnamed ? group_kind_name(r.group_kind, 1) : r.group_name, 11).c_str());
  } else if (last_collapsed) {
    print_text(padded(r.note, 11).c_str());
  } else {
    const double cv = std::fabs(r.CV) <= 1e-40 ? 0.0 : r.CV;
    // A flat surface has curvature 0 and is shown as radius 0, which also avoids the division; a
    // curvature of 0.02 is shown as 50.
    const double shown = sheet_radius_mode ? (cv == 0 ? 0.0 : 1.0 / cv) : cv;
    if (r.curvature_kind != 6) field(sheet_radius_mode ? 0x1001 : 0x100A, s);
    print_number(shown);
  }
  print_blanks(1);
  char marker = ' ';
  if (group_row || collapsed_member) {
    if (group_row && current_configuration == 1) field(0x600E, s);
  } else {
    if (r.curvature_kind != 6) field(s == 0 ? 0x6011 : s == image_surface ? 0x6013 : 0x6002, s);
    else if (r.group_role == 1 && grouped(r) && cond_gprt && current_configuration == 1) field(0x600E, s);
    // The variable flag is tested first, so its V hides the letter the curvature kind would give.
    if (r.curvature_variable) marker = 'V';
    else if (r.curvature_kind == 1 || r.curvature_kind == 2) marker = 'P';
    else if ((r.curvature_kind >= 3 && r.curvature_kind <= 4) || (r.curvature_kind >= 8 && r.curvature_kind <= 11))
      marker = 'S';
    else if (r.curvature_kind == 6) marker = 'F';
    else if (r.curvature_kind == 7) marker = 'T';
  }
  print_marker(marker);
  print_text("|");
}

void thickness_cells(const surface_record& r, int s, bool group_row) {
  const bool inner_non_sequential = r.group_kind == 1 && r.group_role != 3;
  // The thickness leads to the surface that really follows: if surface 5 skips to 8, the one after
  // 4 is 8. When that surface has a global reference record the cell stays blank, except on the
  // image and inside a kind 1 group.
  const int next = s + 1 <= image_surface && surface_at(s + 1).SKP > 0 ? surface_at(s + 1).SKP : s + 1;
  const bool placed_globally = next <= image_surface && surface_at(next).global_ref_record;
  const bool shown = s == image_surface || inner_non_sequential || !placed_globally;
  if (group_row && r.group_kind != 1) {
    double sum = 0;
    // A collapsed group shows the distance from its first to its last surface: for 3 to 6 it adds
    // the thicknesses of 3, 4 and 5. That of 6 is left to its own row.
    for (int k = s, last = group_end_surface(s); k < last; ++k) sum += surface_at(k).TH;
    print_number(sum);
  } else if ((inner_non_sequential && !group_row) || !shown) {
    // Eleven blanks take the place of the number.
    print_blanks(11);
  } else {
    // Kind 8 is printed without a field, so it cannot be typed over; its marker is F.
    if (r.thickness_kind != 8) field(0x0003, s);
    print_number(r.TH);
  }
  print_blanks(1);
  if (shown && !group_row && r.thickness_kind != 8 && !inner_non_sequential)
    field(s == 0 ? 0x6012 : s == image_surface ? 0x600F : 0x6004, s);
  char marker = ' ';
  if (r.thickness_variable) marker = 'V';
  else if (r.thickness_kind >= 1 && r.thickness_kind <= 4) marker = 'P';
  else if (r.thickness_kind == 5 || r.thickness_kind == 6 || r.thickness_kind == 9) marker = 'S';
  else if (r.thickness_kind == 8) marker = 'F';
  print_marker(marker);
  print_text("|");
}

void aperture_cells(const surface_record& r, int s) {
  // The object's aperture is printed but gets neither a value field nor a button.
  if (s > 0 && r.aperture_kind != 7) field(0x0005, s);
  print_number(r.AP);
  print_blanks(1);
  if (s > 0 && (current_configuration == 1 || !(r.group_kind == 1 && r.group_role == 2))) field(0x6006, s);
  print_marker_column(aperture_markers(r, s));
  print_text("|");
}

void glass_cells(const surface_record& r, int s, bool group_row) {
  if (s == image_surface) {
    // The image has no glass: 14 blanks stand for the name of 10, one blank and the marker of 3.
    print_blanks(14);
  } else {
    const bool variable = (r.variable_bits & 3) != 0;
    const bool fixed = r.medium_kind == medium_catalog_fixed || r.medium_kind == medium_air_fixed;
    // A variable glass cannot be typed over but keeps its button; a fixed medium has neither.
    if (!variable && !fixed) field(0x1807, s);
    print_text(group_row && fixed ? "     FIXED" : padded(r.glass_name, 10).c_str());
    print_blanks(1);
    if (!fixed) field(s == 0 ? 0x6010 : 0x6008, s);
    char marker = ' ';
    if (variable) marker = 'V';
    else if (r.medium_kind == medium_catalog_glass) marker = 'C';
    else if (r.medium_kind == medium_glass_pickup) marker = 'P';
    else if (r.medium_kind == medium_model_glass || r.medium_kind == medium_model_glass_alt) marker = 'M';
    else if (fixed) marker = 'F';
    print_marker(marker);
  }
  print_text("|");
  print_blanks(3);
}

void special_cell(const surface_record& r, int s) {
  // In the other configurations the row ends here, with no letters and no field.
  if (current_configuration != 1) return;
  field(0x6009, s);
  // The order of the tests is the order of precedence, as print_marker_column keeps four letters:
  // NFCAG is printed as NFCA.
  std::string m;
  if (r.note) m += 'N';
  if (r.FRN || r.ASI || r.TIR || r.ROD || r.DRW || r.SKP != 0 || r.group_flag == 1 || r.element_record || r.LDP != 0)
    m += 'F';
  if (r.coordinate_record || r.return_record) m += 'C';
  if (r.perfect_lens_record) m += 'L';
  if (r.CC != 0 || r.toric_axis != 0 || r.asphere_record) m += 'A';
  if (r.table_data) m += 'S';
  if (r.GSP != 0 || r.hologram_record || r.diffractive_record) m += 'D';
  if (r.grin_record) m += 'G';
  print_marker_column(m);
}

void surface_row(int s) {
  const surface_record& r = surface_at(s);
  const bool collapsed = !cond_gprt && grouped(r);
  // With groups collapsed, a group over surfaces 4 to 6 prints row 4 as the group and row 6 as its
  // last member; the middle one is left out.
  if (collapsed && r.group_role == 2) return;
  const bool group_row = collapsed && r.group_role == 1;
  number_cell(r, s);
  curvature_cells(r, s, group_row, collapsed && !group_row);
  thickness_cells(r, s, group_row);
  aperture_cells(r, s);
  glass_cells(r, s, group_row);
  special_cell(r, s);
  const bool open_group = grouped(r) && r.group_role != 3 && (r.group_kind == 1 || r.group_role == 1);
  // The index pointer may be null, so it is tested before its first entry is compared with 1.
  const bool air_behind = r.index_after && r.index_after[0] == 1.0 && !r.TIR;
  // An unfinished group suppresses the "@" even where air follows, so it comes only after the
  // group's last row.
  print_text(open_group ? "\n" : (s == image_surface || air_behind) ? "@\n" : "\n");
}

}  // namespace

double sheet_focal_length() {
  const double Y = entrance_pupil_radius, H = object_height, u = field_slope, v = axial_ray_slope;
  const double d = Y * u + H * v;
  // When the divisor is practically zero it is taken as 1e-40, which gives a huge length in place
  // of a division by zero. With Y = 10, H = 5, u = 0 and v = -0.1, d is -0.5 and the result 100.
  return std::fabs(d) < 1e-40 ? -(Y * H) * 1e40 : -(Y * H) / d;
}

// The row is a surface number for most codes but a wavelength index for 494 and 495, where one
// past the table gives 0. Code 613 ignores it and reads the current surface. An unknown code also
// gives 0, so a caller cannot tell it from a real zero.
double lens_cell_value(int code, int row) {
  const surface_record& r = surface_at(row);
  switch (code) {
    case 1: return std::fabs(r.CV) <= 1e-40 ? 0.0 : 1.0 / r.CV;
    case 3: return r.TH;
    case 5: return r.AP;
    case 10: return r.CV;
    case 474: return lens_unit_mm;
    case 475: return object_height;
    // This angle is not folded; system_line brings it within 90 degrees for display.
    case 476: return std::atan2(-object_height, surface_at(0).TH + entrance_pupil_distance) * degrees;
    case 478: return lens_temperature;
    case 480: return ebr_setting;
    case 481: return object_na;
    case 494: return row < num_wavelengths ? wavelength_table[row].wavelength : 0.0;
    case 495: return row < num_wavelengths ? wavelength_table[row].weight : 0.0;
    case 613: return surface_at(current_surface).TCE;
    case 622: return r.CC;
    case 650: return r.CVX;
    case 691: return r.GSP;
    default: return 0.0;
  }
}

// Row 0 serves here because the object, field and aperture codes do not depend on the row.
double lens_object_cell_value(int code) { return lens_cell_value(code, 0); }

void print_value_cell(int code, int id, double value) {
  begin_output_field(code, id);
  print_number(value);
}

void print_surface_heading(int s) {
  constexpr int msg_surface = -541, msg_group_surface = -787;
  const surface_record& r = surface_at(s);
  if (r.group_kind == 0) msg_print(msg_surface, {s});
  else msg_print(msg_group_surface, {s, group_kind_name(r.group_kind, 0)});
  print_newline();
}

void render_lens_sheet() {
  for (int s = 0; s <= image_surface; ++s)
    std::memset(surface_at(s).marker_bytes, 0, sizeof surface_at(s).marker_bytes);
  set_spreadsheet_title(topic_lens_sheet, msg_sheet_title);
  button_line();
  title_line();
  system_line();
  // The heading must follow the same switch as curvature_cells, or radii would stand under the
  // curvature heading.
  print_column_headings(sheet_radius_mode ? radius_rows : curvature_rows);
  print_text("@@\n");
  for (int s = 0; s <= image_surface; ++s) surface_row(s);
}

// The surface and element tolerance spreadsheets: levels of the text grid whose cells are
// the tolerance values of every surface (and the test wavelength), opened with an undo copy
// of the lens in a slot file and of the tolerance records in memory, and closed keeping,
// discarding or parking the edits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/lensfiles.h"
#include "numerics/memory.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_internal.h"
#include "textout/textout.h"

namespace {

constexpr double tiny = 1e-40;
constexpr int first_code = 721;  // the code of kind k is first_code + k
constexpr int code_wavelength = 498, code_layout = 51, code_surface = 0x6800, wide_cell = 0x4000;
constexpr int msg_surface_prompt = -3264, msg_surface_title = -3265, msg_two_line_heading = -3266,
              msg_two_line_heading2 = -3267, msg_one_line_heading = -3562, msg_test_wavelength = -3262,
              msg_rule = -3392, msg_class_2 = -3393, msg_class_3 = -3394, msg_layout = -3559, msg_two_lines = -3560,
              msg_one_line = -3561, msg_element_prompt = -3399, msg_element_title = -3400, msg_element_heading = -3401,
              msg_element_heading2 = -3402, msg_rows_fixed = -3269, msg_set = -3556, msg_held = -3557,
              msg_default = -3558;
constexpr int help_surface_sheet = 1021, help_element_sheet = 1063;

int tolerance_sheet_two_lines = 0;

// The cursor comes back to its cell each time the sheet prints itself again. Right after a
// typed command its return tells no status, wherever the rows the command moved put it: the
// command's own words stand alone, as at the command line.
bool typed_command_ran = false;

// Each cell with the rule after it: "%3d" with the surface, the radius (eight characters),
// RDT, SPT and IRT with their class marks, the thickness (seven), THT, the glass name in ten,
// RNT, DCT and TLT. A second line starts "   |" and holds the conic, CCT, two empty cells,
// TCT, DZT, an empty cell, VNT, DXT and TBT under the values of the first.
const layout_line first_sheet_line{0,
                                   {{"SRF", 4},
                                    {"RADIUS", 9},
                                    {"RDT", 7},
                                    {"SPT", 7},
                                    {"IRT", 7},
                                    {"THICK", 8},
                                    {"THT", 7},
                                    {"GLASS", 11},
                                    {"RNT", 7},
                                    {"DCT", 7},
                                    {"TLT", 6}}};
const layout_line second_sheet_line{
    4,
    {{"CONIC", 9}, {"CCT", 7}, {"", 7}, {"", 7}, {"TCT", 8}, {"DZT", 7}, {"", 11}, {"VNT", 7}, {"DXT", 7}, {"TBT", 6}}};
constexpr std::string_view surface_row_start = " {0,2}\\d{1,3}\\|";
const column_layout one_line_rows{"surface tolerance spreadsheet, one line per surface",
                                  {{0, msg_one_line_heading}},
                                  surface_row_start,
                                  {first_sheet_line}};
const column_layout two_line_rows{"surface tolerance spreadsheet, two lines per surface",
                                  {{0, msg_two_line_heading, 0, true}, {0, msg_two_line_heading2}},
                                  surface_row_start,
                                  {first_sheet_line, second_sheet_line}};
// " %3d " and two rules, then the decentres, the tilts and the wedges in pairs of eleven
// characters, each pair's cells with a rule after them and two after the pair.
const column_layout element_rows{
    "element tolerance spreadsheet",
    {{0, msg_element_heading2}},
    " {1,3}\\d{1,3} \\|",
    {{"SRF", 7}, {"CDY", 12}, {"CDX", 13}, {"CAA", 12}, {"CAB", 13}, {"CCA", 12}, {"CCB", 11}}};

// What differs between the two sheets.
struct sheet_kind {
  int slot;
  int own_flag, other_flag;
  bool slot_kept;
  std::vector<int> kinds;  // the kinds its rows copy and paste
  std::vector<surface_tolerances> copied;
  // The records of surfaces 0..image_surface at the open (none where a surface had none):
  // the slot's lens file does not hold tolerances, and reading it back drops every record.
  std::vector<std::optional<surface_tolerances>> opened_with;
};
sheet_kind surface_sheet{-1534,
                         flag_surface_tolerance_sheet_open,
                         flag_element_tolerance_sheet_open,
                         false,
                         {tol_RDT, tol_SPT, tol_IRT, tol_CCT, tol_THT, tol_DZT, tol_RNT, tol_VNT, tol_DCT, tol_DXT,
                          tol_TLT, tol_TBT, tol_TCT},
                         {},
                         {}};
sheet_kind element_sheet{-1572,
                         flag_element_tolerance_sheet_open,
                         flag_surface_tolerance_sheet_open,
                         false,
                         {tol_CDX, tol_CDY, tol_CAA, tol_CAB, tol_CCA, tol_CCB},
                         {},
                         {}};

// While a tolerance sheet is open every surface has a record, those a command inserted and
// those of a lens read afresh among them: the sheet's rows follow the lens, whatever changed it.
int give_every_surface_a_record() {
  for (int s = 1; s <= image_surface; ++s)
    if (!ensure_surface_tolerances(s)) return status_no_room;
  return 0;
}

// The record of an event's row (surface 1's for a row outside the surfaces); null when there
// is no memory for one.
surface_tolerances* record_of(int row) { return ensure_surface_tolerances(row >= 1 && row <= image_surface ? row : 1); }

void fill_defaults() {
  const std::vector<int> marks = element_marks();
  for (int s = 1; s < image_surface; ++s) fill_default_tolerances(s, marks.data());
}

void cell(int kind, int s, int width, int decimals) {
  begin_output_field(kind == tol_THT ? wide_cell + first_code + kind : first_code + kind, s);
  print_tolerance_number(surface_array[s].tolerance_record->value[kind], width, decimals, true);
}

void mark_or_blank(int s, int kind, bool marks[2]) {
  const char m = tolerance_class_mark(s, kind);
  print_formatted("%c", m ? m : ' ');
  if (m == '*') marks[0] = true;
  if (m == '#') marks[1] = true;
}

void draw_surface_rows(int s, bool marks[2]) {
  const surface_record& r = surface_array[s];
  const bool image = s == image_surface;
  const int tilt = tolerance_tilt_decimals();
  begin_output_field(code_surface, s);
  print_int3(s);
  print_text("|");
  print_tolerance_number(std::fabs(r.CV) < tiny ? 0 : 1 / r.CV, 8, 3, true);
  print_text("|");
  cell(tol_RDT, s, 6, 4);
  print_text("|");
  cell(tol_SPT, s, 5, 2);
  mark_or_blank(s, tol_SPT, marks);
  print_text("|");
  cell(tol_IRT, s, 5, 2);
  mark_or_blank(s, tol_IRT, marks);
  print_text("|");
  print_tolerance_number(r.TH, 7, 3, true);
  print_text("|");
  cell(tol_THT, s, 6, 4);
  print_text("|");
  if (image) {
    print_blanks(10);
    print_text("|");
    print_blanks(6);
  } else {
    print_padded(r.glass_name, 10, 1);
    print_text("|");
    cell(tol_RNT, s, 6, 4);
  }
  print_text("|");
  cell(tol_DCT, s, 6, 4);
  print_text("|");
  cell(tol_TLT, s, 6, tilt);
  if (tolerance_sheet_two_lines) {
    print_text("\n   |");
    print_tolerance_number(r.CC, 8, 3, true);
    print_text("|");
    cell(tol_CCT, s, 6, 4);
    print_text("|      |      |");
    cell(tol_TCT, s, 7, tilt);
    print_text("|");
    if (image) print_blanks(6);
    else cell(tol_DZT, s, 6, 4);
    print_text("|");
    print_blanks(10);
    print_text("|");
    if (image) print_blanks(6);
    else cell(tol_VNT, s, 6, 4);
    print_text("|");
    cell(tol_DXT, s, 6, 4);
    print_text("|");
    cell(tol_TBT, s, 6, tilt);
  }
  print_text(index_behind(s) == 1.0 && !image ? "@@\n" : "@\n");
}

void draw_surface_tolerance_sheet() {
  fill_defaults();
  set_heading_lines(tolerance_sheet_two_lines ? 2 : 1);
  set_spreadsheet_title(-help_surface_sheet, msg_surface_title);
  print_column_headings(tolerance_sheet_two_lines ? two_line_rows : one_line_rows);
  print_newline();
  bool marks[2] = {false, false};
  for (int s = 1; s <= image_surface; ++s) draw_surface_rows(s, marks);
  msg_print(msg_test_wavelength);
  print_blanks(1);
  begin_output_field(wide_cell + code_wavelength, 0x3fff);
  print_number(cond_twl);
  print_text("@\n");
  msg_print(msg_rule);
  print_newline();
  // Each mark's note with two blanks after it, as in the listing.
  for (const int k : {0, 1}) {
    if (!marks[k]) continue;
    msg_print(k == 0 ? msg_class_2 : msg_class_3);
    print_blanks(2);
  }
  print_tolerance_tilt_unit();
  msg_print(msg_layout);
  print_blanks(1);
  msg_print_field(code_layout, 1, tolerance_sheet_two_lines, msg_two_lines);
  print_blanks(2);
  msg_print_field(code_layout, 0, !tolerance_sheet_two_lines, msg_one_line);
  print_text("\n");
}

void element_cell(int kind, int s) {
  begin_output_field(kind == tol_CDX ? wide_cell + first_code + kind : first_code + kind, s);
  print_number(surface_array[s].tolerance_record->value[kind]);
}

void draw_element_tolerance_sheet() {
  fill_defaults();
  const std::vector<int> marks = element_marks();
  set_heading_lines(2);
  set_spreadsheet_title(-help_element_sheet, msg_element_title);
  msg_print(msg_element_heading);
  print_newline();
  print_column_headings(element_rows);
  print_newline();
  for (int s = 1; s < image_surface; ++s) {
    const int m = marks[static_cast<std::size_t>(s)];
    if (m != 1 && m != 3) continue;
    print_formatted(" %3d ", s);
    print_text("||");
    if (m == 1) {
      element_cell(tol_CDY, s);
      print_text("|");
      element_cell(tol_CDX, s);
    } else {
      print_blanks(11);
      print_text("|");
      print_blanks(11);
    }
    print_text("||");
    element_cell(tol_CAA, s);
    print_text("|");
    element_cell(tol_CAB, s);
    print_text("||");
    element_cell(tol_CCA, s);
    print_text("|");
    element_cell(tol_CCB, s);
    print_text(m == 1 ? "@\n" : "@@\n");
  }
  print_tolerance_tilt_unit();
}

sheet_kind& sheet_of(bool surface) { return surface ? surface_sheet : element_sheet; }

int redraw(bool surface) {
  if (const int status = give_every_surface_a_record(); status != 0) return status;
  clear_text_area(3, 1);
  if (surface) draw_surface_tolerance_sheet();
  else draw_element_tolerance_sheet();
  const int status = refresh_output_window();
  output_window = current_text_window;
  return status;
}

// A record that holds nothing but defaults.
bool holds_nothing(const surface_tolerances& t) {
  for (int k = 0; k < tolerance_kind_count; ++k) {
    const bool empty = tolerance_kind_has_default(k) ? t.status[k] == 0 : t.value[k] == 0;
    if (!empty) return false;
  }
  return true;
}

// Whether kind k means the same in both records; the value of a kind left to its default is
// the default of the moment, not the user's.
bool same_kind(const surface_tolerances& a, const surface_tolerances& b, int k) {
  if (a.status[k] != b.status[k]) return false;
  return (tolerance_kind_has_default(k) && a.status[k] == 0) || a.value[k] == b.value[k];
}

bool same_record(const surface_tolerances* now, const std::optional<surface_tolerances>& was) {
  if (!now || !was) return now ? holds_nothing(*now) : !was || holds_nothing(*was);
  for (int k = 0; k < tolerance_kind_count; ++k)
    if (!same_kind(*now, *was, k)) return false;
  return true;
}

void take_copy(sheet_kind& k) {
  k.opened_with.clear();
  for (int s = 0; s <= image_surface; ++s) {
    const surface_tolerances* t = surface_array[s].tolerance_record;
    k.opened_with.push_back(t ? std::optional<surface_tolerances>(*t) : std::nullopt);
  }
}

bool changed_since_copy(const sheet_kind& k) {
  if (k.opened_with.size() != static_cast<std::size_t>(image_surface + 1)) return true;
  for (int s = 0; s <= image_surface; ++s)
    if (!same_record(surface_array[s].tolerance_record, k.opened_with[static_cast<std::size_t>(s)])) return true;
  return false;
}

// Back to the records of the open; the result entry of every kind that changes is reset.
void restore_copy(sheet_kind& k) {
  const int n = std::min(image_surface + 1, static_cast<int>(k.opened_with.size()));
  for (int s = 0; s < n; ++s) {
    const std::optional<surface_tolerances>& was = k.opened_with[static_cast<std::size_t>(s)];
    surface_record& r = surface_array[s];
    if (!was) {
      if (r.tolerance_record) {
        for (int kind = 0; kind < tolerance_kind_count; ++kind) reset_tolerance_entry(kind, s);
        r.tolerance_record = mem_free(r.tolerance_record);
      }
      continue;
    }
    surface_tolerances* now = ensure_surface_tolerances(s);
    if (!now) return;
    for (int kind = 0; kind < tolerance_kind_count; ++kind)
      if (!same_kind(*now, *was, kind)) reset_tolerance_entry(kind, s);
    *now = *was;
  }
}

// A change of the tolerances alone still asks before a cancel throws it away.
int cancel_answer(const sheet_kind& k) { return compare_lens_slot(k.slot, changed_since_copy(k)); }

int open_event(bool surface) {
  sheet_kind& k = sheet_of(surface);
  if (!k.slot_kept) {
    save_lens_slot(k.slot);
    take_copy(k);
  }
  if (const int status = give_every_surface_a_record(); status != 0) return status;
  ccl_flag_set(k.own_flag);
  ccl_flag_set(flag_tolerance_sheet_open);
  ccl_flag_clear(flag_rows_in_clipboard);
  clear_text_area(3, 0);
  if (surface) draw_surface_tolerance_sheet();
  else draw_element_tolerance_sheet();
  const int status = refresh_output_window();
  output_window = current_text_window;
  return status;
}

int close_event(bool surface, int sub_code) {
  sheet_kind& k = sheet_of(surface);
  if (sub_code == -1) {
    restore_lens_slot(k.slot, 1);
    restore_copy(k);
  }
  if (sub_code < 1 && !ccl_flag_test(k.other_flag))
    for (int s = 1; s <= image_surface; ++s) {
      surface_record& r = surface_array[s];
      if (r.tolerance_record && holds_nothing(*r.tolerance_record)) r.tolerance_record = mem_free(r.tolerance_record);
    }
  k.copied.clear();
  if (sub_code == 1) {
    k.slot_kept = true;
  } else {
    k.slot_kept = false;
    if (sub_code != -1) restore_lens_slot(k.slot, 0);
    k.opened_with.clear();
    ccl_flag_clear(k.own_flag);
  }
  ccl_flag_clear(flag_tolerance_sheet_open);
  return 0;
}

int kind_of_code(int code) {
  const int kind = (code & 0x3fff) - first_code;
  return kind >= 0 && kind < tolerance_kind_count ? kind : -1;
}

void set_status(surface_tolerances& t, int kind, int s, byte_t status) {
  t.status[kind] = status;
  reset_tolerance_entry(kind, s);
}

void store_value(surface_tolerances& t, int kind, int s, double v) {
  t.value[kind] = v;
  if (tolerance_kind_has_default(kind) && t.status[kind] == 0) t.status[kind] = 1;
  reset_tolerance_entry(kind, s);
}

int value_event(cell_event_record& event) {
  const int code = event.field_code & 0x3fff;
  double v = event.value_type == 2 ? event.value.d : event.value_type == 1 ? event.value.i : 0.0;
  if (code == code_wavelength) {
    v = std::fabs(v);
    // Made positive, the test wavelength takes what TWL takes, refused in its words.
    if (const int refused = refuse_value_outside("TWL", v, shortest_wavelength, longest_wavelength)) return refused;
    if (event.value_type == 2) event.value.d = v;
    cond_twl = v;
    reset_fringe_entries();
    return 0;
  }
  const int kind = kind_of_code(code);
  if (kind < 0) return 0;
  surface_tolerances* t = record_of(event.row);
  if (!t) return status_no_room;
  store_value(*t, kind, event.row, v);
  const int partner = coupled_tolerance_kind(kind);
  if (partner >= 0 && cond_txyc) store_value(*t, partner, event.row, v);
  return 0;
}

void copy_rows(sheet_kind& k, const cell_event_record& event) {
  k.copied.clear();
  int first = event.row, last = event.column;
  if (event.row_count < 0) std::swap(first, last);
  for (int s = std::max(first, 1); s <= last && s <= image_surface; ++s)
    if (const surface_tolerances* t = ensure_surface_tolerances(s)) k.copied.push_back(*t);
  if (!k.copied.empty()) ccl_flag_set(flag_rows_in_clipboard);
}

void paste_rows(sheet_kind& k, const cell_event_record& event) {
  int s = event.row;
  for (const surface_tolerances& from : k.copied) {
    if (s < 1 || s > image_surface) break;
    surface_tolerances* to = ensure_surface_tolerances(s);
    if (!to) break;
    for (int kind : k.kinds) {
      to->value[kind] = from.value[kind];
      to->status[kind] = from.status[kind];
      reset_tolerance_entry(kind, s);
    }
    ++s;
  }
}

void print_to_buffer(cell_event_record& event, double value) {
  if (event.value.p)
    std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%s", format_number(value, 2, 0));
}

// Kinds 3 (value requested): the stored value and, when tell is set, whether it is set, held
// or a default.
int value_requested(cell_event_record& event, bool tell) {
  const int code = event.field_code & 0x3fff;
  if (code == code_wavelength) {
    print_to_buffer(event, cond_twl);
    return 0;
  }
  const int kind = kind_of_code(code);
  if (kind < 0) return 0;
  const surface_tolerances* t = record_of(event.row);
  if (!t) return 0;
  print_to_buffer(event, t->value[kind]);
  if (tell) msg_box(t->status[kind] == 1 ? msg_set : t->status[kind] == 2 ? msg_held : msg_default);
  return 0;
}

constexpr int choice_cancelled = 1;
constexpr int descriptor_status_fixed = 361, descriptor_status = 1417, descriptor_wavelength = 593;

// A status chosen for a cell's kind (the partner's follows while x and y are coupled), or the
// test wavelength chosen from the list; choice_cancelled when the user cancelled.
int choose_status(bool surface, const cell_event_record& event) {
  const int code = event.field_code & 0x3fff;
  ccl_value answer{};
  if (surface && code == code_wavelength) {
    // The list offers the wavelength in use; any other starts on its first, 0.54607.
    ccl_value current{};
    current.value.d = cond_twl;
    ccl_select_argument_choice(descriptor_wavelength, current);
    answer.type = ccl_type_double;
    if (ccl_prompt_argument(descriptor_wavelength, answer) != 0) return choice_cancelled;
    const std::optional<double> chosen = ccl_real_of(answer.number());
    if (!chosen) return choice_cancelled;
    cond_twl = std::fabs(*chosen);
    reset_fringe_entries();
    return 0;
  }
  const int kind = kind_of_code(code);
  if (kind < 0) return 0;
  surface_tolerances* record = record_of(event.row);
  if (!record) return status_no_room;
  surface_tolerances& t = *record;
  const int descriptor = tolerance_kind_has_default(kind) ? descriptor_status : descriptor_status_fixed;
  ccl_value current{};
  current.value.i = t.status[kind];
  ccl_select_argument_choice(descriptor, current);
  answer.type = ccl_type_int;
  if (ccl_prompt_argument(descriptor, answer) != 0) return choice_cancelled;
  const byte_t status = answer.value.i == 1 ? 1 : answer.value.i == 2 ? 2 : 0;
  set_status(t, kind, event.row, status);
  const int partner = coupled_tolerance_kind(kind);
  if (partner >= 0 && cond_txyc) set_status(t, partner, event.row, status);
  return 0;
}

int sheet_event(bool surface, cell_event_record& event) {
  sheet_kind& k = sheet_of(surface);
  int status = 0;
  bool layout_changed = false;
  // The cursor's return after a typed command is the event right after it.
  const bool after_command = typed_command_ran;
  typed_command_ran = event.kind == cell_kind_text;
  switch (event.kind) {
    case cell_kind_shown: return open_event(surface);
    case cell_kind_cancel: return cancel_answer(k);
    case cell_kind_close: return close_event(surface, event.sub_code);
    case cell_kind_entered: return value_requested(event, !after_command);
    case 1:
    case 2:
    case 12: return msg_rows_fixed;
    case cell_kind_activated:
      if (surface && (event.field_code & 0x3fff) == code_layout) {
        const int two = event.row == 1 ? 1 : 0;
        layout_changed = two != tolerance_sheet_two_lines;
        tolerance_sheet_two_lines = two;
      } else {
        status = choose_status(surface, event);
        if (status == choice_cancelled) return 0;
      }
      break;
    case cell_kind_value: status = value_event(event); break;
    case cell_kind_text:
      ccl_change_mask = 0;
      status = event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 1) : 0;
      if (ccl_change_mask == 0 || status != 0) return status;
      break;
    case 13:
    case 14: copy_rows(k, event); break;
    case 15: paste_rows(k, event); break;
    default: break;
  }
  if (layout_changed) set_level_fields(code_surface, 1, 0);
  const int drawn = redraw(surface);
  return status != 0 ? status : drawn;
}

int surface_sheet_callback(cell_event_record& event) { return sheet_event(true, event); }
int element_sheet_callback(cell_event_record& event) { return sheet_event(false, event); }

int open_surface_tolerance_spreadsheet() {
  push_sheet_level(&surface_sheet_callback, tolerance_sheet_two_lines ? 2 * image_surface + 8 : image_surface + 7, 1);
  keep_level_size();
  msg_prompt(msg_surface_prompt);
  // Typed numbers go to a cell from the start: the radius tolerance of the first surface.
  set_level_start_field(first_code + tol_RDT, 1);
  return 0;
}

int open_element_tolerance_spreadsheet() {
  std::vector<int> marks(static_cast<std::size_t>(std::max(image_surface, 1)));
  if (mark_elements(marks.data(), image_surface) == 0) return msg_no_element;
  push_sheet_level(&element_sheet_callback, image_surface + 2, 1);
  keep_level_size();
  msg_prompt(msg_element_prompt);
  // The decentre in y of the first element.
  const auto first = std::find(marks.begin(), marks.end(), 1);
  set_level_start_field(first_code + tol_CDY, static_cast<int>(first - marks.begin()));
  return 0;
}

}  // namespace

void register_tolerance_sheet_builtins() {
  ccl_builtin_table[272] = &open_surface_tolerance_spreadsheet;
  ccl_builtin_table[274] = &open_element_tolerance_spreadsheet;
}

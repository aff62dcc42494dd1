// The drawing conditions as a spreadsheet level: eight lines of settings and one line per
// default ray bundle, every value a cell that checks what is typed into it. The lens as it
// was when the sheet opened is kept in an undo slot file, so that a cancel gives it back.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "drawing/conditions_sheet.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lensfiles.h"
#include "textout/textout.h"

namespace {

constexpr int undo_slot = -1524;
constexpr int topic_conditions = -1029;
constexpr int msg_title = -2222, msg_bundle_heading = -2255, msg_wavelength_label = -1307;
constexpr int pref_wavelength_capacity = 10;
constexpr int kind_button = 0x2000;
constexpr double tiny = 1e-40;

// Fields by code: the record's place of each int and double.
enum field : int {
  f_initial = 506,
  f_final = 507,
  f_shift_x = 508,
  f_shift_y = 509,
  f_first_surface = 510,
  f_last_surface = 511,
  f_elevation = 512,
  f_azimuth = 513,
  f_arcs = 514,
  f_rings = 515,
  f_bundles = 516,
  f_sectors = 517,
  f_ray_end = 518,
  f_fby = 519,
  f_fbx = 520,
  f_pupil_first = 521,
  f_pupil_last = 522,
  f_pupil_fixed = 523,
  f_rays = 524,
  f_wavelength = 526,
  f_mark_stop = 527,
  f_hatch = 528,
  f_cad = 529,
  f_redraw = 530,
  f_profile_points = 531,
  f_red = 532,
  f_green = 533,
  f_blue = 534,
  f_y_fan = 10,
  f_x_fan = 11,
};

// The sheet was left for a level above it and comes back: its undo copy stays.
bool keep_undo = false;

// The drawing conditions as they were at the open: the lens file of the undo slot holds the
// surfaces, this copy the conditions, so that a cancel restores both.
struct conditions_copy {
  drawing_conditions_record record{};
  std::vector<drawing_ray_set> bundles;
};
conditions_copy opened_with;

drawing_conditions_record& dc() { return *drawing_conditions; }

void take_copy() {
  opened_with.record = dc();
  opened_with.bundles.assign(dc().ray_sets, dc().ray_sets + dc().ray_sets_allocated);
}

bool same_bundle(const drawing_ray_set& a, const drawing_ray_set& b) {
  return a.field_y == b.field_y && a.field_x == b.field_x && a.pupil_first == b.pupil_first &&
         a.pupil_last == b.pupil_last && a.pupil_offset == b.pupil_offset && a.rays == b.rays &&
         a.wavelength == b.wavelength && a.reserved == b.reserved && a.y_fan == b.y_fan;
}

bool changed_since_copy() {
  const drawing_conditions_record& now = dc();
  const drawing_conditions_record& was = opened_with.record;
  if (!std::equal(std::begin(now.leading), std::end(now.leading), std::begin(was.leading)) ||
      !std::equal(std::begin(now.values), std::end(now.values), std::begin(was.values)) ||
      !std::equal(std::begin(now.after), std::end(now.after), std::begin(was.after)) ||
      !std::equal(std::begin(now.flags), std::end(now.flags), std::begin(was.flags)) ||
      !std::equal(std::begin(now.more_flags), std::end(now.more_flags), std::begin(was.more_flags)))
    return true;
  const int n = std::min(now.ray_sets_allocated, static_cast<int>(opened_with.bundles.size()));
  for (int i = 0; i < n; ++i)
    if (!same_bundle(now.ray_sets[i], opened_with.bundles[static_cast<std::size_t>(i)])) return true;
  return now.ray_sets_allocated != static_cast<int>(opened_with.bundles.size());
}

// The undo slot's lens file does not hold the conditions: a change of them alone still asks
// before a cancel throws it away.
int cancel_answer() { return compare_lens_slot(undo_slot, changed_since_copy()); }

// Back to the copy; the bundle array keeps its block when the copy fits it.
void restore_copy() {
  const int n = static_cast<int>(opened_with.bundles.size());
  drawing_ray_set* sets = dc().ray_sets;
  int capacity = dc().ray_sets_allocated;
  if (n > capacity) {
    auto* grown =
        static_cast<drawing_ray_set*>(std::realloc(sets, sizeof(drawing_ray_set) * static_cast<std::size_t>(n)));
    if (!grown) return;
    sets = grown;
    capacity = n;
  }
  if (n > 0) std::memcpy(sets, opened_with.bundles.data(), sizeof(drawing_ray_set) * static_cast<std::size_t>(n));
  dc() = opened_with.record;
  dc().ray_sets = sets;
  dc().ray_sets_allocated = capacity;
  update_item_dimensions();
}

std::int32_t* int_field(int code) {
  switch (code) {
    case f_elevation: return &dc().values[0];
    case f_azimuth: return &dc().values[1];
    case f_arcs: return &dc().values[2];
    case f_rings: return &dc().values[3];
    case f_sectors: return &dc().values[4];
    case f_ray_end: return &dc().values[5];
    case f_bundles: return &dc().values[6];
    case f_cad: return &dc().after[0];
    case f_redraw: return &dc().after[1];
    case f_first_surface: return &dc().after[2];
    case f_last_surface: return &dc().after[3];
    case f_profile_points: return &dc().after[4];
    default: return nullptr;
  }
}

drawing_ray_set* bundle(int row) {
  return row >= 0 && row < dc().values[6] && row < dc().ray_sets_allocated ? &dc().ray_sets[row] : nullptr;
}

double* real_field(int code, int row) {
  if (code >= f_initial && code <= f_shift_y) return &dc().leading[code - f_initial];
  drawing_ray_set* b = bundle(row);
  if (!b) return nullptr;
  switch (code) {
    case f_fby: return &b->field_y;
    case f_fbx: return &b->field_x;
    case f_pupil_first: return &b->pupil_first;
    case f_pupil_last: return &b->pupil_last;
    case f_pupil_fixed: return &b->pupil_offset;
    default: return nullptr;
  }
}

// Bundle ints and the colour bytes, read as ints.
bool small_int(int code, int row, int& out) {
  if (code == f_rays || code == f_wavelength) {
    const drawing_ray_set* b = bundle(row);
    if (!b) return false;
    out = code == f_rays ? b->rays : b->wavelength;
    return true;
  }
  if (code >= f_red && code <= f_blue) {
    out = dc().more_flags[code - f_red];
    return true;
  }
  const std::int32_t* p = int_field(code);
  if (!p) return false;
  out = *p;
  return true;
}

// ---------------------------------------------------------------------------------------
// Layout.

void number_cell(int code, int id, double v) {
  begin_output_field(code, id);
  print_number(v);
}

void int_cell(int code, int id, const char* format, int v) {
  begin_output_field(code, id);
  print_formatted(format, v);
}

// " %-2d" below 100, else "%3d".
void count_cell(int code, int v) { int_cell(code, 0, v < 100 ? " %-2d" : "%3d", v); }

// " %2d " below 100, "%3d " below 1000, else "%4d".
void bundle_count_cell(int code, int id, int v) {
  int_cell(code, id, v < 100 ? " %2d " : v < 1000 ? "%3d " : "%4d", v);
}

// The sheet draws a choice cell's round mark on its first two columns: blanks, so that the
// mark never covers the choice's first letter.
void choice_cell(int code, int message) {
  const char* text = sink::msg_text(message);
  begin_output_field(code | kind_button, 0);
  print_formatted("  %s", text ? text : "");
}

// A label and the cells beside it a blank apart at least: a cell's frame reaches past its
// text and touched the label.
void label(int message, bool after_cell) {
  if (after_cell) print_blanks(1);
  sink::print_label(message, 0);
}

int choice_message(int v, std::initializer_list<std::pair<int, int>> by_value, int otherwise) {
  for (const auto& [value, message] : by_value)
    if (v == value) return message;
  return otherwise;
}

void switch_options(int message, int code, int state) {
  label(message, false);
  msg_print_field(code, 0, state == 0, -2251);
  msg_print_field(code, 1, state == 1, -2252);
}

void end_line() { print_text("@\n"); }

void bundle_line(int i) {
  const drawing_ray_set& b = dc().ray_sets[i];
  number_cell(f_fby, i, b.field_y);
  print_blanks(2);
  number_cell(f_fbx, i, b.field_x);
  print_blanks(2);
  bundle_count_cell(f_rays, i, b.rays);
  for (const auto& [code, v] : {std::pair{f_pupil_first, b.pupil_first}, std::pair{f_pupil_last, b.pupil_last},
                                std::pair{f_pupil_fixed, b.pupil_offset}}) {
    print_blanks(2);
    number_cell(code, i, v);
  }
  print_blanks(1);
  msg_print_field(f_y_fan, i, b.y_fan == 1, 0);
  print_blanks(1);
  msg_print_field(f_x_fan, i, b.y_fan == 0, 0);
  print_blanks(1);
  bundle_count_cell(f_wavelength, i, b.wavelength);
  print_newline();
}

void show_sheet(int clear_mode) {
  clear_text_area(3, clear_mode);
  print_drawing_conditions_sheet();
  refresh_output_window();
  // What commands print afterwards goes to the text window again.
  output_window = current_text_window;
}

// ---------------------------------------------------------------------------------------
// Events.

void field_text(cell_event_record& event) {
  if (!event.value.p) return;
  char* out = static_cast<char*>(event.value.p);
  int v = 0;
  if (small_int(event.field_code, event.row, v)) {
    std::snprintf(out, entered_text.size(), "%d", v);
  } else if (const double* d = real_field(event.field_code, event.row)) {
    std::snprintf(out, entered_text.size(), "%s", format_number(*d, 2, 0));
  }
}

int choose(int code, int descriptor) {
  std::int32_t* field = int_field(code);
  ccl_value v{};
  v.type = ccl_type_int;
  v.value.i = *field;
  ccl_select_argument_choice(descriptor, v);
  ccl_value answer{};
  if (const int status = ccl_prompt_argument(descriptor, answer); status != 0) return status;
  *field = answer.type == ccl_type_double ? static_cast<int>(answer.value.d) : answer.value.i;
  return 0;
}

int activate(const cell_event_record& event) {
  switch (event.field_code) {
    case f_y_fan:
    case f_x_fan:
      if (drawing_ray_set* b = bundle(event.row)) b->y_fan = event.field_code == f_y_fan ? 1 : 0;
      return 0;
    case f_mark_stop:
    case f_hatch: dc().flags[event.field_code - f_mark_stop] = event.row == 1 ? 1 : 0; return 0;
    case f_arcs: return choose(f_arcs, 457);
    case f_ray_end: return choose(f_ray_end, 476);
    case f_cad: return choose(f_cad, 459);
    case f_redraw: return choose(f_redraw, 460);
    default: return 0;
  }
}

// A larger count than the array holds grows it to exactly that count; the entries beyond the
// old array are bundles without rays. The entries between the count and the array's end keep
// their values, so that lowering and raising the count again shows them as they were.
int set_bundle_count(int n) {
  if (const int refused = refuse_outside(n, 0, most_ray_sets)) return refused;
  int status = 0;
  if (n > dc().ray_sets_allocated) {
    auto* grown = static_cast<drawing_ray_set*>(
        std::realloc(dc().ray_sets, sizeof(drawing_ray_set) * static_cast<std::size_t>(n)));
    if (grown) {
      for (int k = dc().ray_sets_allocated; k < n; ++k) grown[k] = drawing_ray_set{0, 0, 0, 0, 0, 0, 1, 0, 1};
      dc().ray_sets = grown;
      dc().ray_sets_allocated = n;
      dc().values[6] = n;
    } else {
      status = status_no_room;
    }
  } else {
    dc().values[6] = n;
  }
  update_item_dimensions();
  return status;
}

// The label the sheet prints before a cell, which names it in a refusal; the bundles' wavelength
// column has none of its own.
int label_of(int code) {
  switch (code) {
    case f_first_surface: return -2230;
    case f_last_surface: return -2231;
    case f_red: return -2256;
    case f_green: return -2257;
    case f_blue: return -2258;
    case f_profile_points: return -2259;
    default: return msg_wavelength_label;
  }
}

int enter_value(const cell_event_record& event) {
  const int code = event.field_code;
  const double v = event.value_type == 2 ? event.value.d : event.value_type == 1 ? event.value.i : 0.0;
  if (double* d = real_field(code, event.row)) {
    *d = v;
    return 0;
  }
  int n = cell_event_int(event);
  switch (code) {
    case f_first_surface:
    case f_last_surface:
      if (const int refused = refuse_drawn_surface(code == f_first_surface, n)) return refused;
      *int_field(code) = n;
      return 0;
    case f_elevation:
    case f_azimuth:
    case f_rings:
    case f_sectors: *int_field(code) = n; return 0;
    case f_bundles: return set_bundle_count(n);
    case f_rays:
      if (drawing_ray_set* b = bundle(event.row)) {
        const bool had_none = b->rays == 0;
        b->rays = n;
        // A fan given its rays across a pupil range still empty spans the whole pupil.
        if (had_none && n >= 2 && std::fabs(b->pupil_first) <= tiny && std::fabs(b->pupil_last) <= tiny) {
          b->pupil_first = -1;
          b->pupil_last = 1;
        }
      }
      return 0;
    case f_wavelength: {
      const int most = pref_int(pref_wavelength_capacity);
      if (n < 0 || n > most) return refuse_cell_range(label_of(code), 0, most, n);
      if (drawing_ray_set* b = bundle(event.row)) b->wavelength = n;
      return 0;
    }
    case f_profile_points:
      dc().after[4] = drawn_profile_points(n);
      return 0;
    case f_red:
    case f_green:
    case f_blue:
      dc().more_flags[code - f_red] = drawn_colour(n);
      return 0;
    default: return 0;
  }
}

int close_level(int sub_code) {
  if (sub_code == 1) {
    keep_undo = true;
    return 0;
  }
  keep_undo = false;
  if (sub_code == -1) {
    restore_lens_slot(undo_slot, 1);
    restore_copy();
  } else {
    restore_lens_slot(undo_slot, 0);
  }
  opened_with = {};
  ccl_flag_clear(flag_condition_sheet_open);
  return 0;
}

int open_level() {
  if (!keep_undo) {
    save_lens_slot(undo_slot);
    take_copy();
  }
  ccl_flag_set(flag_condition_sheet_open);
  set_heading_lines(9);
  show_sheet(0);
  return 0;
}

}  // namespace

void print_drawing_conditions_sheet() {
  set_spreadsheet_title(topic_conditions, msg_title);
  const drawing_conditions_record& d = dc();
  label(-2226, false);
  number_cell(f_initial, 0, d.leading[0]);
  label(-2227, true);
  number_cell(f_final, 0, d.leading[1]);
  end_line();

  label(-2228, false);
  int_cell(f_azimuth, 0, " %3d ", d.values[1]);
  label(-2229, true);
  int_cell(f_elevation, 0, " %3d ", d.values[0]);
  end_line();

  label(-2230, false);
  int_cell(f_first_surface, 0, " %3d ", d.after[2]);
  print_blanks(4);
  label(-2231, false);
  int_cell(f_last_surface, 0, " %3d ", d.after[3]);
  label(-2264, true);
  choice_cell(f_redraw, choice_message(d.after[1], {{2, -2263}, {1, -2262}}, -2261));
  end_line();

  label(-2232, false);
  number_cell(f_shift_x, 0, d.leading[2]);
  label(-2233, true);
  number_cell(f_shift_y, 0, d.leading[3]);
  label(-2234, true);
  choice_cell(f_cad, choice_message(d.after[0], {{1, -2235}, {2, -2236}}, -2237));
  end_line();

  label(-2238, false);
  choice_cell(f_arcs, choice_message(d.values[2], {{1, -2239}, {2, -2240}, {3, -2241}}, -2242));
  label(-2243, true);
  count_cell(f_rings, d.values[3]);
  label(-2244, true);
  count_cell(f_sectors, d.values[4]);
  label(-2245, true);
  choice_cell(f_ray_end, choice_message(d.values[5], {{1, -2246}, {2, -2247}, {3, -2248}}, -2249));
  end_line();

  switch_options(-2250, f_mark_stop, d.flags[0]);
  print_blanks(9);
  switch_options(-2253, f_hatch, d.flags[1]);
  end_line();

  label(-2256, false);
  int_cell(f_red, 0, " %3d ", d.more_flags[0]);
  label(-2257, true);
  int_cell(f_green, 0, " %3d ", d.more_flags[1]);
  label(-2258, true);
  int_cell(f_blue, 0, " %3d ", d.more_flags[2]);
  end_line();

  label(-2254, false);
  count_cell(f_bundles, d.values[6]);
  label(-2259, true);
  int_cell(f_profile_points, 0, " %5d ", d.after[4]);
  end_line();

  const int shown = std::min(d.values[6], d.ray_sets_allocated);
  if (shown <= 0) return;
  msg_print(msg_bundle_heading);
  print_newline();
  for (int i = 0; i < shown; ++i) bundle_line(i);
}

int drawing_conditions_callback(cell_event_record& event) {
  if (!drawing_conditions) return 0;
  int status = 0;
  switch (event.kind) {
    case cell_kind_entered: field_text(event); return 0;
    case cell_kind_activated: status = activate(event); break;
    case cell_kind_value: status = enter_value(event); break;
    case cell_kind_text:
      status = event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 1) : 0;
      break;
    case cell_kind_close: return close_level(event.sub_code);
    case cell_kind_shown: return open_level();
    case cell_kind_cancel: return cancel_answer();
    default: break;
  }
  if (status != 0) return status;
  show_sheet(1);
  return 0;
}

int open_drawing_conditions_sheet() {
  if (!drawing_conditions) return 0;
  push_sheet_level(&drawing_conditions_callback, dc().values[6] + 9, 1);
  mark_next_level();
  msg_prompt(msg_drawing_conditions_prompt);
  return 0;
}

void reset_drawing_conditions_sheet() {
  keep_undo = false;
  opened_with = {};
}

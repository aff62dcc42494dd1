// What the element-drawing sheets do with their cell events: field texts for the command
// line, choices and buttons, entered values, typed commands, refreshes and closing with or
// without the edits.
#include <cmath>
#include <cstdio>

#include "base/base.h"
#include "ccl/ccl.h"
#include "drawing/element_drawings.h"
#include "lens/lens.h"
#include "drawing/element_renderer.h"
#include "drawing/element_sheets.h"
#include "drawing/element_summary.h"
#include "textout/textout.h"
#include "lensfiles/lensfiles.h"

element_sheet_state element_edit_state;

namespace {

constexpr int slot_defaults = -1549, slot_element = -1550, slot_surface = -1551;
constexpr int topic_element = -1026, topic_surface = -1027, topic_defaults = -1028;
constexpr int msg_element_title = -881, msg_defaults_title = -882, msg_left_title = -894, msg_right_title = -895;
constexpr int msg_prompt_element = -1320, msg_prompt_defaults = -1321, msg_prompt_surface = -1322;
constexpr int msg_too_small = -929, msg_irregularity = -934, msg_diameter_raised = -935, msg_delete = -936,
              msg_nothing_deleted = -517;
constexpr int no_action = status_cancelled;
constexpr int rows_element = 12, rows_defaults = 13, rows_surface = 18;
constexpr int close_keep = 1, close_cancel = -1;

constexpr int descriptor_stress = 1159, descriptor_inhomogeneity = 1160, descriptor_striae = 1161,
              descriptor_grade = 1162, descriptor_texture = 1163, descriptor_polish = 1164, descriptor_datum = 1165;

// None once the element's first surface was deleted: its record went with it.
element_drawing_record* record() {
  const int n = element_edit_state.surface.number();
  if (element_edit_state.surface.deleted() || n < 0 || n > image_surface) return nullptr;
  return surface_array[n].element_record;
}

element_surface_part* part() {
  element_drawing_record* r = record();
  return r ? &r->parts[element_edit_state.side] : nullptr;
}

void title_sheet(int help_topic, int message) { set_spreadsheet_title(help_topic, message); }

void print_into_sheet(void (*print)(), int clear_mode) {
  clear_text_area(3, clear_mode);
  print();
  refresh_output_window();
  output_window = current_text_window;
}

void redraw(void (*print)()) { print_into_sheet(print, 1); }

// The element's data anew: a lens changed meanwhile may have raised the diameter.
bool summarize() {
  const int n = element_edit_state.surface.number();
  element_drawing_record* r = record();
  if (!r || !element_drawing_allowed(n)) return false;
  const double before = r->diameter;
  compute_element_summary(n);
  if (r->diameter > before) element_diameter_grew = 1;
  return true;
}

void put_field_text(cell_event_record& e, const element_drawing_record* r, const element_surface_part* p) {
  if (!e.value.p) return;
  std::snprintf(static_cast<char*>(e.value.p), 160, "%s", element_field_text(e.field_code, r, p).c_str());
}

// The lens whose defaults the defaults sheet edits.
held_surface defaults_lens;

// A line that deleted the element's first surface, or put another lens in place, closes the
// sheets of the element; another lens closes the defaults sheet.
int run_typed_line(const cell_event_record& e, held_surface& held = element_edit_state.surface) {
  if (!e.value.p) return 0;
  const int status = ccl_execute_string(static_cast<const char*>(e.value.p), 1);
  held.close_if_deleted();
  return status;
}

// A choice prompt with the current value preselected: 0 with the answer, or the prompt's status.
int ask_choice(int descriptor, int current, int& answer) {
  ccl_value v{};
  v.type = ccl_type_int;
  v.value.i = current;
  ccl_select_argument_choice(descriptor, v);
  ccl_value chosen{};
  chosen.type = ccl_type_int;
  if (const int status = ccl_prompt_argument(descriptor, chosen); status != 0) return status;
  answer = chosen.type == ccl_type_double ? static_cast<int>(chosen.value.d) : chosen.value.i;
  return 0;
}

int polish_choice(char grade) { return grade ? grade - '0' : 0; }
char polish_of_choice(int n) { return n > 0 ? static_cast<char>('0' + n) : char{0}; }

// Choices the surface and defaults sheets share, into a part and into the defaults alike.
int shared_choice(int code, std::int8_t& polish, std::int8_t& texture, double& coating_grade) {
  int answer = 0;
  int status = no_action;
  switch (code) {
    case 24:
      status = ask_choice(descriptor_polish, polish_choice(static_cast<char>(polish)), answer);
      if (status == 0) polish = polish_of_choice(answer);
      break;
    case 25:
      status = ask_choice(descriptor_texture, texture, answer);
      if (status == 0) texture = static_cast<std::int8_t>(answer);
      break;
    case 37:
      status = ask_choice(descriptor_grade, choice_of_grade(coating_grade), answer);
      if (status == 0) coating_grade = grade_of_choice(answer);
      break;
    default: break;
  }
  return status;
}

int close_level(int sub_code, int& slot_kept, int slot) {
  if (sub_code == close_keep) {
    slot_kept = 1;
    return 0;
  }
  slot_kept = 0;
  restore_lens_slot(slot, sub_code == close_cancel ? 1 : 0);
  return 0;
}

// ---- element sheet

int delete_element() {
  const element_surface_summary* s = current_element.sides;
  char surfaces[32];
  std::snprintf(surfaces, sizeof surfaces, "%d - %d", s[0].surface, s[1].surface);
  if (msg_confirm_loss(msg_delete, {surfaces}) != 0) {
    sink::msg_box(msg_nothing_deleted, {});
    return 0;
  }
  free_element_record(surface_array[element_edit_state.surface.number()].element_record);
  request_level_action_109();
  return 0;
}

int element_choice(int code, element_drawing_record& r) {
  int answer = 0, status = 0;
  switch (code) {
    case 6:
      if ((status = ask_choice(descriptor_stress, r.stress_birefringence, answer)) == 0)
        r.stress_birefringence = static_cast<std::int16_t>(answer);
      break;
    case 8:
      if ((status = ask_choice(descriptor_grade, choice_of_grade(r.bubble_grade), answer)) == 0)
        r.bubble_grade = grade_of_choice(answer);
      break;
    case 9:
      if ((status = ask_choice(descriptor_inhomogeneity, r.inhomogeneity_class, answer)) == 0)
        r.inhomogeneity_class = static_cast<std::int8_t>(answer);
      break;
    case 10:
      if ((status = ask_choice(descriptor_striae, r.striae_class, answer)) == 0)
        r.striae_class = static_cast<std::int8_t>(answer);
      break;
    case 14:
      if ((status = ask_choice(descriptor_texture, r.edge_texture_value_index, answer)) == 0)
        r.edge_texture_value_index = static_cast<std::int8_t>(answer);
      break;
    case 20:
      if ((status = ask_choice(descriptor_datum, r.datum_axis, answer)) == 0)
        r.datum_axis = static_cast<std::int8_t>(answer);
      break;
    default: return no_action;
  }
  if (status != 0) return status;
  redraw(print_element_sheet);
  return 0;
}

int element_action(const cell_event_record& e) {
  element_drawing_record* r = record();
  if (!r) return 0;
  switch (e.field_code) {
    case 19: open_defaults_sheet(); return 0;
    case 11:
    case 12:
      element_edit_state.side = e.field_code - 11;
      push_sheet_level(&surface_sheet_callback, rows_surface, 1);
      msg_prompt(msg_prompt_surface);
      mark_next_level();
      return 0;
    case 17: return delete_element();
    default: return element_choice(e.field_code, *r);
  }
}

int element_value(cell_event_record& e) {
  element_drawing_record* r = record();
  if (!r) return 0;
  if (e.field_code == 4) {
    const double d = e.value_type == 2 ? e.value.d : e.value.i;
    // A negative diameter is refused as any negative number is.
    if (d >= 0 && (d < current_element.sides[0].full_diameter || d < current_element.sides[1].full_diameter)) {
      redraw(print_element_sheet);
      return msg_too_small;
    }
  }
  const int status = store_element_field(e, r, nullptr);
  if (status != 0) redraw(print_element_sheet);
  return status;
}

int show_element() {
  if (!summarize()) {
    // The record went with a lens change: there is nothing left to edit.
    request_level_action_109();
    return 0;
  }
  if (element_diameter_grew) {
    element_diameter_grew = 0;
    sink::msg_box(msg_diameter_raised, {});
  }
  ccl_flag_set(flag_element_sheet_open);
  title_sheet(topic_element, msg_element_title);
  print_into_sheet(print_element_sheet, 0);
  return 0;
}

int close_element(int sub_code) {
  close_level(sub_code, element_edit_state.element_slot_kept, slot_element);
  if (sub_code == close_keep) return 0;
  if (sub_code == 0 && summarize()) draw_element_drawing(element_edit_state.surface.number());
  ccl_flag_clear(flag_element_sheet_open);
  return 0;
}

// ---- surface sheet

int surface_value(cell_event_record& e) {
  element_surface_part* p = part();
  if (!p) return 0;
  if (e.field_code == 30) {
    const double v = e.value_type == 2 ? e.value.d : e.value.i;
    if (v > current_element.sides[element_edit_state.side].irregularity) {
      redraw(print_surface_sheet);
      return msg_irregularity;
    }
  }
  const int status = store_element_field(e, nullptr, p);
  if (status != 0) redraw(print_surface_sheet);
  return status;
}

int surface_action(const cell_event_record& e) {
  element_surface_part* p = part();
  if (!p) return 0;
  int status;
  if (e.field_code == 35) {
    int answer = 0;
    status = ask_choice(descriptor_grade, choice_of_grade(p->imperfection_grade), answer);
    if (status == 0) p->imperfection_grade = grade_of_choice(answer);
  } else {
    status = shared_choice(e.field_code, reinterpret_cast<std::int8_t&>(p->polish_grade), p->texture_value_index,
                           p->coating_grade);
  }
  if (status != 0) return status;
  redraw(print_surface_sheet);
  return 0;
}

int show_surface() {
  if (!summarize()) {
    request_level_action_109();
    return 0;
  }
  if (!element_edit_state.surface_slot_kept) save_lens_slot(slot_surface);
  title_sheet(topic_surface, element_edit_state.side == 0 ? msg_left_title : msg_right_title);
  print_into_sheet(print_surface_sheet, 0);
  return 0;
}

// ---- defaults sheet

int defaults_action(const cell_event_record& e) {
  element_defaults_record& d = element_defaults;
  int status;
  if (e.field_code == 14) {
    int answer = 0;
    status = ask_choice(descriptor_texture, d.flags[1], answer);
    if (status == 0) d.flags[1] = static_cast<std::int8_t>(answer);
  } else {
    status = shared_choice(e.field_code, d.flags[0], d.flags[2], d.lengths[0]);
  }
  if (status != 0) return status;
  d.set = 1;
  redraw(print_defaults_sheet);
  return 0;
}

int defaults_value(cell_event_record& e) {
  const int status = store_element_field(e, nullptr, nullptr);
  if (status == 0) element_defaults.set = 1;
  else redraw(print_defaults_sheet);
  return status;
}

int show_defaults() {
  if (!element_edit_state.defaults_slot_kept) save_lens_slot(slot_defaults);
  ccl_flag_set(flag_element_defaults_sheet_open);
  title_sheet(topic_defaults, msg_defaults_title);
  print_into_sheet(print_defaults_sheet, 0);
  return 0;
}

int close_defaults(int sub_code) {
  close_level(sub_code, element_edit_state.defaults_slot_kept, slot_defaults);
  if (sub_code == close_keep) return 0;
  // Accepted, the defaults are the lens's own; another lens in place has its own.
  if (sub_code == 0 && !defaults_lens.deleted()) element_defaults.set = 1;
  ccl_flag_clear(flag_element_defaults_sheet_open);
  return 0;
}

}  // namespace

int element_sheet_callback(cell_event_record& e) {
  if (e.kind != cell_kind_close && element_edit_state.surface.close_if_deleted()) return 0;
  switch (e.kind) {
    case cell_kind_entered: put_field_text(e, record(), nullptr); return 0;
    case cell_kind_activated: return element_action(e);
    case cell_kind_value: return element_value(e);
    case cell_kind_text: return run_typed_line(e);
    case cell_kind_close: return close_element(e.sub_code);
    case cell_kind_shown: return show_element();
    case cell_kind_cancel: return compare_lens_slot(slot_element);
    default: return 0;
  }
}

int surface_sheet_callback(cell_event_record& e) {
  if (e.kind != cell_kind_close && element_edit_state.surface.close_if_deleted()) return 0;
  switch (e.kind) {
    case cell_kind_entered: put_field_text(e, nullptr, part()); return 0;
    case cell_kind_activated: return surface_action(e);
    case cell_kind_value: return surface_value(e);
    case cell_kind_text: return run_typed_line(e);
    case cell_kind_close: return close_level(e.sub_code, element_edit_state.surface_slot_kept, slot_surface);
    case cell_kind_shown: return show_surface();
    case cell_kind_cancel: return compare_lens_slot(slot_surface);
    default: return 0;
  }
}

int defaults_sheet_callback(cell_event_record& e) {
  if (e.kind != cell_kind_close && defaults_lens.close_if_deleted()) return 0;
  switch (e.kind) {
    case cell_kind_entered: put_field_text(e, nullptr, nullptr); return 0;
    case cell_kind_activated: return defaults_action(e);
    case cell_kind_value: return defaults_value(e);
    case cell_kind_text: return run_typed_line(e, defaults_lens);
    case cell_kind_close: return close_defaults(e.sub_code);
    case cell_kind_shown: return show_defaults();
    case cell_kind_cancel: return compare_lens_slot(slot_defaults);
    default: return 0;
  }
}

int open_element_sheet(int n) {
  const bool saved_here = !element_edit_state.element_slot_kept;
  if (saved_here) save_lens_slot(slot_element);
  if (const int status = element_drawing_prepare(n)) {
    if (saved_here) restore_lens_slot(slot_element, 0);
    return status;
  }
  element_edit_state.surface.hold(n);
  push_sheet_level(&element_sheet_callback, rows_element, 1);
  msg_prompt(msg_prompt_element);
  mark_next_level();
  set_level_start_field(element_field(4, 0), 0);
  return 0;
}

void open_defaults_sheet() {
  defaults_lens.hold_lens();
  push_sheet_level(&defaults_sheet_callback, rows_defaults, 1);
  msg_prompt(msg_prompt_defaults);
  mark_next_level();
}

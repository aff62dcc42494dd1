// The optimization conditions as a spreadsheet: the damping values, the stop change, the
// operand procedure, the derivative settings and the three switches. Every edit runs the
// conditions command of its field, so the sheet takes exactly what the typed command takes;
// Cancel brings the lens, conditions included, back from the sheet's undo copy.

#include "optimize/opt_conditions_sheet.h"

#include <cstdio>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "optimize/optimize.h"
#include "textout/textout.h"

namespace {

constexpr int msg_prompt_sheet = -763, msg_title = -3029, topic = -1036;
constexpr int field_procedure = 548, text_kind = 0x1800, procedure_width = 23;
constexpr int field_auto_steps = 545, field_derivative_scaling = 546, field_plain_sum = 547;

sheet_undo_copy undo{-1532};

struct number_row {
  int label, field;
  double opt_conditions_record::*value;
  const char* keyword;
};
// Fields 535-540 are the conditions commands of the same numbers.
constexpr number_row number_rows[] = {
    {-3013, 535, &opt_conditions_record::damping, "OPDF"},
    {-3014, 536, &opt_conditions_record::initial_damping, "OPDS"},
    {-3015, 537, &opt_conditions_record::damping_scale, "OPDM"},
    {-3018, 540, &opt_conditions_record::stop_change, "OPST"},
    {-3016, 538, &opt_conditions_record::derivative_increment, "OPDI"},
    {-3017, 539, &opt_conditions_record::penalty_weight, "OPBW"},
};

struct switch_row {
  int label, field, off, on;
  byte_t opt_conditions_record::*value;
  const char* keyword;
};
constexpr switch_row switch_rows[] = {
    {-3096, field_derivative_scaling, -3020, -3021, &opt_conditions_record::derivative_scaling, "OPVD"},
    {-3019, field_auto_steps, -3020, -3021, &opt_conditions_record::auto_steps, "OPVI"},
    {-3121, field_plain_sum, -3123, -3124, &opt_conditions_record::plain_sum, "OPSS"},
};

opt_conditions_record& record() { return *ensure_opt_conditions(); }

const number_row* number_of(int field) {
  for (const number_row& r : number_rows)
    if (r.field == field) return &r;
  return nullptr;
}

const switch_row* switch_of(int field) {
  for (const switch_row& r : switch_rows)
    if (r.field == field) return &r;
  return nullptr;
}

// A label and its value apart by a blank at least: a number as wide as its field
// (1.0000e+300) ran into the label.
void print_number_row(const number_row& r, const char* end) {
  sink::print_label(r.label, 0);
  begin_output_field(r.field, 0);
  print_number(record().*r.value);
  print_text(end);
}

void print_switch_row(const switch_row& r, const char* end) {
  const bool on = record().*r.value != 0;
  sink::print_label(r.label, 0);
  msg_print_field(r.field, ccl_off, on ? 0 : 1, r.off);
  print_blanks(2);
  msg_print_field(r.field, ccl_on, on ? 1 : 0, r.on);
  print_text(end);
}

int draw(bool clear) {
  if (clear) clear_text_area(3, 1);
  set_spreadsheet_title(topic, msg_title);
  for (int k = 0; k < 4; ++k) print_number_row(number_rows[k], "@\n");
  sink::print_label(-3025, 0);
  begin_output_field(text_kind | field_procedure, 0);
  print_padded(record().operand_procedure, procedure_width, 0);
  print_text("@@\n");
  print_number_row(number_rows[4], "@\n");
  print_number_row(number_rows[5], "@\n");
  print_switch_row(switch_rows[0], "@\n");
  print_switch_row(switch_rows[1], "@\n");
  print_switch_row(switch_rows[2], "@@\n");
  const int status = refresh_output_window();
  // What commands typed into the sheet print goes to the window, not into the sheet.
  output_window = current_text_window;
  return status;
}

int run_condition(const std::string& text) { return ccl_execute_string(text.c_str(), 0); }

int value_event(const cell_event_record& event) {
  if (const number_row* r = number_of(event.field_code)) {
    const double v = event.value_type == 1 ? event.value.i : event.value.d;
    return run_condition(std::string(r->keyword) + " " + round_trip_number(v));
  }
  // The procedure goes through the command, which takes only a procedure's name.
  if (event.field_code == field_procedure && event.value_type == 3)
    return run_condition("OPOC " + ccl_quoted_text(entered_text.data()));
  return 0;
}

int activated_event(const cell_event_record& event) {
  const switch_row* r = switch_of(event.field_code);
  if (!r) return 0;
  return run_condition(std::string(r->keyword) + (event.row == ccl_on ? " On" : " Off"));
}

void entered_event(const cell_event_record& event) {
  char* text = static_cast<char*>(event.value.p);
  if (!text) return;
  if (const number_row* r = number_of(event.field_code))
    std::snprintf(text, entered_text.size(), "%s", format_number(record().*r->value, 2, 0));
  else if (event.field_code == field_procedure)
    std::snprintf(text, entered_text.size(), "%s", record().operand_procedure);
}

}  // namespace

int opt_conditions_sheet_callback(cell_event_record& event) {
  int status = 0;
  switch (event.kind) {
    case cell_kind_shown:
      undo.take();
      ccl_flag_set(flag_condition_sheet_open);
      return draw(false);
    case cell_kind_cancel: return undo.differs();
    case cell_kind_close:
      if (!undo.close(event.sub_code)) ccl_flag_clear(flag_condition_sheet_open);
      return 0;
    case cell_kind_entered: entered_event(event); return 0;
    case cell_kind_activated: status = activated_event(event); break;
    case cell_kind_value: status = value_event(event); break;
    case cell_kind_text:
      status = event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 0) : 0;
      break;
    default: break;
  }
  if (status != 0) return status;
  return draw(true);
}

int open_optimization_conditions_sheet() {
  push_sheet_level(&opt_conditions_sheet_callback, 10, 0);
  mark_next_level();
  msg_prompt(msg_prompt_sheet);
  return 0;
}

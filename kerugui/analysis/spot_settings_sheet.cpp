#include "analysis/spot_settings_sheet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/spot_settings.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

// Opened by the command (closing then lists the spot diagram); closed only to be opened
// again (the lens slot stays); the lens was compared with its slot before leaving.
byte_t spot_sheet_from_command = 0;
byte_t spot_sheet_keep_slot = 0;
byte_t spot_sheet_compared = 0;

enum spot_field : int {
  field_divisions = 567,
  field_size_x = 568,
  field_size_y = 569,
  field_polychromatic = 570,
  field_apodisation = 571,
  field_pv_limit = 573,
  field_frequency = 574,
  field_display = 575,
};

constexpr int lens_slot = -1525;
constexpr int divisions_descriptor = 309;
constexpr int prompt_bit = 0x4000, skip_bit = 0x8000;
constexpr int topic_command = -1024, topic_other = -1025;
constexpr int msg_title_command = -2606, msg_title_other = -2587;
constexpr int msg_off = -2594, msg_on = -2595;

// Labels padded so that the values and items of all rows start in one column.
void label(int message) { print_padded(msg_lookup(message, nullptr), 20, 0); }

void on_off_items(int field, bool on) {
  msg_print_field(field, 0, on ? 0 : 1, msg_off);
  print_blanks(2);
  msg_print_field(field, 1, on ? 1 : 0, msg_on);
}

void value_row(int message, int code, double value) {
  label(message);
  begin_output_field(code, 0);
  print_number(value);
  print_text("@\n");
}

void choice_row(int message, int field, bool on) {
  label(message);
  on_off_items(field, on);
  print_text("@\n");
}

void draw_sheet(bool clear) {
  if (clear) clear_text_area(3, 1);
  const spot_settings_record& s = spot_settings_in_force();
  set_spreadsheet_title(spot_sheet_from_command ? topic_command : topic_other,
                        spot_sheet_from_command ? msg_title_command : msg_title_other);
  // Without apodisation the sizes are shown but cannot be edited.
  const int locked = s.apod_kind == 0 ? skip_bit : 0;
  value_row(-2588, prompt_bit | field_divisions, s.grid_divisions);
  choice_row(-2591, field_polychromatic, s.polychromatic != 0);
  choice_row(-2592, field_apodisation, s.apod_kind != 0);
  value_row(-2589, locked | field_size_x, s.apod_size_x);
  value_row(-2590, locked | field_size_y, s.apod_size_y);
  choice_row(-2678, field_display, s.sdsa != 0);
  value_row(-2602, field_pv_limit, s.mtf_pv_limit);
  value_row(-2647, field_frequency, s.mtf_frequency);
  refresh_output_window();
  output_window = current_text_window;
}

// The divisions chosen from their list, the current value preselected.
int prompt_divisions(spot_settings_record& s) {
  ccl_load_argument_list(divisions_descriptor);
  for (int k = 0; k < ccl_list_count; ++k) {
    const char* text = ccl_list[k].text ? ccl_list[k].text : skip_item_key(ccl_list[k].name);
    if (!text || std::fabs(std::strtod(text, nullptr) - s.grid_divisions) > 1e-40) continue;
    ccl_value current{};
    current.type = ccl_type_double;
    current.value.d = s.grid_divisions;
    ccl_select_argument_choice(divisions_descriptor, current);
    break;
  }
  ccl_value answer{};
  answer.type = ccl_type_double;
  if (const int status = ccl_prompt_argument(divisions_descriptor, answer); status != 0) return status;
  const double v = answer.type == ccl_type_int ? answer.value.i : answer.value.d;
  if (std::fabs(v) > 0 && !spot_value_refused("SDAD", std::fabs(v))) s.grid_divisions = std::fabs(v);
  return 0;
}

// A click on an item; false when the spot diagram stays valid.
bool clicked(int field, int item, spot_settings_record& s, int& status) {
  switch (field) {
    case field_polychromatic: s.polychromatic = item == 1; return true;
    case field_apodisation: s.apod_kind = item == 1 ? 1 : 0; return true;
    case field_display: s.sdsa = item == 1; return false;
    case field_divisions: status = prompt_divisions(s); return true;
    default: return true;
  }
}

// The keyword that sets each number cell's value typed: a value it refuses, the cell refuses
// in its words.
const char* keyword_of(int field) {
  switch (field) {
    case field_divisions: return "SDAD";
    case field_size_x: return "SDGX";
    case field_size_y: return "SDGY";
    case field_pv_limit: return "SDMS";
    default: return "SDTF";
  }
}

// A typed number, taken when its command would take it. False when the spot diagram stays valid,
// or when the value is refused (status then holds the refusal).
bool entered(int field, double v, spot_settings_record& s, int& status) {
  if (spot_value_refused(keyword_of(field), v)) {
    status = status_prepared;
    return false;
  }
  switch (field) {
    case field_divisions: s.grid_divisions = v; return true;
    case field_size_x: s.apod_size_x = v; return true;
    case field_size_y: s.apod_size_y = v; return true;
    case field_pv_limit: s.mtf_pv_limit = v; return false;
    case field_frequency: s.mtf_frequency = v; return false;
    default: return true;
  }
}

int closing(int sub_code) {
  if (sub_code == 1) {
    spot_sheet_keep_slot = 1;
    return 0;
  }
  spot_sheet_keep_slot = 0;
  restore_lens_slot(lens_slot, sub_code == -1 ? 1 : 0);
  ccl_flag_clear(flag_condition_sheet_open);
  int status = 0;
  if (sub_code == 0 && spot_sheet_from_command && !spot_sheet_compared) status = ccl_execute_string("spd", 0);
  spot_sheet_from_command = 0;
  spot_sheet_compared = 0;
  return status;
}

}  // namespace

int spot_settings_sheet_callback(cell_event_record& event) {
  spot_settings_record& s = spot_settings_in_force();
  bool invalidate = true;
  int status = 0;
  switch (event.kind) {
    case cell_kind_shown:
      if (!spot_sheet_keep_slot) save_lens_slot(lens_slot);
      ccl_flag_set(flag_condition_sheet_open);
      draw_sheet(false);
      return 0;
    case cell_kind_entered: {
      const double* value = event.field_code == field_divisions   ? &s.grid_divisions
                            : event.field_code == field_size_x    ? &s.apod_size_x
                            : event.field_code == field_size_y    ? &s.apod_size_y
                            : event.field_code == field_pv_limit  ? &s.mtf_pv_limit
                            : event.field_code == field_frequency ? &s.mtf_frequency
                                                                  : nullptr;
      if (value && event.value.p)
        std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%s", format_number(*value, 2, 0));
      return 0;
    }
    case cell_kind_activated:
      invalidate = clicked(event.field_code, event.row, s, status);
      if (status != 0) return status;
      break;
    case cell_kind_value:
      invalidate = entered(event.field_code, event.value_type == 1 ? event.value.i : event.value.d, s, status);
      if (status != 0) return status;
      break;
    case cell_kind_text:
      status = event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 0) : 0;
      if (status != 0) return status;
      break;
    case cell_kind_close: return closing(event.sub_code);
    case cell_kind_cancel:
      status = compare_lens_slot(lens_slot);
      if (status != status_cancelled) spot_sheet_compared = 1;
      return status;
    default: break;
  }
  if (invalidate) {
    ccl_flag_clear(flag_spot_diagram_valid);
    ccl_flag_clear(flag_spot_results_valid);
  }
  draw_sheet(true);
  return 0;
}

int open_spot_settings_sheet() {
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  spot_sheet_from_command = 1;
  push_sheet_level(&spot_settings_sheet_callback, 8, 0);
  mark_next_level();
  msg_prompt(msg_spot_settings_prompt);
  return 0;
}

// The system-data sheet: units, ray aiming, reference sphere, aperture check, designer,
// afocal and AMO modes, the pupil and OPD switches, the global-coordinate surface,
// temperature and pressure, kept in an undo slot while it is open. Cells that the present
// modes make meaningless are skipped by the cursor.

#include <cmath>
#include <cstdio>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/lens_sub_sheets.h"
#include "lensentry/sheet_undo.h"
#include "textout/textout.h"

namespace {

sheet_undo_copy undo{-1523};
constexpr int msg_prompt_sheet = -850, msg_title = -852, topic = -1041, msg_heading = -854;
constexpr int button = 12 << 11, number_cell = 0, unit_number_cell = 8 << 11, text_cell = 1 << 11, skip = 0x8000;
enum field : int {
  f_units = 474,
  f_temperature = 478,
  f_pressure = 479,
  f_global_surface = 487,
  f_amo = 488,
  f_afocal = 489,
  f_designer = 492,
  f_reference_sphere = 550,
  f_ray_aiming = 552,
  f_opd_waves = 554,
  f_aperture_check = 555,
  f_epxy = 557,
  f_zrxr = 560,
  f_sasd = 564,
  f_extended_angle = 565,
  f_evza = 566,
};
constexpr int descriptor_units = 786, descriptor_amo = 282, descriptor_reference_sphere = 1496,
              descriptor_ray_aiming = 921, descriptor_aperture_check = 306;
constexpr int extended_aperture_aiming = 4;
constexpr int discard_edits = -1;
constexpr double tiny = 1e-40;

struct named_unit {
  double mm;
  const char* shown;  // in the sheet
  const char* typed;  // offered for editing
};
constexpr named_unit named_units[] = {
    {1, "mm", "mm"}, {10, "cm", "cm"}, {25.4, "in", "in"}, {0.001, "@vm", "@vm"}, {1000, "  m ", "m"},
};

const named_unit* unit_name() {
  for (const named_unit& u : named_units)
    if (std::fabs(lens_unit_mm - u.mm) <= tiny) return &u;
  return nullptr;
}

// A cell, or the same field the cursor passes over.
void cell(int code, bool skipped) { begin_output_field(skipped ? skip + (code & 0x7FF) : code, 0); }

void message_cell(int code, int message, bool skipped = false) {
  cell(code, skipped);
  msg_print(message);
}

// An off/on pair of option fields, the present state marked.
void switch_pair(int code, bool on, int off_message, int on_message) {
  msg_print_field(code, 0, on ? 0 : 1, off_message);
  print_blanks(1);
  msg_print_field(code, 1, on ? 1 : 0, on_message);
}

void bar() { print_text(" | "); }

void render() {
  clear_text_area(3, 1);
  set_spreadsheet_title(topic, msg_title);
  msg_print(msg_heading);
  print_text("@\n");
  // 1: afocal switch, units
  message_cell(button + f_afocal, afocal_mode ? -808 : -809);
  bar();
  msg_print(-856);
  if (const named_unit* u = unit_name()) {
    print_blanks(7);
    cell(button + f_units, false);
    print_formatted(" %s ", u->shown);
  } else {
    print_blanks(1);
    cell(unit_number_cell + f_units, false);
    print_number(lens_unit_mm);
  }
  print_text("@\n");
  // 2: ray aiming, extended-aperture angle
  msg_print(-1144);
  print_blanks(1);
  message_cell(button + f_ray_aiming, ray_aim_mode >= 0 && ray_aim_mode <= 5 ? -1145 - ray_aim_mode : -1146);
  bar();
  const bool no_extended = ray_aim_mode != extended_aperture_aiming;
  if (no_extended) begin_output_field(skip + f_extended_angle, 0);
  msg_print(-1153);
  print_blanks(1);
  cell(number_cell + f_extended_angle, no_extended);
  print_number(extended_aperture_angle);
  print_text("@\n");
  // 3: reference sphere, aperture check
  if (afocal_mode) begin_output_field(skip + f_reference_sphere, 0);
  msg_print(-939);
  print_blanks(1);
  message_cell(button + f_reference_sphere,
               ref_sphere_mode == 1   ? -940
               : ref_sphere_mode == 2 ? -942
                                      : -941,
               afocal_mode);
  bar();
  msg_print(-1154);
  print_blanks(1);
  message_cell(button + f_aperture_check, !aperture_check ? -1155 : cond_grck ? -1157 : -1156);
  print_text(" |@\n");
  // 4: designer, AMO
  msg_print(-855);
  print_blanks(1);
  cell(text_cell + f_designer, false);
  print_padded(lens_designer, 10, 0);
  bar();
  msg_print(-853);
  print_blanks(1);
  message_cell(button + f_amo, cond_amo == 0 ? -796 : cond_amo == 1 ? -797 : -798);
  print_text("@\n");
  // 5: OPD in waves
  print_blanks(39);
  bar();
  msg_print(-860);
  switch_pair(f_opd_waves, opd_in_waves != 0, -846, -847);
  print_text("@\n");
  // 6: first pupil coordinate, global-coordinate surface
  msg_print(-1136);
  switch_pair(f_zrxr, cond_zrxr != 0, -1138, -1137);
  bar();
  msg_print(-1141);
  cell(number_cell + f_global_surface, false);
  print_formatted(" %3d ", global_coord_surface);
  print_text("@\n");
  // 7: pupil from x and y, source distance
  msg_print(-1094);
  switch_pair(f_epxy, cond_epxy != 0, -1100, -1101);
  bar();
  const bool no_sasd = ray_aim_mode > 1;
  if (no_sasd) begin_output_field(skip + f_sasd, 0);
  msg_print(-970);
  print_blanks(1);
  cell(number_cell + f_sasd, no_sasd);
  print_number(cond_sasd);
  print_text("@\n");
  // 8: temperature and pressure, zero of field angles
  msg_print(-1151);
  print_blanks(1);
  cell(number_cell + f_temperature, false);
  print_number(lens_temperature);
  print_blanks(1);
  msg_print(-1152);
  print_blanks(1);
  cell(number_cell + f_pressure, false);
  print_number(air_pressure);
  bar();
  const bool no_evza = !(image_surface >= 0 && surface_at(image_surface).surface_type > 0 && !afocal_mode);
  if (no_evza) begin_output_field(skip + f_evza, 0);
  msg_print(-1285);
  print_text("@");
  message_cell(button + f_evza, cond_evza ? -1286 : -1287, no_evza);
  print_text("@\n");
  refresh_output_window();
  output_window = current_text_window;
}

// The user's choice from a list, its present value marked; false when cancelled.
bool choose(int descriptor, double present, double& chosen) {
  const bool real = descriptor == descriptor_units;
  ccl_value v{};
  v.type = real ? ccl_type_double : ccl_type_int;
  if (real) v.value.d = present;
  else v.value.i = static_cast<int>(present);
  ccl_select_argument_choice(descriptor, v);
  ccl_value answer{};
  answer.type = v.type;
  if (ccl_prompt_argument(descriptor, answer) != 0) return false;
  chosen = answer.type == ccl_type_int ? answer.value.i : answer.value.d;
  return true;
}

void set_aperture_check(int choice) {
  aperture_check = choice != 0;
  cond_grck = choice == 2;
}

// Returns whether the lens set-up must follow.
bool button_event(const cell_event_record& event) {
  double c = 0;
  switch (event.field_code) {
    case f_units:
      if (choose(descriptor_units, lens_unit_mm, c) && c > 0) lens_unit_mm = c;
      return true;
    case f_amo:
      if (choose(descriptor_amo, cond_amo, c)) cond_amo = static_cast<byte_t>(c);
      return false;
    case f_afocal:
      afocal_mode = !afocal_mode;
      if (afocal_mode && cond_amo == 0) cond_amo = 1;
      if (!afocal_mode && cond_amo == 1) cond_amo = 0;
      return true;
    case f_reference_sphere:
      if (choose(descriptor_reference_sphere, ref_sphere_mode, c) && c >= 0 && c <= 2)
        ref_sphere_mode = static_cast<byte_t>(c);
      return true;
    case f_ray_aiming:
      if (choose(descriptor_ray_aiming, ray_aim_mode, c)) {
        ray_aim_mode = static_cast<int>(c);
        telecentric_mode = 0;
        extended_aperture_mode = 0;
        wide_angle_mode = 0;
      }
      return true;
    case f_aperture_check:
      if (choose(descriptor_aperture_check, !aperture_check ? 0 : cond_grck ? 2 : 1, c))
        set_aperture_check(static_cast<int>(c));
      return true;
    case f_opd_waves: opd_in_waves = event.row != 0; return true;
    case f_epxy: cond_epxy = event.row != 0; return true;
    case f_zrxr: cond_zrxr = event.row != 0; return true;
    case f_evza: cond_evza = !cond_evza; return true;
    default: return false;
  }
}

// The units and global-surface cells take what UNI and GCS take and refuse what they refuse,
// with their words: the command itself runs on the value, unheard as every sheet's command.
int run_as_command(int field_code, const std::string& value) {
  const bool heard = ccl_flag_test(flag_lens_echo_off) == 0;
  ccl_flag_set(flag_lens_echo_off);
  const std::string line = std::string(field_code == f_units ? "UNI " : "GCS ") + value;
  const int status = ccl_execute_string(line.c_str(), 1);
  if (heard) ccl_flag_clear(flag_lens_echo_off);
  return status;
}

// A line typed on the units or global-surface cell that is no command is the cell's value:
// on the units button a number would otherwise run as a line of its own and vanish.
bool typed_value(const cell_event_record& event, const std::string& text) {
  if (event.field_code != f_units && event.field_code != f_global_surface) return false;
  using namespace lens_sheet_detail;
  return ccl_find_command_in_context(first_word(text).c_str(), lens_context) < 0;
}

std::string value_text(const cell_event_record& event) {
  if (event.value_type == 1) return std::to_string(event.value.i);
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", event.value.d);
  return text;
}

void set_temperature(double v) {
  if (confirm_temperature_change() == 0) return;
  previous_temperature = lens_temperature;
  thermal_pending = 1;
  lens_temperature = v;
  indices_changed = 1;
}

bool value_event(const cell_event_record& event) {
  const double v = event.value_type == 1 ? event.value.i : event.value.d;
  switch (event.field_code) {
    case f_pressure:
      // Taken and refused as PRE takes and refuses it, with its words.
      if (system_value_refused(event.field_code, v)) return false;
      air_pressure = v;
      indices_changed = 1;
      return true;
    case f_temperature:
      if (system_value_refused(f_temperature, v)) return false;
      set_temperature(v);
      return true;
    case f_designer:
      if (event.value_type == 3) {
        copy_field(lens_designer, lens_designer_capacity, entered_text.data());
        copy_field(lens_designer_copy, lens_designer_capacity, lens_designer);
      }
      return true;
    case f_sasd: cond_sasd = v; return true;
    case f_extended_angle:
      if (v >= 1 && v <= 180) extended_aperture_angle = v;
      return false;
    default: return false;
  }
}

void entered_event(const cell_event_record& event) {
  char* text = static_cast<char*>(event.value.p);
  if (!text) return;
  const std::size_t size = entered_text.size();
  switch (event.field_code) {
    case f_units:
      if (const named_unit* u = unit_name()) std::snprintf(text, size, "%s", u->typed);
      else std::snprintf(text, size, "%s", format_number(lens_unit_mm, 2, 0));
      break;
    case f_temperature: std::snprintf(text, size, "%s", format_number(lens_temperature, 2, 0)); break;
    case f_pressure: std::snprintf(text, size, "%s", format_number(air_pressure, 2, 0)); break;
    case f_sasd: std::snprintf(text, size, "%s", format_number(cond_sasd, 2, 0)); break;
    case f_extended_angle: std::snprintf(text, size, "%s", format_number(extended_aperture_angle, 2, 0)); break;
    case f_global_surface: std::snprintf(text, size, "%d", global_coord_surface); break;
    case f_designer: std::snprintf(text, size, "%s", lens_designer); break;
    default: break;
  }
}

int system_data_sheet_callback(cell_event_record& event) {
  bool setup = true;
  switch (event.kind) {
    case cell_kind_shown:
      undo.take();
      ccl_flag_set(flag_condition_sheet_open);
      render();
      return 0;
    case cell_kind_close:
      if (undo.suspends(event.sub_code)) return 0;
      if (event.sub_code == discard_edits) ccl_flag_clear(flag_condition_sheet_open);
      undo.release(event.sub_code);
      return 0;
    case cell_kind_cancel: return undo.differs();
    case cell_kind_entered: entered_event(event); return 0;
    case cell_kind_activated: setup = button_event(event); break;
    case cell_kind_value:
      if (event.field_code == f_units || event.field_code == f_global_surface) {
        const int status = run_as_command(event.field_code, value_text(event));
        render();
        return status;
      }
      setup = value_event(event);
      break;
    case cell_kind_text: {
      if (!event.value.p) return 0;
      const std::string text = static_cast<const char*>(event.value.p);
      if (typed_value(event, text)) {
        const int status = run_as_command(event.field_code, text);
        render();
        return status;
      }
      if (const int status = ccl_execute_string(text.c_str(), 0); status != 0) return status;
      setup = false;
      break;
    }
    default: return 0;
  }
  tolerance_tables_stale = 1;
  if (setup) return setup_and_redraw(0, render);
  render();
  return 0;
}

}  // namespace

int open_system_data_sheet() {
  push_sheet_level(&system_data_sheet_callback, 10, 0);
  mark_next_level();
  level_runs_cell_commands();
  msg_prompt(msg_prompt_sheet);
  return 0;
}

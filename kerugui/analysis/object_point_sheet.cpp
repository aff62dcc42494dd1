#include "analysis/object_point_sheet.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

enum object_field : int { field_fby = 2, field_fbx = 3, field_fbz = 4, field_wavelength = 6 };

constexpr int lens_slot = -1585;
constexpr int msg_prompt_opened = -2679, msg_title = -2680, topic_object_point = -1071;
// The label printed before the wavelength cell.
constexpr int msg_wavelength_label = -2689;

// Closed only to be opened again: the lens slot stays.
byte_t object_sheet_keep_slot = 0;

// The lens file of the undo slot does not hold the object point or the current wavelength:
// this copy of them, taken at the open, is what a cancel puts back.
struct object_point_copy {
  double coordinates[3] = {};
  std::int32_t wavelength = 0;
};
object_point_copy opened_with;

void take_copy() {
  std::copy_n(ref_ray_settings, 3, opened_with.coordinates);
  opened_with.wavelength = current_wavelength;
}

bool changed_since_copy() {
  return !std::equal(std::begin(opened_with.coordinates), std::end(opened_with.coordinates), ref_ray_settings) ||
         opened_with.wavelength != current_wavelength;
}

// A new object point or wavelength leaves the chief ray and the spot results behind.
void invalidate_traces() {
  for (const int flag : {flag_chief_ray_valid, flag_spot_diagram_valid, flag_spot_results_valid, flag_spot_store_valid})
    ccl_flag_clear(flag);
}

void restore_copy() {
  std::copy_n(opened_with.coordinates, 3, ref_ray_settings);
  current_wavelength = opened_with.wavelength;
  invalidate_traces();
}

// A change of the object point alone still asks before a cancel throws it away.
int cancel_answer() { return compare_lens_slot(lens_slot, changed_since_copy()); }

double* coordinate(int field) {
  switch (field) {
    case field_fby: return &ref_ray_settings[1];
    case field_fbx: return &ref_ray_settings[0];
    case field_fbz: return &ref_ray_settings[2];
    default: return nullptr;
  }
}

constexpr int skip_bit = 0x8000;

bool locked() { return ref_ray_start_mode != 0; }

// A locked coordinate is shown with the skip bit and followed by a skip field, so the cursor
// passes over it.
void skip_field_if_locked() {
  if (locked()) begin_output_field(skip_bit, 0);
}

void coordinate_cell(int field) {
  begin_output_field(locked() ? skip_bit | field : field, 0);
  print_number(*coordinate(field));
  skip_field_if_locked();
}

// Fourteen blanks, then the three coordinates, each a number of eleven characters and the
// blanks of its message after it.
const column_layout coordinate_rows{
    "object point spreadsheet", {{21, -2684}}, " {14}[ 0-9.-]{11}", {{"FBY", 15}, {"FBX", 15}, {"FBZ", 12}}, 14};

void draw_sheet(bool clear) {
  if (clear) clear_text_area(3, 1);
  set_spreadsheet_title(topic_object_point, msg_title);
  skip_field_if_locked();
  print_column_headings(coordinate_rows);
  print_newline();
  print_blanks(14);
  coordinate_cell(field_fby);
  msg_print(-2685);
  coordinate_cell(field_fbx);
  msg_print(-2686);
  coordinate_cell(field_fbz);
  msg_print(-2687);
  print_text("@\n");
  print_blanks(num_wavelengths >= 100 ? 18 : 19);
  msg_print(-2689);
  begin_output_field(field_wavelength, 0);
  const char* format = num_wavelengths < 10 ? " %1d " : num_wavelengths < 100 ? " %2d " : " %3d ";
  print_formatted(format, current_wavelength + 1);
  const double wavelength =
      current_wavelength < num_wavelengths ? wavelength_table[current_wavelength].wavelength : 0.0;
  msg_print(-2690, {message_arg(format_number(wavelength, 6, 2))});
  print_newline();
  refresh_output_window();
  output_window = current_text_window;
}

// A typed value: 1 when it changed the object point or wavelength, 0 when it changed
// nothing, or the status of its refusal.
int entered(const cell_event_record& event) {
  if (double* c = coordinate(event.field_code)) {
    if (locked()) return 0;
    *c = event.value_type == 1 ? event.value.i : event.value.d;
    return 1;
  }
  if (event.field_code != field_wavelength) return 0;
  const int n = cell_event_int(event);
  if (n < 1 || n > num_wavelengths) return refuse_cell_range(msg_wavelength_label, 1, num_wavelengths, n);
  current_wavelength = n - 1;
  return 1;
}

int closing(int sub_code) {
  if (sub_code == 1) {
    object_sheet_keep_slot = 1;
    return 0;
  }
  object_sheet_keep_slot = 0;
  restore_lens_slot(lens_slot, sub_code == -1 ? 1 : 0);
  if (sub_code == -1) restore_copy();
  ccl_flag_clear(flag_object_point_sheet_open);
  return 0;
}

}  // namespace

int object_point_sheet_callback(cell_event_record& event) {
  switch (event.kind) {
    case cell_kind_shown:
      if (!object_sheet_keep_slot) {
        save_lens_slot(lens_slot);
        take_copy();
      }
      ccl_flag_set(flag_object_point_sheet_open);
      draw_sheet(false);
      return 0;
    case cell_kind_entered:
      if (!event.value.p) return 0;
      if (const double* c = coordinate(event.field_code))
        std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%s", format_number(*c, 2, 0));
      else if (event.field_code == field_wavelength)
        std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%d", current_wavelength + 1);
      return 0;
    case cell_kind_value: {
      const int entry = entered(event);
      if (entry < 0) return entry;
      if (entry == 1) invalidate_traces();
      break;
    }
    case cell_kind_text:
      if (event.value.p) {
        if (const int status = ccl_execute_string(static_cast<const char*>(event.value.p), 0); status != 0)
          return status;
      }
      break;
    case cell_kind_close: return closing(event.sub_code);
    case cell_kind_cancel: return cancel_answer();
    default: break;
  }
  draw_sheet(true);
  return 0;
}

int open_object_point_sheet() {
  push_sheet_level(&object_point_sheet_callback, 3, 0);
  mark_next_level();
  msg_prompt(msg_prompt_opened);
  return 0;
}

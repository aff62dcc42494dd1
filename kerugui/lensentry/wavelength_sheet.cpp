// The wavelengths spreadsheet: one row per wavelength with its weight and a mark of the
// current one. Rows are inserted, deleted, reversed, cut, copied and pasted within the
// sheet, whose clipboard lives only while it is open; the lens as it was at the open is
// kept in an undo slot.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/lens_sub_sheets.h"
#include "lensentry/sheet_undo.h"
#include "textout/textout.h"

namespace {

constexpr int msg_prompt_sheet = -518, msg_title = -849, topic = -1039, msg_heading = -539;

// Between the rules: "%3d " with the row, the wavelength and the weight cells of eleven
// characters, and the mark of the current wavelength.
const column_layout wavelength_rows{"wavelengths spreadsheet",
                                    {{0, msg_heading}},
                                    "  \\|",
                                    {{"WVL", 8}, {"WAVELENGTH", 16}, {"WEIGHT", 15}, {"CURRENT", 10}}};
constexpr int msg_wavelength_range = -893, msg_last_wavelength = -522, msg_wavelength_count = -524;
constexpr int field_wavelength = 494, field_weight = 495, field_current = 2025, field_row_number = 0x6800;
constexpr int value_cell_code = 0x41EE;
constexpr int row_insert = 1, row_delete = 2, row_reverse = 12, row_cut = 13, row_copy = 14, row_paste = 15;
constexpr int discard_edits = -1;
constexpr int descriptor_standard_lines = 1502;
constexpr double e_line = 0.546074;

sheet_undo_copy undo{-1512};
// The lens slot does not hold which wavelength is current; a discarding close puts it back.
int current_at_open = 0;
std::vector<wavelength_entry> clipboard;

void box(int message, message_args args = {}) { sink::msg_box(message, args); }

int most_wavelengths() { return std::min(wavelength_capacity, pref_int(pref_max_wavelengths, 0)); }

void wavelengths_changed() {
  glass_table_changed = 1;
  item_dimensions_stale = 1;
}

// True (and the box shown) while a table glass holds the wavelengths.
bool held() {
  if (!wavelengths_held_by_table_glass()) return false;
  box(msg_table_glass_indices);
  return true;
}

void render() {
  clear_text_area(3, 1);
  set_spreadsheet_title(topic, msg_title);
  print_blanks(2);
  print_text("`");
  print_blanks(45);
  print_text("`\n");
  print_column_headings(wavelength_rows);
  print_text("`\n");
  for (int j = 0; j < num_wavelengths; ++j) {
    print_blanks(2);
    print_text("|");
    if (current_configuration == 1) begin_output_field(field_row_number, j);
    print_formatted("%3d ", j + 1);
    print_text("|   ");
    print_value_cell(value_cell_code, j, wavelength_table[j].wavelength);
    print_text("  | ");
    print_value_cell(field_weight, j, wavelength_table[j].weight);
    print_text(" |");
    print_blanks(4);
    msg_print_field(field_current, j, j == current_wavelength ? 1 : 0, 0);
    print_blanks(3);
    print_text("|`\n");
  }
  refresh_output_window();
  output_window = current_text_window;
}

// Opens rows at position `at`, moving the rows behind up; the current wavelength stays the
// wavelength it was.
void open_rows(int at, int n) {
  for (int k = num_wavelengths - 1; k >= at; --k) wavelength_table[k + n] = wavelength_table[k];
  num_wavelengths += n;
  if (current_wavelength >= at) current_wavelength += n;
}

int insert_row(int first, int last, int sub_code) {
  if (held()) return 0;
  if (num_wavelengths >= most_wavelengths()) {
    box(msg_wavelength_count, {num_wavelengths});
    return 0;
  }
  const int at = sub_code != 0 ? last + 1 : first;
  open_rows(at, 1);
  const double weight = std::fabs(pref_real(pref_weight_default, 0));
  wavelength_table[at] = {default_wavelength(), weight > 0 ? weight : 1.0};
  wavelengths_changed();
  return 0;
}

int delete_rows(int first, int last) {
  if (held()) return 0;
  const int n = last - first + 1;
  if (num_wavelengths - n < 1) {
    box(msg_last_wavelength);
    return 0;
  }
  for (int k = last + 1; k < num_wavelengths; ++k) wavelength_table[k - n] = wavelength_table[k];
  for (int k = num_wavelengths - n; k < num_wavelengths; ++k) wavelength_table[k] = {0.0, 0.0};
  num_wavelengths -= n;
  if (current_wavelength >= first && current_wavelength <= last) current_wavelength = 0;
  else if (current_wavelength > last) current_wavelength -= n;
  wavelengths_changed();
  return 0;
}

int reverse_rows(int first, int last) {
  if (held()) return 0;
  std::reverse(wavelength_table + first, wavelength_table + last + 1);
  if (current_wavelength >= first && current_wavelength <= last) current_wavelength = first + last - current_wavelength;
  wavelengths_changed();
  return 0;
}

int copy_rows(int first, int last, bool cut) {
  std::vector<wavelength_entry> copy;
  try {
    copy.assign(wavelength_table + first, wavelength_table + last + 1);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
  clipboard.swap(copy);
  ccl_flag_set(flag_rows_in_clipboard);
  wavelengths_changed();
  return cut ? delete_rows(first, last) : 0;
}

int paste_rows(int first) {
  if (clipboard.empty()) return msg_nothing_to_paste;
  const int n = static_cast<int>(clipboard.size());
  if (num_wavelengths + n > most_wavelengths()) {
    sink::msg_format(msg_wavelength_count, {most_wavelengths()});
    return status_prepared;
  }
  if (held()) return 0;
  open_rows(first, n);
  std::copy(clipboard.begin(), clipboard.end(), wavelength_table + first);
  wavelengths_changed();
  return 0;
}

int row_command(const cell_event_record& event) {
  if (num_wavelengths < 1) return 0;
  const int first = std::clamp(event.row + std::min(0, event.row_count), 0, num_wavelengths - 1);
  const int last = std::clamp(event.row + std::max(0, event.row_count), first, num_wavelengths - 1);
  switch (event.kind) {
    case row_insert: return insert_row(first, last, event.sub_code);
    case row_delete: return delete_rows(first, last);
    case row_reverse: return reverse_rows(first, last);
    case row_cut: return copy_rows(first, last, true);
    case row_copy: return copy_rows(first, last, false);
    case row_paste: return paste_rows(first);
    default: return 0;
  }
}

double event_value(const cell_event_record& event) { return event.value_type == 1 ? event.value.i : event.value.d; }

int value_event(const cell_event_record& event) {
  const int j = event.row;
  if (j < 0 || j >= num_wavelengths) return 0;
  const double v = event_value(event);
  if (event.field_code == field_wavelength) {
    enter_wavelength_value(j, v);
  } else if (event.field_code == field_weight) {
    if (v >= 0) wavelength_table[j].weight = v;
    else box(msg_negative_wavelength_weight, {v});
    wavelengths_changed();
  }
  return 0;
}

int button_event(const cell_event_record& event) {
  if (event.row < 0 || event.row >= num_wavelengths) return 0;
  if (event.field_code == field_wavelength) return choose_standard_wavelength(event.row);
  if (event.field_code == field_current) current_wavelength = event.row;
  return 0;
}

int entered_event(const cell_event_record& event) {
  char* text = static_cast<char*>(event.value.p);
  if (!text || (event.field_code != field_wavelength && event.field_code != field_weight)) return 0;
  std::snprintf(text, entered_text.size(), "%s", format_number(lens_cell_value(event.field_code, event.row), 2, 0));
  return 0;
}

int open_event() {
  if (undo.take()) current_at_open = current_wavelength;
  render();
  ccl_flag_set(flag_wavelengths_sheet_open);
  ccl_flag_clear(flag_rows_in_clipboard);
  clipboard.clear();
  return 0;
}

int close_event(int code) {
  clipboard.clear();
  // Gradient media keep coefficients per wavelength: they follow the new table.
  refit_gradient_media(false);
  if (!undo.close(code) && code == discard_edits && current_at_open < num_wavelengths)
    current_wavelength = current_at_open;
  ccl_flag_clear(flag_wavelengths_sheet_open);
  return 0;
}

}  // namespace

void enter_wavelength_value(int row, double v) {
  if (v <= 0) {
    box(msg_default_wavelength);
  } else if (!held()) {
    if (row >= 0 && row < num_wavelengths) wavelength_table[row].wavelength = v;
    if (v < 0.24 || v > 2.4) box(msg_wavelength_range);
  }
  wavelengths_changed();
}

int choose_standard_wavelength(int row) {
  if (row < 0 || row >= num_wavelengths) return 0;
  ccl_value present{};
  present.type = ccl_type_double;
  present.value.d = wavelength_table[row].wavelength;
  ccl_load_argument_list(descriptor_standard_lines);
  if (ccl_find_choice(present) < 0) present.value.d = e_line;
  ccl_select_argument_choice(descriptor_standard_lines, present);
  ccl_value answer{};
  answer.type = ccl_type_double;
  if (const int status = ccl_prompt_argument(descriptor_standard_lines, answer); status != 0) return status;
  const double w = std::fabs(answer.type == ccl_type_int ? answer.value.i : answer.value.d);
  if (w > 0) enter_wavelength_value(row, w);
  return 0;
}

int wavelength_sheet_callback(cell_event_record& event) {
  int status = 0;
  switch (event.kind) {
    case cell_kind_shown: return open_event();
    case cell_kind_close: return close_event(event.sub_code);
    case cell_kind_cancel: return undo.differs();
    case cell_kind_entered: return entered_event(event);
    case cell_kind_activated: status = button_event(event); break;
    case cell_kind_value: status = value_event(event); break;
    case cell_kind_text: {
      if (!event.value.p) return 0;
      // Run as a command a bare number would vanish: a row number or the current switch
      // takes none, as on the lens sheet.
      if (event.value_type != 1 && event.value_type != 2 &&
          lens_sheet_detail::reads_as_number(static_cast<const char*>(event.value.p))) {
        msg_format(lens_sheet_detail::msg_cell_takes_no_value, {});
        return status_prepared;
      }
      ccl_change_mask = 0;
      status = ccl_execute_string(static_cast<const char*>(event.value.p), 1);
      if (ccl_change_mask == 0) return status;
      break;
    }
    case row_insert:
    case row_delete:
    case row_reverse:
    case row_cut:
    case row_copy:
    case row_paste: status = row_command(event); break;
    default: return 0;
  }
  return setup_and_redraw(status, render);
}

int open_wavelengths_spreadsheet() {
  push_sheet_level(&wavelength_sheet_callback, num_wavelengths + 3, 1);
  msg_prompt(msg_prompt_sheet);
  return 0;
}

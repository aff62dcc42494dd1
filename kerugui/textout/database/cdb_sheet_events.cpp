// The database sheet's level: its cell callback, which changes the table as the user edits
// rows and cells, runs the column commands of the headings, redraws the sheet and reports
// each event to the table's action procedure; and the command that opens the sheet.

#include <cstdio>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_commands.h"
#include "textout/database/cdb_sheet.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/textout.h"

namespace {

constexpr int field_buttons = 30;
constexpr int field_row_numbers = 40;
constexpr int field_menu = 50;
constexpr int field_headings = 70;
constexpr int descriptor_cell_choice = 104;
constexpr int descriptor_column_command = 109;
constexpr int action_opened = 41;
constexpr int action_cancelled = 42;
constexpr int action_closed = 43;
constexpr int action_cell = 44;
constexpr int action_rows = 45;
constexpr int action_layout = 46;

int current_row = 0;
// -1 until the first cell event after start.
int previous_row = -1;
int previous_column = 0;
bool number_event_seen = false;
bool layout_changed = false;

cdb_table& table() { return cdb.table; }

bool cell_column_editable(int c) {
  return cdb_loaded() && c >= 0 && c < table().column_count() && !table().columns[c].locked && !table().locked;
}

// Column commands after which the cursor and the shown columns follow the new layout.
bool layout_command(int c) {
  const int a = cdb.menu_action;
  const bool now_real = a == 'S' && c < table().column_count() && table().columns[c].type == cdb_real;
  return a == 'G' || a == 'I' || a == 'J' || a == 'K' || a == 'L' || a == 'R' || now_real;
}

void sheet_open_flags(bool open) {
  if (open) {
    ccl_flag_set(flag_database_sheet_open);
    cdb.status |= cdb_status_sheet_open;
  } else {
    ccl_flag_clear(flag_database_sheet_open);
    cdb.status &= ~cdb_status_sheet_open;
  }
}

// The table's action procedure, called as name(action, row, column).
int report_action(int code) {
  const std::string& name = table().callback_name;
  if (!cdb_callback_callable(name)) return 0;
  int row = 0, column = 0;
  if (code != action_opened && code != action_cancelled && code != action_closed && previous_row != -1) {
    row = current_row + 1;
    const int c = cdb.current_column;
    column = (c < table().column_count() ? c - table().columns[c].hide_shift : c) + 1;
  }
  // Opening, cancelling and closing are reported even before the first cell event.
  const bool level_event = code >= action_opened && code <= action_closed;
  if (!((table().callback_on && (previous_row >= 0 || level_event)) || code < 40)) return 0;
  char text[96];
  std::snprintf(text, sizeof text, "%s(%d,%d,%d)", name.c_str(), code, row, column);
  return ccl_execute_string(text, 0);
}

// Kind 4 on a heading: the column command the user picks.
int heading_command() {
  layout_changed = false;
  int code = 0;
  if (const int status = cdb_prompt_int(descriptor_column_command, code); status != 0) return status;
  cdb.menu_action = code;
  return cdb_column_letter_command(code);
}

// Kind 4 on a choice cell: the value picked from its choices; the event becomes kind 5.
int choose_cell_value(cell_event_record& event) {
  event.kind = cell_kind_value;
  const int c = cdb.current_column;
  if (c >= table().column_count() || table().columns[c].choices.empty() || !cell_column_editable(c)) return 0;
  int code = 0;
  if (const int status = cdb_prompt_int(descriptor_cell_choice, code); status != 0) return status;
  cdb_value& v = table().rows[current_row][c];
  if (table().columns[c].type == cdb_real) v.d = code;
  else if (table().columns[c].type == cdb_integer) v.i = code;
  else v.s = std::to_string(code).substr(0, table().columns[c].width);
  return 0;
}

int store_value(const cell_event_record& event) {
  const int c = cdb.current_column;
  if (c >= table().column_count() || current_row >= table().row_count()) return cdb_out_of_range;
  const cdb_column& column = table().columns[c];
  cdb_value& v = table().rows[current_row][c];
  if (event.value_type == cdb_integer && column.type == cdb_integer) {
    v.i = event.value.i;
  } else if (event.value_type == cdb_real && column.type == cdb_real) {
    // Taken, it would show as stars: refused in words, as an integer too wide is.
    cdb_value shown = v;
    shown.d = event.value.d;
    if (!cdb_cell_fits(column, shown)) return cdb_width_too_small;
    v.d = event.value.d;
  } else if (event.value_type == 3 && column.type == cdb_text) {
    const std::string text = event.value.p ? static_cast<const char*>(event.value.p) : "";
    if (!column.choices.empty() && text.find(table().choice_separator) != std::string::npos) return cdb_holds_separator;
    if (!cdb_text_writable(text, table().field_delimiter)) return cdb_unquotable_text;
    v.s = text.substr(0, column.width);
  } else {
    return cdb_wrong_type;
  }
  return 0;
}

void cell_edit_text(cell_event_record& event, int field) {
  const int c = cdb.current_column;
  if (field < cdb_first_cell_field || !event.value.p || !cell_column_editable(c) || current_row >= table().row_count())
    return;
  const std::string text = cdb_value_text(table().columns[c], table().rows[current_row][c]);
  std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%s", text.c_str());
}

// The action code an event reports, or 0.
int action_of(cell_event_record& event, int field) {
  switch (event.kind) {
    case cell_kind_cancel: return action_cancelled;
    case cell_kind_shown: return action_opened;
    case cell_kind_close: return action_closed;
    case 1:
    case 2:
    case 13:
    case 15:
    case 24:
    case 25:
    case 57: return action_rows;
    case cell_kind_value: return field == field_menu || field == field_headings ? 0 : action_cell;
    case cell_kind_entered:
      if (number_event_seen) {
        number_event_seen = false;
        return 0;
      }
      return field == field_menu || field == field_headings ? 0 : action_cell;
    case cell_kind_activated:
      if (field >= field_buttons && field < field_buttons + cdb_label_count) {
        if (previous_row >= 0) current_row = previous_row;
        cdb.current_column = previous_column;
        return field;
      }
      if (layout_changed) {
        layout_changed = false;
        if (previous_row >= 0) current_row = previous_row;
        return action_layout;
      }
      if (field >= cdb_first_cell_field) number_event_seen = true;
      return 0;
    default: return 0;
  }
}

}  // namespace

int cdb_sheet_callback(cell_event_record& event) {
  const int field = event.field_code & 0x7FF;
  const int id = event.row;
  // Position bookkeeping.
  if (field >= cdb_first_cell_field) {
    if (previous_row == -1) previous_row = 0;
    cdb.current_column = field - cdb_first_cell_field;
    current_row = id;
  } else if (event.kind == cell_kind_entered && field < field_row_numbers) {
    return 0;
  } else if (field == field_row_numbers) {
    cdb.current_column = 0;
    if (previous_row >= 0) current_row = id;
  } else if (event.kind != cell_kind_shown && event.kind != cell_kind_close && event.kind != cell_kind_cancel) {
    cdb.current_column = id;
    if (previous_row >= 0) current_row = 0;
  }

  const cdb_selection rows = cdb_selected_rows(id, event.row_count);
  int status = 0;
  switch (event.kind) {
    case 1: status = cdb_insert_row(rows, event.sub_code != 0); break;
    case 2: status = cdb_delete_rows(rows, 2); break;
    case cell_kind_entered: cell_edit_text(event, field); break;
    case cell_kind_activated:
      if (field == field_menu) {
        ccl_execute_string("db_action", 0);
        return 0;
      }
      if (field == field_headings) status = heading_command();
      else if (field >= field_row_numbers && field != field_menu &&
               (field == field_row_numbers || field >= cdb_first_cell_field)) {
        if (cdb.current_column < table().column_count() && !table().columns[cdb.current_column].choices.empty()) {
          status = choose_cell_value(event);
        }
      }
      break;
    case cell_kind_value: status = store_value(event); break;
    case cell_kind_text:
      status = event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 0) : 0;
      if (status == 0 && field >= cdb_first_cell_field) number_event_seen = true;
      break;
    case cell_kind_shown:
      cdb_sheet_display();
      sheet_open_flags(true);
      ccl_flag_clear(flag_rows_in_clipboard);
      refresh_output_window();
      break;
    case 12: cdb_reverse_rows(rows); break;
    case 13:
      status = cdb_copy_rows(rows);
      if (status == 0) status = cdb_delete_rows(rows, 13);
      break;
    case 14: status = cdb_copy_rows(rows); break;
    case 15: status = cdb_paste_rows(id); break;
    case cell_kind_cancel: sheet_open_flags(false); break;
    case 24:
    case 25:
      status = cdb_copy_rows(rows);
      if (status == 0) status = cdb_delete_rows(rows, event.kind);
      break;
    default: break;
  }
  if (status != 0) return status;

  const int kind = event.kind;
  if (kind != cell_kind_entered && kind != cell_kind_text && kind != cell_kind_close && kind != cell_kind_shown &&
      kind != cell_kind_cancel) {
    cdb_redraw_sheet();
    if (layout_command(cdb.current_column)) {
      layout_changed = true;
      cdb_refresh_shown_columns(table(), false);
    }
  }
  if (!table().callback_name.empty() && kind != 0 &&
      (table().callback_on || (field >= field_buttons && field < field_buttons + cdb_label_count))) {
    if (const int code = action_of(event, field); code != 0) status = report_action(code);
  }
  cdb.menu_action = 0;
  if (kind == cell_kind_close && event.sub_code != 1) sheet_open_flags(false);
  previous_column = cdb.current_column;
  previous_row = current_row;
  return status;
}

int cdb_sheet_command(int command) {
  if (command == 222 || command == 223) {
    // Performed by the main loop after the command, on the picked rows or the current row;
    // without the sheet there are no rows to pick.
    if (cdb_sheet_open()) request_cell_action(command == 222 ? 24 : 25, 0);
    return 0;
  }
  if (command != 221) return not_available_cmd();
  push_sheet_level(cdb_sheet_callback, 11, 1);
  int j = 0;
  while (j < table().column_count() && table().columns[j].hidden) ++j;
  set_level_start_field(j < table().column_count() ? cdb_cell_code(table(), j) : j + cdb_first_cell_field, 0);
  const std::size_t slash = cdb.file_name.find_last_of('/');
  const std::string base = slash == std::string::npos ? cdb.file_name : cdb.file_name.substr(slash + 1);
  msg_prompt(msg_database_sheet_title, {message_arg(base)});
  return 0;
}

bool cdb_sheet_open() { return ccl_flag_test(flag_database_sheet_open) != 0; }

void cdb_redraw_sheet() {
  if (!cdb_sheet_open()) return;
  clear_text_area(3, 1);
  cdb_sheet_display();
  refresh_output_window();
}

void cdb_sheet_reset_rows() {
  if (previous_row != -1) previous_row = current_row = 0;
}

void cdb_reset_sheet_events() {
  current_row = 0;
  previous_row = -1;
  previous_column = 0;
  number_event_seen = layout_changed = false;
}

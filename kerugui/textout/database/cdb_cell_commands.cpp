// The db_* commands that read and change the table cell by cell, column by column through
// arrays, and through its descriptive values, and the one built-in behind every db_*
// command number.

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_commands.h"
#include "textout/database/cdb_sheet.h"
#include "textout/textout.h"

namespace {

cdb_table& table() { return cdb.table; }

void lower_in_place(ccl_value* v) {
  if (!is_text(v)) return;
  char* text = static_cast<char*>(v->value.p);
  for (int k = 0; k < v->dim1 && text[k]; ++k)
    text[k] = static_cast<char>(text[k] >= 'A' && text[k] <= 'Z' ? text[k] - 'A' + 'a' : text[k]);
}

void set_output_int(int i, int n) {
  ccl_value* v = builtin_argument_mut(i);
  if (!is_scalar(v)) return;
  if (v->type == ccl_type_double) v->value.d = n;
  else v->value.i = n;
}

// An int variable takes a real cell's value toward zero, when the int can hold it.
int set_output_double(int i, double x) {
  ccl_value* v = builtin_argument_mut(i);
  if (!is_scalar(v)) return 0;
  if (v->type != ccl_type_int) {
    v->value.d = x;
    return 0;
  }
  constexpr double least = std::numeric_limits<int32_t>::min(), most = std::numeric_limits<int32_t>::max();
  if (const int status = refuse_real_outside(x, least, most)) return status;
  v->value.i = static_cast<int32_t>(x);
  return 0;
}

// A column number of the commands: n > 0 the n-th shown column, -n column n - 1 counted
// over all columns; -1 when it names none.
int addressed_column(int n) {
  const cdb_table& t = table();
  int c = -1;
  if (n > 0) {
    int shown = 0;
    for (const cdb_column& column : t.columns) shown += !column.hidden;
    if (n <= shown) c = n - 1 + t.columns[n - 1].show_shift;
  } else if (n < 0) {
    // Negated after the step toward zero: the least int has no negative.
    c = -(n + 1);
  }
  return c >= 0 && c < t.column_count() ? c : -1;
}

// The rows a column command covers: 0 means the shown rows; -1 when out of range.
int addressed_count(int count) {
  if (count == 0) return table().shown_rows;
  return count >= 0 && count <= table().row_count() ? count : -1;
}

// Checks of the reading commands: 0, -272 or -262.
int check_read(int row, int column, int type) {
  if (row < 1 || row > table().row_count() || column < 0) return cdb_out_of_range;
  return table().columns[column].type == type ? 0 : cdb_wrong_type;
}

// Checks of the writing commands, in the order the locks come first.
int check_write(int row, int column, int type) {
  if (table().locked) return cdb_locked_status;
  if (row < 1 || row > table().row_count() || column < 0) return cdb_out_of_range;
  if (table().columns[column].locked) return cdb_locked_status;
  return table().columns[column].type == type ? 0 : cdb_wrong_type;
}

std::string cell_text_read(int row, int c) {
  return cdb_translate_code(table(), table().columns[c], table().rows[row][c].s);
}

int column_index_by_name() {
  ccl_value* v = builtin_argument_mut(0);
  const std::string name = cdb_lowered(text_of(v));
  lower_in_place(v);
  int result = 0;
  for (int i = 0; i < table().column_count(); ++i) {
    if (cdb_lowered(table().columns[i].name) == name) {
      result = -(i + 1);
      break;
    }
  }
  ccl_return_int(result);
  return 0;
}

int read_cell() {
  const int row = argument_int(1);
  const int c = addressed_column(argument_int(2));
  const int type = ccl_command == 227 ? cdb_real : ccl_command == 228 ? cdb_integer : cdb_text;
  if (const int status = check_read(row, c, type); status != 0) return status;
  const cdb_value& v = table().rows[row - 1][c];
  if (type == cdb_real) return set_output_double(0, v.d);
  if (type == cdb_integer) set_output_int(0, v.i);
  else store_text(builtin_argument_mut(0), cell_text_read(row - 1, c));
  return 0;
}

int write_cell() {
  const int row = argument_int(1);
  const int c = addressed_column(argument_int(2));
  const int type = ccl_command == 233 ? cdb_real : ccl_command == 234 ? cdb_integer : cdb_text;
  if (const int status = check_write(row, c, type); status != 0) return status;
  cdb_value& v = table().rows[row - 1][c];
  if (type == cdb_real) {
    v.d = argument_double(0);
  } else if (type == cdb_integer) {
    v.i = argument_int(0);
  } else {
    const std::string text = text_of(builtin_argument(0));
    if (!cdb_text_writable(text, table().field_delimiter)) return cdb_unquotable_text;
    v.s = text.substr(0, table().columns[c].width);
  }
  cdb_redraw_sheet();
  return 0;
}

int read_column() {
  const int count = addressed_count(argument_int(1));
  const int c = addressed_column(argument_int(2));
  const int type = ccl_command == 230 ? cdb_real : ccl_command == 231 ? cdb_integer : cdb_text;
  if (count < 0) return cdb_out_of_range;
  if (const int status = check_read(1, c, type); status != 0) return status;
  if (type == cdb_text) {
    ccl_value* a = builtin_argument_mut(0);
    const int width = a && a->type == ccl_type_char ? a->dim2 : 0;
    if (width <= 0 || a->dim1 < count + 1 || !a->value.p) return msg_array_too_short;
    char* rows = static_cast<char*>(a->value.p);
    const auto put = [&](int k, const std::string& text) {
      char* element = rows + static_cast<std::size_t>(k) * width;
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(width - 1));
      std::memcpy(element, text.data(), n);
      element[n] = '\0';
    };
    for (int k = 1; k <= count; ++k) put(k, cell_text_read(k - 1, c));
    put(0, std::to_string(count));
  } else if (type == cdb_real) {
    const std::span<double> a = array_argument<double>(0, ccl_type_double);
    if (a.size() < static_cast<std::size_t>(count) + 1) return msg_array_too_short;
    for (int k = 1; k <= count; ++k) a[k] = table().rows[k - 1][c].d;
    a[0] = count;
  } else {
    const std::span<int32_t> a = array_argument<int32_t>(0, ccl_type_int);
    if (a.size() < static_cast<std::size_t>(count) + 1) return msg_array_too_short;
    for (int k = 1; k <= count; ++k) a[k] = table().rows[k - 1][c].i;
    a[0] = count;
  }
  return 0;
}

int write_column() {
  const int count = addressed_count(argument_int(1));
  const int c = addressed_column(argument_int(2));
  const int type = ccl_command == 236 ? cdb_real : ccl_command == 237 ? cdb_integer : cdb_text;
  if (table().locked) return cdb_locked_status;
  if (count < 0) return cdb_out_of_range;
  if (const int status = check_write(1, c, type); status != 0) return status;
  if (type == cdb_text) {
    const ccl_value* a = builtin_argument(0);
    const int width = a && a->type == ccl_type_char ? a->dim2 : 0;
    if (width <= 0 || a->dim1 < count + 1 || !a->value.p) return msg_array_too_short;
    std::vector<std::string> texts;
    for (int k = 1; k <= count; ++k) {
      const char* element = static_cast<const char*>(a->value.p) + static_cast<std::size_t>(k) * width;
      texts.emplace_back(element, strnlen(element, width));
      if (!cdb_text_writable(texts.back(), table().field_delimiter)) return cdb_unquotable_text;
    }
    for (int k = 1; k <= count; ++k) table().rows[k - 1][c].s = texts[k - 1].substr(0, table().columns[c].width);
  } else if (type == cdb_real) {
    const std::span<double> a = array_argument<double>(0, ccl_type_double);
    if (a.size() < static_cast<std::size_t>(count) + 1) return msg_array_too_short;
    for (int k = 1; k <= count; ++k) table().rows[k - 1][c].d = a[k];
  } else {
    const std::span<int32_t> a = array_argument<int32_t>(0, ccl_type_int);
    if (a.size() < static_cast<std::size_t>(count) + 1) return msg_array_too_short;
    for (int k = 1; k <= count; ++k) table().rows[k - 1][c].i = a[k];
  }
  cdb_redraw_sheet();
  return 0;
}

int row_line() {
  const int row = argument_int(1);
  if (row < 1 || row > table().row_count()) return cdb_out_of_range;
  store_text(builtin_argument_mut(0), cdb_row_line(table(), row - 1));
  return 0;
}

int table_info() {
  const int values[] = {table().shown_rows,     table().row_count(), table().scroll_last_column,
                        table().column_count(), cdb.leftmost_column, cdb.end_column};
  for (int k = 0; k < 6; ++k) set_output_int(k, values[k]);
  store_text(builtin_argument_mut(6), table().callback_name);
  store_text(builtin_argument_mut(7), table().end_text);
  store_text(builtin_argument_mut(8), cdb.file_name);
  return 0;
}

int column_properties() {
  const int n = argument_int(0);
  const int c = addressed_column(n);
  if (c < 0) return cdb_out_of_range;
  const cdb_column& column = table().columns[c];
  set_output_int(1, column.width);
  set_output_int(2, column.type);
  set_output_int(3, column.show_shift);
  set_output_int(4, column.locked ? 1 : 0);
  store_text(builtin_argument_mut(5), column.name);
  store_text(builtin_argument_mut(6), column.format);
  return 0;
}

// A sheet text from an argument, refused when the file could not hold it.
int sheet_text(int i, std::size_t limit, std::string& out) {
  out = text_of(builtin_argument(i)).substr(0, limit);
  return cdb_text_writable(out, table().field_delimiter) ? 0 : cdb_unquotable_text;
}

void follow_buttons() {
  table().callback_on = table().button_count() > 0;
  cdb.status = table().callback_on ? cdb.status | cdb_status_callback : cdb.status & ~cdb_status_callback;
}

int sheet_setting() {
  std::string text;
  switch (ccl_command) {
    case 243:
      if (const int status = sheet_text(0, cdb_sheet_text_length, text); status != 0) return status;
      table().end_text = text;
      return 0;
    case 244:
      if (const int status = sheet_text(0, cdb_sheet_text_length, text); status != 0) return status;
      table().callback_name = text;
      lower_in_place(builtin_argument_mut(0));
      if (text.empty()) {
        table().callback_on = false;
        cdb.status &= ~cdb_status_callback;
      }
      return 0;
    case 245: table().choice_separator = static_cast<char>(argument_int(0) & 0xFF); return 0;
    case 246: {
      // The header keeps the list column in one digit.
      const int given = argument_int(0);
      if (given < -10 || given > 10) return cdb_out_of_range;
      const int n = std::abs(given);
      table().list_column = n == 0 ? 0 : n - 1;
      return 0;
    }
    default: {
      const int n = argument_int(0);
      if (n < 1 || n > cdb_label_count) return cdb_out_of_range;
      if (const int status = sheet_text(1, cdb_name_length, text); status != 0) return status;
      table().button_labels[n - 1] = text;
      follow_buttons();
      return 0;
    }
  }
}

int database_command() {
  switch (ccl_command) {
    case 224: return column_index_by_name();
    case 225: return 0;
    case 226: return row_line();
    case 227:
    case 228:
    case 229: return read_cell();
    case 230:
    case 231:
    case 232: return read_column();
    case 233:
    case 234:
    case 235: return write_cell();
    case 236:
    case 237:
    case 238: return write_column();
    case 239: return table_info();
    case 240: return column_properties();
    case 241: return cdb_menu_action_command(argument_int(0));
    case 242: cdb_redraw_sheet(); return 0;
    case 243:
    case 244:
    case 245:
    case 246:
    case 247: return sheet_setting();
    case 248: return cdb_new_or_open("_dbtemplate.cdb");
    case 249: return cdb_new_or_open(text_of(builtin_argument(0)));
    case 250: return cdb_save_command();
    case 251: return cdb_save_as_command();
    case 252: return cdb_close_command(argument_int(0));
    default: return cdb_sheet_command(ccl_command);
  }
}

int resolve_path_builtin() { return cdb_resolve_path(text_of(builtin_argument(0)), argument_int(1)); }

}  // namespace

void register_database_builtins() {
  register_database_choice_lists();
  ccl_builtin_table[54] = database_command;
  ccl_builtin_table[56] = resolve_path_builtin;
}

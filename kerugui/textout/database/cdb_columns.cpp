// The column commands of the database sheet's heading menu: cut, copy, paste, hide,
// delete, insert, sort, rename, width, type and the column's choice list.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "base/base.h"
#include "textout/database/cdb_commands.h"
#include "textout/loss_question.h"
#include "textout/textout.h"

bool cdb_sort_case_sensitive = false;

namespace {

constexpr int descriptor_type = 111;
constexpr int descriptor_numbering = 113;
constexpr int descriptor_name = 117;
constexpr int descriptor_width = 120;
constexpr int descriptor_precision = 122;
constexpr int answer_number_rows = 90;
constexpr int msg_change_type = -268;
constexpr int msg_delete_column = -269;
constexpr int msg_choices_removed = -274;
constexpr int msg_remove_choices = -275;
constexpr int msg_describe = -265;

struct column_clip {
  cdb_column column;
  std::vector<cdb_value> values;
  bool filled = false;
};
column_clip clip;

cdb_table& table() { return cdb.table; }

// Every change of the column layout empties the row clipboard: a paste copies by position.
void layout_changed() { cdb_clear_row_clipboard(); }

void copy_column(int c) {
  clip.column = table().columns[c];
  clip.values.clear();
  for (const cdb_row& row : table().rows) clip.values.push_back(row[c]);
  clip.filled = true;
}

void remove_column(int c) {
  table().columns.erase(table().columns.begin() + c);
  for (cdb_row& row : table().rows) row.erase(row.begin() + c);
  layout_changed();
  cdb_refresh_shown_columns(table(), false);
}

void insert_column_record(int p, const cdb_column& column, const std::vector<cdb_value>& values) {
  table().columns.insert(table().columns.begin() + p, column);
  for (std::size_t r = 0; r < table().rows.size(); ++r) {
    table().rows[r].insert(table().rows[r].begin() + p, r < values.size() ? values[r] : cdb_value{});
  }
  layout_changed();
  cdb_refresh_shown_columns(table(), false);
}

bool starts_like_number(const std::string& text, const char* starts) {
  return text.empty() || std::strchr(starts, text[0]) != nullptr;
}

// A value of a numeric column as its format prints it, without leading blanks and never
// longer than the column.
std::string formatted_value(const cdb_column& column, const cdb_value& value) {
  std::string s = cdb_format_value(column.format, column, value);
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s.substr(0, column.width);
}

int change_type(int c) {
  int type = 0;
  if (const int status = cdb_prompt_int(descriptor_type, type); status != 0) return status;
  cdb_column& column = table().columns[c];
  if (type == column.type) return 0;
  if (type != cdb_integer && type != cdb_real && type != cdb_text) return cdb_wrong_type;
  if (type == cdb_real) {
    // Every row must read as a number, not only the first, or values turn into zeros.
    if (column.type == cdb_text) {
      for (const cdb_row& row : table().rows) {
        if (!starts_like_number(row[c].s, "+-.0123456789")) return cdb_wrong_type;
      }
    }
    for (cdb_row& row : table().rows) row[c].d = column.type == cdb_text ? cdb_parse_real(row[c].s) : row[c].i;
    cdb_make_real_formats(column, std::max(column.width, 12), 6);
  } else {
    if (const int status = msg_confirm_loss(msg_change_type); status != 0) return status;
    if (type == cdb_text) {
      for (cdb_row& row : table().rows) row[c].s = formatted_value(column, row[c]);
      column.format = column.shown_format = column.alt_format = cdb_text_format(column.width);
    } else {
      if (column.type == cdb_text) {
        for (const cdb_row& row : table().rows) {
          if (!starts_like_number(row[c].s, "+-0123456789")) return cdb_wrong_type;
        }
      }
      for (cdb_row& row : table().rows) {
        const double whole = column.type == cdb_text ? cdb_parse_int(row[c].s) : std::trunc(row[c].d);
        row[c].i = static_cast<int32_t>(std::clamp(std::isnan(whole) ? 0.0 : whole, -2147483648.0, 2147483647.0));
      }
      column.format = column.alt_format = "%" + std::to_string(column.width) + "d";
    }
  }
  column.choices.clear();
  column.type = type;
  layout_changed();
  return 0;
}

int change_width(int c) {
  int w = 0;
  if (const int status = cdb_prompt_int(descriptor_width, w); status != 0) return status;
  if (w < 1 || w > cdb_max_width) return cdb_width_too_small;
  cdb_column& column = table().columns[c];
  switch (column.type) {
    case cdb_text:
      column.width = w;
      for (cdb_row& row : table().rows) row[c].s.resize(std::min<std::size_t>(row[c].s.size(), w));
      column.shown_format = column.format = column.alt_format = cdb_text_format(w);
      break;
    case cdb_real: {
      int p = 0;
      if (cdb_prompt_int(descriptor_precision, p) != 0 || p < 0 || p > cdb_max_width) return cdb_width_too_small;
      column.width = w;
      column.precision = p;
      column.shown_format = cdb_text_format(w);
      column.format = column.alt_format = "%" + std::to_string(w) + "." + std::to_string(p) + "f";
      if (w >= 8 && p >= 6) column.alt_format = "%" + std::to_string(w) + "." + std::to_string(p - 5) + "e";
      break;
    }
    default: {
      const double m = cdb_largest_value(table(), c);
      if (m > 0 && w < static_cast<int>(std::log10(m)) + 2) return cdb_width_too_small;
      column.width = w;
      column.shown_format = cdb_text_format(w);
      column.format = column.alt_format = "%" + std::to_string(w) + "d";
    }
  }
  layout_changed();
  return 0;
}

int rename_column(int c) {
  std::string name;
  if (const int status = cdb_prompt_text(descriptor_name, name); status != 0) return status;
  if (!cdb_text_writable(name, table().field_delimiter)) return cdb_unquotable_text;
  table().columns[c].name = name.substr(0, cdb_name_length);
  return 0;
}

// The column's values as a choice text: each distinct value once, after a leading
// delimiter.
int choices_from_values(int c) {
  const cdb_table& t = table();
  const cdb_column& column = t.columns[c];
  const std::string d(1, t.field_delimiter);
  std::string text = t.shown_rows > 0 ? d : "";
  for (int r = 0; r < t.shown_rows; ++r) {
    std::string value = cdb_value_text(column, t.rows[r][c]);
    if (column.type == cdb_text) value = value.substr(0, value.find(t.choice_separator));
    if (value.empty() || text.find(d + value + d) != std::string::npos) continue;
    if (text.size() + value.size() + 2 >= 4096) return status_no_room;
    text += value + d;
  }
  if (!text.empty()) text.pop_back();
  table().columns[c].choices = text;
  msg_box(msg_choices_set, {message_arg(column.name)});
  return 0;
}

int print_choices(int c) {
  const cdb_table& t = table();
  const std::vector<std::string> entries = cdb_split_line(t.columns[c].choices, t.field_delimiter);
  int printed = 0;
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    print_formatted("%s\n", entry.c_str());
    ++printed;
  }
  return printed == 0 ? cdb_nothing_to_print : 0;
}

}  // namespace

void cdb_clear_column_clipboard() { clip = column_clip{}; }

double cdb_largest_value(const cdb_table& t, int column) {
  double m = 0;
  for (const cdb_row& row : t.rows) {
    const double v = t.columns[column].type == cdb_real ? row[column].d : row[column].i;
    m = std::max(m, std::fabs(v));
  }
  return m;
}

int cdb_sort_rows(int c, bool ascending) {
  cdb_table& t = table();
  const int n = std::clamp(t.shown_rows, 0, t.row_count());
  const cdb_column& column = t.columns[c];
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Equal keys keep their previous order.
  if (column.type == cdb_text) {
    std::vector<std::string> keys(n);
    for (int r = 0; r < n; ++r) keys[r] = cdb_sort_case_sensitive ? t.rows[r][c].s : cdb_lowered(t.rows[r][c].s);
    // Bytes compare as unsigned characters, which std::string's comparison does.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
  } else {
    std::vector<double> keys(n);
    for (int r = 0; r < n; ++r) keys[r] = column.type == cdb_real ? t.rows[r][c].d : t.rows[r][c].i;
    // A NaN compares with no number, which breaks the order the sort relies on and leaves
    // finite rows out of place: NaN rows go after every number, in either direction.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      if (std::isnan(keys[a]) || std::isnan(keys[b])) return !std::isnan(keys[a]) && std::isnan(keys[b]);
      return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
  }
  std::vector<cdb_row> sorted;
  sorted.reserve(n);
  for (int r : order) sorted.push_back(std::move(t.rows[r]));
  std::move(sorted.begin(), sorted.end(), t.rows.begin());
  return 0;
}

int cdb_insert_column(int p) {
  int type = 0, numbering = 0;
  if (const int status = cdb_prompt_int(descriptor_type, type); status != 0) return status;
  if (type != cdb_integer && type != cdb_real && type != cdb_text) return cdb_wrong_type;
  if (type == cdb_integer) {
    if (const int status = cdb_prompt_int(descriptor_numbering, numbering); status != 0) return status;
  }
  p = std::clamp(p, 0, table().column_count());
  cdb_column column;
  column.type = type;
  column.width = 10;
  column.shown_format = cdb_text_format(10);
  column.format = column.alt_format = type == cdb_text ? cdb_text_format(10) : "%10d";
  if (type == cdb_real) cdb_make_real_formats(column, 12, 6);
  column.name = cdb_letter_name(p);
  std::vector<cdb_value> values(table().rows.size());
  if (numbering == answer_number_rows) {
    for (std::size_t r = 0; r < values.size(); ++r) values[r].i = static_cast<int32_t>(r + 1);
  }
  insert_column_record(p, column, values);
  return 0;
}

int cdb_paste_column(int p) {
  if (!clip.filled) return 0;
  p = std::clamp(p, 0, table().column_count());
  insert_column_record(p, clip.column, clip.values);
  return 0;
}

std::string cdb_translate_code(const cdb_table& t, const cdb_column& column, const std::string& value) {
  if (value.empty() || column.choices.empty()) return value;
  // The whole code of a choice: B is no code of the choice AB, whose text it would give.
  for (const std::string& piece : cdb_split_line(column.choices, t.field_delimiter)) {
    const std::size_t separator = piece.find(t.choice_separator);
    if (separator != std::string::npos && piece.compare(0, separator, value) == 0) return piece.substr(separator + 1);
  }
  return value;
}

int cdb_column_letter_command(int code) {
  const int c = cdb.current_column;
  if (!cdb_loaded() || c < 0 || c >= table().column_count()) return 0;
  cdb_column& column = table().columns[c];
  switch (code) {
    case 'G':
      copy_column(c);
      remove_column(c);
      return 0;
    case 'H': copy_column(c); return 0;
    case 'I': return cdb_paste_column(c);
    case 'J':
      column.hidden = true;
      cdb_refresh_shown_columns(table(), false);
      return 0;
    case 'K':
      if (msg_confirm_loss(msg_delete_column) == 0) remove_column(c);
      return 0;
    case 'L': return cdb_insert_column(c);
    case 'M': return cdb_insert_column(c + 1);
    case 'N': return cdb_sort_rows(c, true);
    case 'O': return cdb_sort_rows(c, false);
    case 'P': cdb_sort_case_sensitive = !cdb_sort_case_sensitive; return 0;
    case 'Q': return rename_column(c);
    case 'R': return change_width(c);
    case 'S': return change_type(c);
    case 'T': return cdb_choices_from_list_file(c);
    case 'U': return choices_from_values(c);
    case 'V': return print_choices(c);
    case 'W':
      if (msg_confirm_loss(msg_remove_choices) == 0) {
        column.choices.clear();
        msg_box(msg_choices_removed, {message_arg(column.name)});
      }
      return 0;
    case 'X':
      if (!table().locked) column.locked = !column.locked;
      return 0;
    case 'Y':
      msg_box(msg_describe,
              {c + 1, column.width, column.locked ? 1 : 0, message_arg(column.format), message_arg(column.name)});
      return 0;
    default: return 0;
  }
}

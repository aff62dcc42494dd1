// The choice lists of the database prompts, made by built-ins that argument descriptors
// name as their list source: a cell's choices, the option menus, the columns, the buttons,
// widths and precisions, the column-selection menu and the entries of a list source file.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ccl/ccl.h"
#include "textout/database/cdb_commands.h"
#include "textout/textout.h"

namespace {

constexpr int list_table_options = 108;
constexpr int list_column_commands = 110;
constexpr int msg_no_entries = -286;
constexpr int widest = 73;

// One built-in's entries; their texts stay valid until its next call.
class entry_list {
 public:
  std::vector<std::pair<std::string, std::string>> entries;

  void add(std::string name, std::string text) { entries.emplace_back(std::move(name), std::move(text)); }
  // Copies of the loaded numbered list, so that marks may be written into the names.
  void take_loaded_list() {
    entries.clear();
    for (int k = 0; k < ccl_list_count; ++k) {
      add(ccl_list[k].name ? ccl_list[k].name : "", ccl_list[k].text   ? ccl_list[k].text
                                                    : ccl_list[k].name ? ccl_list[k].name
                                                                       : "");
    }
  }
  // The sixth character of entry k's name shows whether an option is on.
  void mark(std::size_t k, bool on) {
    if (k < entries.size() && entries[k].first.size() > 5) entries[k].first[5] = on ? '*' : ' ';
  }
  int publish() {
    ccl_list_count = 0;
    for (const auto& [name, text] : entries) {
      if (ccl_list_count >= ccl_list_capacity) break;
      ccl_list[ccl_list_count++] = {name.c_str(), text.c_str(), 0};
    }
    return 0;
  }
};

entry_list field_choices, option_marks, column_option_marks, list_file_columns, column_list, numbered_list,
    min_max_list, select_menu, precision_list, list_source_entries;

const cdb_column* current_column() {
  if (!cdb_loaded() || cdb.current_column < 0 || cdb.current_column >= cdb.table.column_count()) return nullptr;
  return &cdb.table.columns[cdb.current_column];
}

std::vector<std::string> choice_pieces(const cdb_table& t, const cdb_column& column) {
  std::vector<std::string> pieces;
  for (std::string& piece : cdb_split_line(column.choices, t.field_delimiter)) {
    if (!piece.empty()) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Slot 3: the current column's choices, codes only.
int field_choices_builtin() {
  field_choices.entries.clear();
  if (const cdb_column* column = current_column()) {
    for (const std::string& piece : choice_pieces(cdb.table, *column)) {
      const std::string code = piece.substr(0, piece.find(cdb.table.choice_separator));
      field_choices.add(code, code);
    }
  }
  return field_choices.publish();
}

// Slot 4: the table options, marked.
int option_marks_builtin() {
  ccl_load_argument_list(list_table_options);
  option_marks.take_loaded_list();
  const cdb_table& t = cdb.table;
  option_marks.mark(7, t.callback_on);
  option_marks.mark(8, t.show_bars);
  option_marks.mark(9, t.show_row_numbers);
  option_marks.mark(10, t.locked);
  return option_marks.publish();
}

// Slot 5: the column commands headed by the column's name (value -1).
int column_option_marks_builtin() {
  ccl_load_argument_list(list_column_commands);
  column_option_marks.take_loaded_list();
  const cdb_column* column = current_column();
  column_option_marks.mark(9, cdb_sort_case_sensitive);
  column_option_marks.mark(17, column && column->locked);
  column_option_marks.entries.insert(column_option_marks.entries.begin(), {column ? column->name : "", "-1"});
  return column_option_marks.publish();
}

// Slot 7: the shown columns by shown position.
int column_list_builtin() {
  column_list.entries.clear();
  int position = 0;
  for (const cdb_column& column : cdb.table.columns) {
    if (!column.hidden) column_list.add(column.name, std::to_string(position++));
  }
  return column_list.publish();
}

// Slot 8: the ten buttons.
int numbered_list_builtin() {
  numbered_list.entries.clear();
  for (int k = 0; k < cdb_label_count; ++k) {
    const std::string& label = cdb.table.button_labels[k];
    numbered_list.add(label.empty() ? std::to_string(k + 1) : label, std::to_string(k + 1));
  }
  return numbered_list.publish();
}

// Slot 9: widths for a text column, from the longest text up to 73.
int min_max_list_builtin() {
  const cdb_column* column = current_column();
  if (!column || column->type != cdb_text) return 0;
  min_max_list.entries.clear();
  std::size_t m = 0;
  for (const cdb_row& row : cdb.table.rows) {
    const std::string& s = row[cdb.current_column].s;
    m = std::max(m, column->choices.empty() ? s.size() : s.substr(0, s.find(cdb.table.choice_separator)).size());
  }
  const int longest = static_cast<int>(m);
  if (longest < widest) {
    min_max_list.add("MIN(" + std::to_string(longest) + ")", std::to_string(longest));
    for (int g = 1; longest + g < widest; g *= 2)
      min_max_list.add(std::to_string(longest + g), std::to_string(longest + g));
  }
  min_max_list.add("MAX(" + std::to_string(widest) + ")", std::to_string(widest));
  return min_max_list.publish();
}

// Slot 10: the column-selection menu.
int select_menu_builtin() {
  select_menu.entries.clear();
  select_menu.add("{-1}Close", "-1");
  select_menu.add("{-2}Select All", "-2");
  select_menu.add("{-3}Unselect All", "-3");
  for (int c = 0; c < cdb.table.column_count(); ++c) {
    const cdb_column& column = cdb.table.columns[c];
    select_menu.add("{" + std::to_string(c) + (column.hidden ? "}[ ] " : "}[*] ") + column.name, std::to_string(c));
  }
  return select_menu.publish();
}

// Slot 11: precisions that leave room for the integer part of the column's values.
int precision_list_builtin() {
  precision_list.entries.clear();
  if (const cdb_column* column = current_column()) {
    const int w = std::min(column->width, 19);
    const double m = cdb_largest_value(cdb.table, cdb.current_column);
    const int n = m > 1 ? w - static_cast<int>(std::log10(m)) : w;
    for (int k = 0; n > 3 && k <= n - 3; ++k)
      precision_list.add(k == 0 ? "0" : "." + std::string(k, '0'), std::to_string(k));
  }
  return precision_list.publish();
}

// Slot 55: the entries of a column of the list source file, read into a table of its own
// so that the loaded table stays as it is.
int column_choices_builtin() {
  list_source_entries.entries.clear();
  cdb_table source;
  const int status = cdb_read_table(cdb.list_source_path, source);
  const int c = cdb.list_source_column >= 1 ? cdb.list_source_column - 1 : source.list_column;
  if (status == 0 && source.shown_rows >= 1 && c < source.column_count()) {
    const cdb_column& column = source.columns[c];
    if (!column.choices.empty()) {
      const std::vector<std::string> pieces = choice_pieces(source, column);
      const bool labelled = !pieces.empty() && pieces[0].find(source.choice_separator) != std::string::npos;
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::size_t at = pieces[k].find(source.choice_separator);
        if (labelled)
          list_source_entries.add(pieces[k].substr(0, at), at == std::string::npos ? "" : pieces[k].substr(at + 1));
        else list_source_entries.add(pieces[k], std::to_string(k + 1));
      }
    } else {
      for (int r = 0; r < source.shown_rows; ++r) {
        const cdb_value& v = source.rows[r][c];
        std::string name = column.type == cdb_real      ? std::string(format_number(v.d, 2, 0)).substr(0, 24)
                           : column.type == cdb_integer ? std::to_string(v.i)
                                                        : v.s;
        list_source_entries.add(std::move(name), std::to_string(r + 1));
      }
    }
  }
  if (list_source_entries.entries.empty()) {
    const char* none = msg_lookup(msg_no_entries, nullptr);
    list_source_entries.add(none ? none : "", "0");
  }
  list_source_entries.publish();
  return status;
}

// Slot 6: the columns of the last list file that have the current column's type; the
// text is the column's index in the file.
int list_file_columns_builtin() {
  list_file_columns.entries.clear();
  if (const cdb_column* column = current_column()) {
    for (const int j : cdb_list_file_columns(column->type))
      list_file_columns.add(cdb.list_file.columns[j].name, std::to_string(j));
  }
  list_file_columns.publish();
  return list_file_columns.entries.empty() ? cdb_no_list_column : 0;
}

}  // namespace

void register_database_choice_lists() {
  ccl_builtin_table[3] = field_choices_builtin;
  ccl_builtin_table[4] = option_marks_builtin;
  ccl_builtin_table[5] = column_option_marks_builtin;
  ccl_builtin_table[6] = list_file_columns_builtin;
  ccl_builtin_table[7] = column_list_builtin;
  ccl_builtin_table[8] = numbered_list_builtin;
  ccl_builtin_table[9] = min_max_list_builtin;
  ccl_builtin_table[10] = select_menu_builtin;
  ccl_builtin_table[11] = precision_list_builtin;
  ccl_builtin_table[55] = column_choices_builtin;
}

// The database sheet as printed into the spreadsheet area: a button line, a heading line
// and a line per shown row, every button, heading and cell a field of its line, and the
// columns scrolled sideways whole.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "textout/database/cdb_sheet.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/textout.h"

namespace {

constexpr int sheet_width = 74;
constexpr int button_code = 0x601E;
constexpr int menu_code = 0x6032;
constexpr int heading_code = 0x6046;
constexpr int row_number_code = 0x6828;
constexpr int help_topic_database_table = -513;

std::string shown_text(const std::string& shown_format, const std::string& text) {
  char out[512];
  std::snprintf(out, sizeof out, shown_format.c_str(), text.c_str());
  return out;
}

void print_button_line(const cdb_table& t) {
  int w = 0;
  for (int k = 0; k < cdb_label_count; ++k) {
    const std::string& label = t.button_labels[k];
    if (label.empty()) continue;
    begin_output_field(button_code + k, 0);
    print_formatted(" %s ", label.c_str());
    print_text(" ");
    w += static_cast<int>(label.size()) + 3;
  }
  const std::string end = t.end_text.substr(0, static_cast<std::size_t>(std::max(0, 80 - w)));
  print_formatted("%s@\n", end.c_str());
}

// A real in its column's format, or with an exponent where that format makes it wider than
// the cell: cut to its width it ran into the next cell, and read back as an integer the cell
// refused every real typed after. As many digits as the cell holds; a cell narrower than six
// still tries the exponent without digits (9e+99 fits five). Wider than the cell only where
// not even that fits.
std::string real_text(const cdb_column& column, const cdb_value& v) {
  const double a = std::fabs(v.d);
  std::string text = cdb_format_value(a > 0.0001 && a < column.real_limit ? column.format : column.alt_format, column, v);
  for (int digits = std::max(0, column.width - 6); static_cast<int>(text.size()) > column.width && digits >= 0;
       --digits)
    text = cdb_format_value("%" + std::to_string(column.width) + "." + std::to_string(digits) + "e", column, v);
  return text;
}

}  // namespace

int cdb_cell_code(const cdb_table& t, int c) {
  const cdb_column& column = t.columns[c];
  const int kind = column.locked || t.locked ? 0x5000
                   : !column.choices.empty() ? 0x4000
                   : column.type == cdb_text ? 0x1800
                                             : 0;
  return cdb_first_cell_field + c + kind;
}

bool cdb_cell_fits(const cdb_column& column, const cdb_value& v) {
  return column.type != cdb_real || static_cast<int>(real_text(column, v).size()) <= column.width;
}

std::string cdb_cell_text(const cdb_column& column, const cdb_value& v) {
  if (column.type != cdb_real) return cdb_format_value(column.format, column, v);
  std::string text = real_text(column, v);
  // Any cut of a real that does not fit would read as another number: stars read as none.
  if (static_cast<int>(text.size()) > column.width) text.assign(static_cast<std::size_t>(column.width), '*');
  return text;
}

void cdb_sheet_display() {
  const cdb_table& t = cdb.table;
  const bool button_line = t.button_count() != 0 || !t.end_text.empty();
  // The button line and the column names stay in view while the rows scroll.
  set_heading_lines(button_line ? 2 : 1);
  set_spreadsheet_title_text(help_topic_database_table, cdb_sheet_title());
  if (button_line) print_button_line(t);

  // The columns shown whole, then the room left for a cut one.
  int s = 0, c = cdb.leftmost_column;
  for (; c < t.column_count(); ++c) {
    const cdb_column& column = t.columns[c];
    if (column.hidden) continue;
    if (s + column.width > sheet_width - 1) break;
    s += column.width + 1;
  }
  cdb.end_column = std::max(c, 1);
  const int room = sheet_width - s;
  const bool partial = cdb.end_column < t.column_count() && room >= 1;
  const char* separator = t.show_bars ? "|" : " ";

  begin_output_field(menu_code, 0);
  print_text(" Menu ");
  print_text(separator);
  for (int i = cdb.leftmost_column; i < cdb.end_column && i < t.column_count(); ++i) {
    const cdb_column& column = t.columns[i];
    if (column.hidden) continue;
    if (t.show_row_numbers) begin_output_field(heading_code, i);
    print_text(shown_text(column.shown_format, column.name).c_str());
    print_text(separator);
  }
  if (partial) print_text(t.columns[cdb.end_column].name.substr(0, room).c_str());
  print_text(t.show_bars ? "@\n" : "\n");

  for (int r = 0; r < t.shown_rows && r < t.row_count(); ++r) {
    if (t.show_row_numbers) {
      begin_output_field(row_number_code, r);
      print_formatted(r < 99 ? "  %2d  " : " %4d ", r + 1);
      print_text("|");
    } else {
      print_text(t.show_bars ? "      |" : "       ");
    }
    for (int i = cdb.leftmost_column; i < cdb.end_column && i < t.column_count(); ++i) {
      const cdb_column& column = t.columns[i];
      if (column.hidden) continue;
      begin_output_field(cdb_cell_code(t, i), r);
      print_text(cdb_cell_text(column, t.rows[r][i]).c_str());
      print_text(separator);
    }
    if (partial) {
      const cdb_column& column = t.columns[cdb.end_column];
      print_text(cdb_format_value(column.format, column, t.rows[r][cdb.end_column]).substr(0, room).c_str());
    }
    print_text(t.show_bars ? "  @\n" : "  \n");
  }
}

namespace {

// The last leftmost column: from it on, the columns not hidden fit in the sheet's width.
int last_leftmost_column(const cdb_table& t) {
  int sum = 0;
  for (int i = t.column_count() - 1; i >= t.first_visible_column; --i) {
    if (t.columns[i].hidden) continue;
    if (sum + t.columns[i].width > sheet_width - 1) return i + 1;
    sum += t.columns[i].width + 1;
  }
  return t.first_visible_column;
}

}  // namespace

bool cdb_sheet_can_scroll(int direction) {
  const cdb_table& t = cdb.table;
  return direction < 0 ? cdb.leftmost_column > t.first_visible_column : cdb.leftmost_column < last_leftmost_column(t);
}

bool cdb_sheet_data_cell(int code) { return (code & 0x7ff) >= cdb_first_cell_field; }

void cdb_sheet_scroll_columns(int n) {
  const cdb_table& t = cdb.table;
  for (int k = 0; k < -n; ++k) {
    if (cdb.leftmost_column > t.first_visible_column) --cdb.leftmost_column;
    while (cdb.leftmost_column > t.first_visible_column && t.columns[cdb.leftmost_column].hidden) --cdb.leftmost_column;
  }
  for (int k = 0; k < n; ++k) {
    if (cdb.leftmost_column < last_leftmost_column(t)) ++cdb.leftmost_column;
    while (cdb.leftmost_column < t.column_count() - 1 && t.columns[cdb.leftmost_column].hidden) ++cdb.leftmost_column;
  }
  cdb_redraw_sheet();
}

// Reading a ".cdb" file, or importing a plain delimited text file, into a table. The
// table is built apart and replaces the previous one only once nothing can fail any more,
// so a file that fails or a prompt that is cancelled leaves the previous table as it was.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_table.h"
#include "textout/textout.h"

namespace {

constexpr int descriptor_import_headings = 103;
constexpr int descriptor_import_delimiter = 105;
constexpr int msg_too_many_rows = -290;
constexpr int msg_table_cut_in_line = -3789;

// The file's text, read whole, handed out line by line.
struct line_reader {
  std::string text;
  std::size_t at = 0;
  // The whole file read; 0, or the message that refuses it.
  int open(const std::string& path) { return read_user_file(path, text); }
  // The next line without its line end (a last line without one keeps every character).
  bool next(std::string_view& line) {
    if (at >= text.size()) return false;
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line = std::string_view(text).substr(at, end - at);
    // A last line without its line end leaves the position at the end, not past it.
    at = std::min(end + 1, text.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  bool next(std::string& line) {
    std::string_view view;
    if (!next(view)) return false;
    line = view;
    return true;
  }
  void rewind() { at = 0; }
  // The last line when it has no line end (the writer ends every line with one), else none.
  std::optional<std::string_view> unended_line() const {
    if (text.empty() || text.back() == '\n') return std::nullopt;
    const std::size_t start = text.rfind('\n');
    return std::string_view(text).substr(start == std::string::npos ? 0 : start + 1);
  }
  std::size_t lines_left() const {
    std::size_t n = at < text.size() && text.back() != '\n';
    for (const char* p = text.data() + at;
         (p = static_cast<const char*>(std::memchr(p, '\n', text.size() - (p - text.data())))); ++p)
      ++n;
    return n;
  }
};

int refuse(const std::string& path, int message = msg_cannot_read_file) {
  msg_format(message, {message_arg(path.c_str())});
  return status_prepared;
}

// Without leading and trailing blanks and tabs.
std::string_view trimmed(std::string_view field) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t first = 0, end = field.size();
  while (end > 0 && blank(field[end - 1])) --end;
  while (first < end && blank(field[first])) ++first;
  return field.substr(first, end - first);
}

cdb_row zero_row(const cdb_table& t) { return cdb_row(t.columns.size()); }

void fill_row(const cdb_table& t, const std::vector<std::string_view>& fields, cdb_row& row) {
  for (std::size_t c = 0; c < t.columns.size() && c < fields.size(); ++c) {
    const std::string_view value = trimmed(fields[c]);
    switch (t.columns[c].type) {
      case cdb_real: row[c].d = cdb_parse_real(value); break;
      case cdb_integer: row[c].i = cdb_parse_int(value); break;
      default: row[c].s = value.substr(0, static_cast<std::size_t>(t.columns[c].width));
    }
  }
}

// The header line of a ".cdb" file: options, shown rows and column formats.
bool read_header(const std::string& line, cdb_table& t, std::vector<bool>& choice_lines) {
  t.field_delimiter = line[0];
  t.choice_separator = line[1];
  t.show_bars = line[2] == 'l';
  t.show_row_numbers = line[3] == 'b';
  t.callback_on = line[4] == 'c';
  t.locked = line[5] == 'k';
  t.keep_changes = line[6] == 'v';
  t.list_column = line[7] == '.' ? 0 : line[7] - '0';
  if (t.list_column < 0 || t.list_column > 9) return false;
  std::size_t at = 11;
  const std::size_t first_spec = line.find('%', at);
  if (first_spec == at) return false;
  t.shown_rows = 0;
  for (; at < first_spec; ++at) {
    if (line[at] < '0' || line[at] > '9' || t.shown_rows > cdb_max_rows) return false;
    t.shown_rows = t.shown_rows * 10 + (line[at] - '0');
  }
  while (at < line.size()) {
    const std::size_t end = std::min(line.find('%', at + 1), line.size());
    cdb_column column;
    bool has_choice_line = false;
    if (!cdb_parse_column_spec(std::string_view(line).substr(at, end - at), column, has_choice_line)) return false;
    t.columns.push_back(column);
    choice_lines.push_back(has_choice_line);
    at = end;
  }
  return true;
}

// The sheet line: callback name, ten labels and the end text, each cut to its length.
void read_sheet_line(const std::string& line, cdb_table& t) {
  const std::vector<std::string> fields = cdb_split_line(line, t.field_delimiter);
  const auto field = [&](std::size_t k, std::size_t limit) {
    return k < fields.size() ? fields[k].substr(0, limit) : std::string();
  };
  t.callback_name = field(0, cdb_sheet_text_length);
  for (int k = 0; k < cdb_label_count; ++k) t.button_labels[k] = field(1 + k, cdb_name_length);
  t.end_text = field(11, cdb_sheet_text_length);
}

// A plain delimited text file: every column text, widths from the longest field.
int import_text_file(line_reader& file, const std::string& path, cdb_table& t, std::string& headings,
                     bool& has_headings) {
  int answer = 0;
  if (const int status = cdb_prompt_int(descriptor_import_delimiter, answer); status != 0) return status;
  t.field_delimiter = static_cast<char>(answer & 0xFF);
  t.shown_rows = 0;
  file.rewind();
  std::vector<int> widths(cdb_import_columns, 0);
  int count = 0;
  std::string line;
  bool first = true;
  while (file.next(line)) {
    const std::vector<std::string> fields = cdb_split_line(line, t.field_delimiter);
    for (std::size_t k = 0; k < fields.size() && k < widths.size(); ++k) {
      if (first) widths[k] = static_cast<int>(fields[k].size());
      const std::size_t length = trimmed(fields[k]).size();
      if (length > static_cast<std::size_t>(cdb_name_length)) return status_no_fit;
      widths[k] = std::max(widths[k], static_cast<int>(length));
      count = std::max(count, static_cast<int>(k) + 1);
    }
    first = false;
  }
  count = std::max(count, 1);
  t.show_bars = t.show_row_numbers = true;
  t.callback_on = t.locked = t.keep_changes = false;
  t.list_column = 0;
  for (int k = 0; k < count; ++k) {
    cdb_column column;
    column.type = cdb_text;
    column.width = std::clamp(widths[k], 3, cdb_max_width);
    column.shown_format = column.format = column.alt_format = cdb_text_format(column.width);
    t.columns.push_back(column);
  }
  file.rewind();
  if (const int status = cdb_prompt_int(descriptor_import_headings, answer); status != 0) return status;
  if (!file.next(line)) return refuse(path);
  if (line.size() == 1) {
    has_headings = false;
  } else if (answer != 0) {
    headings = line;
    has_headings = true;
  } else {
    // The first line is data: read again from the start.
    has_headings = false;
    file.rewind();
  }
  return 0;
}

void name_columns(cdb_table& t, const std::string& headings, bool has_headings) {
  const std::vector<std::string> names =
      has_headings ? cdb_split_line(headings, t.field_delimiter) : std::vector<std::string>();
  for (int i = 0; i < t.column_count(); ++i) {
    t.columns[i].name =
        static_cast<std::size_t>(i) < names.size() ? names[i].substr(0, cdb_name_length) : cdb_letter_name(i);
  }
}

std::string with_cdb_extension(std::string path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".cdb";
  return path.substr(0, dot + 1) + "cdb";
}

// A ".cdb" file cut inside its last line (the headings or a row, once the headings were
// read), by a full disk or a bad copy, as a lens file cut inside a row: that line has no line
// end, and fewer field delimiters than the written line, one less than the columns (no text
// holds the delimiter), or a row's last field, which the writer fills for a number, is empty.
// A whole last line without its line end reads.
bool cut_inside_line(const line_reader& file, const cdb_table& t) {
  const std::optional<std::string_view> last = file.unended_line();
  if (!last || t.columns.empty()) return false;
  if (std::count(last->begin(), last->end(), t.field_delimiter) + 1 < t.column_count()) return true;
  const bool row = file.lines_left() > 0;
  return row && last->back() == t.field_delimiter && t.columns.back().type != cdb_text;
}

// The table of a file's text; imported tells a plain delimited text from a ".cdb" file.
// Once nothing but the rows is left, which cannot fail, accepted runs (when given): the
// caller can let go of what the table replaces before the rows take their memory.
int read_table(line_reader& file, const std::string& path, cdb_table& result, bool& imported,
               void (*accepted)() = nullptr) {
  std::string line;
  if (!file.next(line)) return refuse(path, msg_cannot_open_file);

  cdb_table t;
  std::string headings;
  bool has_headings = true;
  const std::size_t cdb_at = line.find("cdb");
  if (line.find('%') != std::string::npos && cdb_at == 8) {
    std::vector<bool> choice_lines;
    if (!read_header(line, t, choice_lines)) return refuse(path);
    for (int c = 0; c < t.column_count(); ++c) {
      if (choice_lines[c] && file.next(line)) t.columns[c].choices = line;
    }
    if (file.next(line)) read_sheet_line(line, t);
    // Without its headings line the file is cut short: a read error, not a cancel.
    if (!file.next(headings)) return refuse(path);
    if (cut_inside_line(file, t)) return refuse(path, msg_table_cut_in_line);
  } else if (const int status = import_text_file(file, path, t, headings, has_headings); status != 0) {
    return status;
  } else {
    imported = true;
  }
  name_columns(t, headings, has_headings);

  const std::size_t rows = file.lines_left();
  if (rows > static_cast<std::size_t>(cdb_max_rows)) {
    msg_format(msg_too_many_rows, {message_arg(path.c_str()), message_arg(rows), message_arg(cdb_max_rows)});
    return status_prepared;
  }
  if (accepted) accepted();
  t.rows.reserve(std::max<std::size_t>(rows, 1));
  std::vector<std::string_view> fields;
  for (std::string_view data; file.next(data);) {
    cdb_split_fields(data, t.field_delimiter, fields);
    fill_row(t, fields, t.rows.emplace_back(t.columns.size()));
  }
  if (t.rows.empty()) t.rows.push_back(zero_row(t));
  if (t.shown_rows == 0 || t.shown_rows > t.row_count()) t.shown_rows = t.row_count();
  result = std::move(t);
  return 0;
}

int open_and_read(const std::string& path, line_reader& file, cdb_table& result, bool& imported,
                  void (*accepted)() = nullptr) {
  if (const int message = file.open(path)) return refuse(path, message);
  return read_table(file, path, result, imported, accepted);
}

}  // namespace

int cdb_read_table(const std::string& path, cdb_table& result) {
  line_reader file;
  bool imported = false;
  return open_and_read(path, file, result, imported);
}

std::string cdb_text_as_read(std::string file_text) {
  line_reader file{std::move(file_text)};
  cdb_table t;
  bool imported = false;
  if (read_table(file, cdb.file_name, t, imported) != 0 || imported) return {};
  return cdb_file_text(t);
}

int cdb_read_file() {
  line_reader file;
  cdb_table t;
  bool imported = false;
  // The previous table goes only once the new one cannot fail, before its rows are built:
  // a failed read leaves it, and a large table does not need twice its memory.
  if (const int status = open_and_read(cdb.file_name, file, t, imported, cdb_release_table); status != 0) return status;
  cdb.table = std::move(t);
  cdb_refresh_shown_columns(cdb.table, true);
  cdb.file_name = with_cdb_extension(cdb.file_name);
  cdb.status = cdb_status_loaded | (cdb.table.callback_on ? cdb_status_callback : 0) |
               (cdb.table.locked ? cdb_status_locked : 0) | (cdb.status & cdb_status_sheet_open);
  ccl_flag_set(flag_database_loaded);
  // A ".cdb" file's own bytes stand for the table until a change test finds them different
  // (see cdb_table_changed); an imported text never looks like what the table writes.
  cdb.saved_text_is_file = !imported;
  cdb.saved_text = imported ? cdb_file_text(cdb.table) : std::move(file.text);
  return 0;
}

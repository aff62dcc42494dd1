// The pieces of a ".cdb" file's text: column formats, field splitting, the cell
// texts of data lines and the CRC that tells a changed table from the one read.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "textout/database/cdb_table.h"
#include "textout/textout.h"

namespace {

constexpr char empty_field_marker = '\1';

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

bool read_number(std::string_view s, std::size_t& at, int& value) {
  const std::size_t start = at;
  value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 4) value = value * 10 + (s[at++] - '0');
  return at > start && (at == s.size() || s[at] < '0' || s[at] > '9');
}

// An empty field between two delimiters (or before a leading one) gets a marker, so that
// splitting, which takes runs of separators as one, still counts it.
std::string mark_empty_fields(std::string_view line, char delimiter) {
  std::string marked;
  marked.reserve(line.size() + 8);
  if (!line.empty() && line[0] == delimiter) marked += empty_field_marker;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0 && line[i] == delimiter && line[i - 1] == delimiter) marked += empty_field_marker;
    marked += line[i];
  }
  return marked;
}

}  // namespace

int cdb_table::button_count() const {
  int n = 0;
  for (const auto& label : button_labels) n += !label.empty();
  return n;
}

std::string cdb_text_format(int width) {
  return "%-" + std::to_string(width) + "." + std::to_string(width) + "s";
}

void cdb_make_real_formats(cdb_column& column, int width, int precision) {
  column.width = width;
  column.precision = precision;
  column.shown_format = cdb_text_format(width);
  column.format = "%" + std::to_string(width) + "." + std::to_string(precision) + "f";
  column.alt_format = "%" + std::to_string(width) + ".1e";
  column.real_limit = std::pow(10.0, width - 8);
}

bool cdb_parse_column_spec(std::string_view spec, cdb_column& column, bool& has_choice_line) {
  if (spec.size() < 3 || spec[0] != '%') return false;
  std::size_t at = 1;
  bool hidden = false, locked = false;
  // Either marker or both, in either order: a column may be hidden and locked.
  for (int k = 0; k < 2 && at < spec.size(); ++k) {
    if (spec[at] == 'h' && !hidden) hidden = true;
    else if (spec[at] == 'k' && !locked) locked = true;
    else break;
    ++at;
  }
  char flag = 0;
  if (at < spec.size() && (spec[at] == '-' || spec[at] == ' ')) flag = spec[at++];
  int width = 0, precision = 0;
  if (!read_number(spec, at, width) || width < 1 || width > cdb_max_width) return false;
  bool has_precision = false;
  if (at < spec.size() && spec[at] == '.') {
    ++at;
    if (!read_number(spec, at, precision) || precision > cdb_max_width) return false;
    has_precision = true;
  }
  has_choice_line = at < spec.size() && spec[at] == 't';
  if (has_choice_line) ++at;
  if (at + 1 != spec.size()) return false;
  const char conversion = spec[at];
  if (conversion != 'd' && conversion != 'f' && conversion != 's') return false;

  column.hidden = hidden;
  column.locked = locked;
  column.choices.clear();
  column.show_shift = 0;
  column.precision = precision;
  // A blank flag widens the field by one.
  column.width = width + (flag == ' ');
  column.shown_format = cdb_text_format(column.width);
  column.format = "%";
  if (flag) column.format += flag;
  column.format += std::to_string(width);
  if (has_precision) column.format += "." + std::to_string(precision);
  column.format += conversion;
  column.alt_format = column.format;
  if (conversion == 'f') {
    column.type = cdb_real;
    column.real_limit = std::pow(10.0, column.width - precision - 2);
    if (column.width > 7 && precision > 5) {
      column.alt_format = "%" + std::to_string(column.width) + "." + std::to_string(precision - 5) + "e";
    }
  } else {
    column.type = conversion == 's' ? cdb_text : cdb_integer;
  }
  return true;
}

std::string cdb_column_spec(const cdb_column& column) {
  std::string spec = "%";
  if (column.hidden) spec += 'h';
  if (column.locked) spec += 'k';
  spec += column.format.substr(1);
  if (!column.choices.empty()) spec.insert(spec.size() - 1, 1, 't');
  return spec;
}

std::vector<std::string> cdb_split_line(std::string_view line, char delimiter) {
  const std::string marked = mark_empty_fields(line, delimiter);
  std::vector<std::string> fields;
  std::size_t i = 0;
  const auto separator = [&](char c) { return c == delimiter || c == '"'; };
  while (i < marked.size()) {
    while (i < marked.size() && separator(marked[i])) ++i;
    const std::size_t start = i;
    while (i < marked.size() && !separator(marked[i])) ++i;
    if (i == start) break;
    const std::string_view field(marked.data() + start, i - start);
    fields.emplace_back(field == std::string_view(&empty_field_marker, 1) ? std::string_view() : field);
  }
  return fields;
}

std::string cdb_format_value(const std::string& format, const cdb_column& column, const cdb_value& v) {
  char text[512];
  const locale_t previous = uselocale(c_locale());
  if (column.type == cdb_real) std::snprintf(text, sizeof text, format.c_str(), v.d);
  else if (column.type == cdb_integer) std::snprintf(text, sizeof text, format.c_str(), v.i);
  else std::snprintf(text, sizeof text, format.c_str(), v.s.c_str());
  uselocale(previous);
  return text;
}

std::string cdb_value_text(const cdb_column& column, const cdb_value& value) {
  switch (column.type) {
    case cdb_integer: return std::to_string(value.i);
    case cdb_real: return format_number(value.d, 2, 0);
    default: return value.s;
  }
}

std::string cdb_row_line(const cdb_table& t, int row) {
  std::string line;
  for (int c = 0; c < t.column_count(); ++c) {
    if (c > 0) line += t.field_delimiter;
    line += cdb_value_text(t.columns[c], t.rows[row][c]);
  }
  return line;
}

namespace {

// The polynomial's remainders of every byte, so that a byte costs one look-up instead of
// eight shifts: the whole file text is summed on every load, save and change test.
constexpr std::array<uint16_t, 256> crc_table = [] {
  std::array<uint16_t, 256> table{};
  for (int n = 0; n < 256; ++n) {
    uint16_t crc = static_cast<uint16_t>(n << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    table[static_cast<std::size_t>(n)] = crc;
  }
  return table;
}();

}  // namespace

uint16_t cdb_crc16(std::string_view bytes, uint16_t crc) {
  for (const char byte : bytes) {
    crc = static_cast<uint16_t>((crc << 8) ^ crc_table[((crc >> 8) ^ static_cast<unsigned char>(byte)) & 0xFF]);
  }
  return crc;
}

std::string cdb_letter_name(int i) {
  if (i < 26) return std::string(1, static_cast<char>('A' + i));
  return {static_cast<char>('A' + i / 26 - 1), static_cast<char>('A' + i % 26)};
}

bool cdb_text_writable(std::string_view text, char delimiter) {
  return text.find(delimiter) == std::string_view::npos && text.find('"') == std::string_view::npos &&
         text.find('\n') == std::string_view::npos && text.find('\r') == std::string_view::npos;
}

std::string cdb_lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

double cdb_parse_real(std::string_view text) {
  const std::string s(text);
  const locale_t previous = uselocale(c_locale());
  const double x = std::strtod(s.c_str(), nullptr);
  uselocale(previous);
  return x;
}

int32_t cdb_parse_int(std::string_view text) {
  const std::string s(text);
  const long long n = std::strtoll(s.c_str(), nullptr, 10);
  return static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
}

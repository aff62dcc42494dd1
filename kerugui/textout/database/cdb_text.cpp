// The pieces of a ".cdb" file's text: column formats, field splitting, the number texts
// of cells and the cell texts of data lines.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "base/base.h"
#include "textout/database/cdb_table.h"
#include "textout/textout.h"

namespace {

// A field holding just this character is read back as empty text. The splitter needs it for an
// empty field that its delimiter rule cannot see, such as one at the end of a line.
constexpr char empty_field_marker = '\1';

// Created on the first call and kept for the whole run, so callers may install it with uselocale
// without owning or freeing it.
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// Takes at most four digits, so value cannot overflow, and fails when there is no digit or a fifth
// one follows. On success at stands just past the number.
bool read_number(std::string_view s, std::size_t& at, int& value) {
  const std::size_t start = at;
  value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 4) value = value * 10 + (s[at++] - '0');
  return at > start && (at == s.size() || s[at] < '0' || s[at] > '9');
}

}  // namespace

int cdb_table::button_count() const {
  int n = 0;
  for (const auto& label : button_labels) n += !label.empty();
  return n;
}

std::string cdb_text_format(int width) { return "%-" + std::to_string(width) + "." + std::to_string(width) + "s"; }

// The width must leave room for sign, point and exponent. With width 12 and precision 3 the
// formats are "%12.3f" and "%12.1e", and the limit is 10^4.
void cdb_make_real_formats(cdb_column& column, int width, int precision) {
  column.width = width;
  column.precision = precision;
  column.shown_format = cdb_text_format(width);
  column.format = "%" + std::to_string(width) + "." + std::to_string(precision) + "f";
  column.alt_format = "%" + std::to_string(width) + ".1e";
  column.real_limit = std::pow(10.0, width - 8);
}

// The whole text is checked before column is touched, so a rejected format leaves it as it was;
// has_choice_line may already be set by then. The result for "%h-12.12ts" is a hidden text column
// of width 12 that has a choice line.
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
  // Exactly one character, the conversion, must remain: "%5" and "%5dd" both fail here.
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
  // The format is rebuilt from the parsed parts, which leaves out h, k and t. It is later handed
  // to snprintf, where those letters would change the conversion.
  column.format = "%";
  if (flag) column.format += flag;
  column.format += std::to_string(width);
  if (has_precision) column.format += "." + std::to_string(precision);
  column.format += conversion;
  column.alt_format = column.format;
  if (conversion == 'f') {
    column.type = cdb_real;
    // For "%9.2f" this gives 10^(9-2-2), that is 100000.
    column.real_limit = std::pow(10.0, column.width - precision - 2);
    if (column.width > 7 && precision > 5) {
      column.alt_format = "%" + std::to_string(column.width) + "." + std::to_string(precision - 5) + "e";
    }
  } else {
    column.type = conversion == 's' ? cdb_text : cdb_integer;
  }
  return true;
}

// Markers come out as h before k whatever order was read, so "%kh5d" is written as "%hk5d". The t
// goes just before the conversion letter, where the parser looks for it.
std::string cdb_column_spec(const cdb_column& column) {
  std::string spec = "%";
  if (column.hidden) spec += 'h';
  if (column.locked) spec += 'k';
  spec += column.format.substr(1);
  if (!column.choices.empty()) spec.insert(spec.size() - 1, 1, 't');
  return spec;
}

// The views point into line and are valid only as long as its text is. A delimiter at the start or
// right after another one adds an empty field, so "a,,b" gives three fields and ",a" two, while
// "a," gives just one.
void cdb_split_fields(std::string_view line, char delimiter, std::vector<std::string_view>& fields) {
  fields.clear();
  // An empty field is one between two delimiters or before a leading one; when the
  // delimiter is the marker character itself, nothing marks empty fields.
  const bool marks = delimiter != empty_field_marker;
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = line[i];
    if (c == delimiter || c == '"') {
      if (marks && c == delimiter && (i == 0 || line[i - 1] == delimiter)) fields.emplace_back();
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < n && line[i] != delimiter && line[i] != '"') ++i;
    const std::string_view field = line.substr(start, i - start);
    // A field of the marker alone becomes an empty view; the marker inside a longer field stays as
    // text.
    fields.push_back(field == std::string_view(&empty_field_marker, 1) ? std::string_view() : field);
  }
}

std::vector<std::string> cdb_split_line(std::string_view line, char delimiter) {
  std::vector<std::string_view> views;
  cdb_split_fields(line, delimiter, views);
  return {views.begin(), views.end()};
}

// The conversion in format must fit the column's type, since snprintf takes the argument on trust.
// Text beyond 511 characters is cut.
std::string cdb_format_value(const std::string& format, const cdb_column& column, const cdb_value& v) {
  char text[512];
  // A locale with a decimal comma would change how reals are written. uselocale affects the
  // calling thread alone, and the previous locale is put back below.
  const locale_t previous = uselocale(c_locale());
  if (column.type == cdb_real) std::snprintf(text, sizeof text, format.c_str(), shown_number(v.d));
  else if (column.type == cdb_integer) std::snprintf(text, sizeof text, format.c_str(), v.i);
  else std::snprintf(text, sizeof text, format.c_str(), v.s.c_str());
  uselocale(previous);
  return text;
}

namespace {

// The most characters a value of the column writes.
std::size_t value_size_bound(const cdb_column& column, const cdb_value& value) {
  // Eleven characters hold the longest 32-bit integer, -2147483648.
  return column.type == cdb_integer ? 11 : column.type == cdb_real ? full_precision_size : value.s.size();
}

// Writes no terminating zero and returns the end, so calls can be chained. The room at out must be
// at least value_size_bound.
char* write_value(char* out, const cdb_column& column, const cdb_value& value) {
  switch (column.type) {
    case cdb_integer: return std::to_chars(out, out + 11, value.i).ptr;
    case cdb_real: return write_full_precision(value.d, out);
    default: return std::copy(value.s.begin(), value.s.end(), out);
  }
}

}  // namespace

std::string cdb_value_text(const cdb_column& column, const cdb_value& value) {
  // Room for the longest case is taken first, then cut to what was written: 42 gets eleven
  // characters and keeps two.
  std::string text(value_size_bound(column, value), '\0');
  text.resize(static_cast<std::size_t>(write_value(text.data(), column, value) - text.data()));
  return text;
}

std::size_t cdb_row_size_bound(const cdb_table& t, int row) {
  const cdb_row& values = t.rows[row];
  // One character for each cell covers the delimiters, which number one fewer than the cells.
  std::size_t bound = values.size();
  for (int c = 0; c < t.column_count(); ++c) bound += value_size_bound(t.columns[c], values[c]);
  return bound;
}

// The row must hold a value for each column, as the index is not checked. No line end is added.
char* cdb_write_row_line(char* out, const cdb_table& t, int row) {
  const cdb_row& values = t.rows[row];
  for (int c = 0; c < t.column_count(); ++c) {
    if (c > 0) *out++ = t.field_delimiter;
    out = write_value(out, t.columns[c], values[c]);
  }
  return out;
}

std::string cdb_row_line(const cdb_table& t, int row) {
  std::string line(cdb_row_size_bound(t, row), '\0');
  line.resize(static_cast<std::size_t>(cdb_write_row_line(line.data(), t, row) - line.data()));
  return line;
}

// Two letters reach as far as 701, "ZZ". For 27, 27/26-1 is 0 and 27%26 is 1, giving "AB".
std::string cdb_letter_name(int i) {
  if (i < 26) return std::string(1, static_cast<char>('A' + i));
  return {static_cast<char>('A' + i / 26 - 1), static_cast<char>('A' + i % 26)};
}

bool cdb_text_writable(std::string_view text, char delimiter) {
  return text.find(delimiter) == std::string_view::npos && text.find('"') == std::string_view::npos &&
         text.find('\n') == std::string_view::npos && text.find('\r') == std::string_view::npos;
}

// Bytes outside A to Z pass unchanged, so the result does not depend on the locale and multibyte
// characters stay whole.
std::string cdb_lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

namespace {

// A plain decimal: an optional "-", then digits with at most one point, 19 digits at most.
struct plain_decimal {
  uint64_t digits = 0;  // all of them as one integer
  int decimals = 0;     // how many follow the point
  bool negative = false;
  bool point = false;
  bool valid = false;
};

plain_decimal read_plain_decimal(std::string_view text) {
  plain_decimal d;
  const char* p = text.data();
  const char* end = p + text.size();
  d.negative = p != end && *p == '-';
  p += d.negative;
  uint64_t m = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (; p != end; ++p) {
    // Characters below '0' wrap to a large unsigned number, so one comparison rejects both sides
    // of the digit range.
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit <= 9) {
      m = m * 10 + digit;
      ++count;
      decimals += point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return d;
    }
  }
  d.digits = m;
  d.decimals = decimals;
  d.point = point;
  // Nineteen digits always fit in 64 bits; a longer text may have wrapped digits and is refused
  // here. Leading zeros count too, and "-" or "." alone has no digit.
  d.valid = count > 0 && count <= 19;
  return d;
}

}  // namespace

// The number texts the writer makes, and most others, are plain decimals read here at
// once; anything else (exponents, a sign "+", hexadecimal, trailing text) goes to strtod
// and strtoll, which give the same values for plain decimals too.
double cdb_parse_real(std::string_view text) {
  // Both the digits below 2^53 and 10^22 are exact doubles, so their quotient is rounded
  // once, to the double nearest the text, which is what strtod gives.
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (const plain_decimal d = read_plain_decimal(text); d.valid && d.digits <= uint64_t{1} << 53 && d.decimals <= 22) {
    // "12.50" arrives as 1250 with two decimals and gives 1250/100 = 12.5.
    const double x = static_cast<double>(d.digits) / powers[d.decimals];
    return d.negative ? -x : x;
  }
  // A view need not end in a zero, which strtod requires, hence the copy.
  const std::string s(text);
  const locale_t previous = uselocale(c_locale());
  const double x = std::strtod(s.c_str(), nullptr);
  uselocale(previous);
  return x;
}

// Text with a point goes to strtoll, which stops there: "12.7" gives 12. Text without a leading
// number gives 0.
int32_t cdb_parse_int(std::string_view text) {
  long long n;
  // The bound lies above the 32-bit range, so larger values still reach the clamp, and it keeps
  // the cast to a signed number exact.
  if (const plain_decimal d = read_plain_decimal(text); d.valid && !d.point && d.digits <= uint64_t{1} << 32) {
    n = d.negative ? -static_cast<long long>(d.digits) : static_cast<long long>(d.digits);
  } else {
    n = std::strtoll(std::string(text).c_str(), nullptr, 10);
  }
  // Out-of-range numbers stop at the nearest limit instead of wrapping: 3000000000 becomes
  // 2147483647.
  return static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
}

#include "lexer.h"

#include "lexer_internal.h"
#include "record_store.h"
#include "source_stack.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

std::string cp_token_buffer;
int32_t cp_if_depth = 0;
int32_t cp_false_level = 0;
bool cp_in_directive = false;
bool cp_fold_case = false;
bool cp_keep_escapes = false;

namespace {

struct table_row {
  std::string text;
  int code;
  int value;
};

// Grouped by first character; the operator and keyword rows share one index because
// operators start with punctuation and keywords with letters.
const std::array<table_row, 9> operator_rows{{
    {"\"", CP_STRING, 34},
    {"(", CP_OPEN, 124},
    {")", CP_CLOSE, 125},
    {"*", CP_ARITHMETIC, CP_MULTIPLY},
    {"+", CP_ARITHMETIC, CP_PLUS},
    {",", CP_COMMA, 106},
    {"-", CP_ARITHMETIC, CP_MINUS},
    {":", CP_COLON, 108},
    {";", CP_SEMICOLON, 109},
}};

std::array<table_row, 8> keyword_rows{{
    {"e", CP_KEYWORD, 2},
    {"error", CP_KEYWORD, 2},
    {"i", CP_KEYWORD, 0},
    {"info", CP_KEYWORD, 0},
    {"w", CP_KEYWORD, 1},
    {"warning", CP_KEYWORD, 1},
    {"s", CP_KEYWORD, 3},
    {"skip", CP_KEYWORD, 3},
}};

std::array<int16_t, 128> first_row;
std::array<int16_t, 128> end_row;
int longest_operator = -1;
int longest_keyword = -1;
int token_value = 0;
// Expansions since the source files last gave a character: a macro whose text names
// itself, directly or through others, would otherwise expand for ever, even when its
// text yields tokens between the expansions.
int expansions_in_a_row = 0;
long file_chars_at_expansion = -1;
constexpr int max_expansions_in_a_row = 10000;
// The macro the source itself named when the run of expansions began.
std::string outermost_macro;

template <std::size_t N>
void index_rows(const std::array<table_row, N>& rows, int& longest) {
  longest = 0;
  for (std::size_t r = 0; r < N; ++r) {
    const auto first = static_cast<unsigned char>(rows[r].text[0]) & 127;
    if (first_row[first] < 0) first_row[first] = int16_t(r);
    end_row[first] = int16_t(r + 1);
    longest = std::max(longest, int(rows[r].text.size()));
  }
}

void fold(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

std::vector<std::string> names_in_text(const char* text) {
  std::vector<std::string> names;
  for (const char* p = text; *p;) {
    if (!cp_is_ident_start(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    std::string word;
    while (cp_is_ident_char(static_cast<unsigned char>(*p))) word += *p++;
    if (cp_fold_case) fold(word);
    names.push_back(std::move(word));
  }
  return names;
}

// Only a macro whose definitions lead back to it expands for ever; a chain of macros each
// naming the next twice is finite, however far it grows. Returns the first macro reached
// from `name` that refers to itself, or an empty text.
std::string macro_on_a_cycle(const std::string& name) {
  enum class mark { open, done };
  std::map<std::string, mark> marks;
  // Depth-first without recursion: a definition chain may be long.
  std::vector<std::pair<std::string, std::vector<std::string>>> path;
  auto enter = [&](const std::string& macro) {
    const char* text = static_cast<const char*>(DBTfind(macro.c_str(), 0));
    marks[macro] = mark::open;
    path.emplace_back(macro, text ? names_in_text(text) : std::vector<std::string>{});
  };
  enter(name);
  while (!path.empty()) {
    auto& [macro, names] = path.back();
    if (names.empty()) {
      marks[macro] = mark::done;
      path.pop_back();
      continue;
    }
    const std::string next = names.back();
    names.pop_back();
    const auto found = marks.find(next);
    if (found != marks.end()) {
      if (found->second == mark::open) return next;
      continue;
    }
    if (DBTfind(next.c_str(), 0)) enter(next);
  }
  return {};
}

void push_back_read(int c) {
  if (c >= 0) CPunget_char(c);
}

// Next character outside blanks and comments: a character, -1 at the end of input,
// -2 on a read error, -3 when the input ends inside a block comment.
int next_significant_char() {
  for (;;) {
    const int c = CPget_char();
    if (c == 0) return -1;
    if (c < 0) return -2;
    if (static_cast<signed char>(c) <= 32) {
      if (c == '\n') CPcount_newline();
      continue;
    }
    if (c != '/') return c;
    const int d = CPget_char();
    if (d == '*') {
      int previous = 0;
      for (;;) {
        const int x = CPget_char();
        if (x == 0) {
          CPunget_char(0);
          return -3;
        }
        if (x < 0) return -2;
        if (x == '\n') CPcount_newline();
        if (previous == '*' && x == '/') break;
        previous = x;
      }
      continue;
    }
    if (d == '/') {
      for (;;) {
        const int x = CPget_char();
        if (x == 0) return -1;
        if (x < 0) return -2;
        if (x == '\n') {
          CPcount_newline();
          break;
        }
      }
      continue;
    }
    push_back_read(d);
    return '/';
  }
}

int read_identifier(int c) {
  cp_token_buffer = cp_read_ident_text(c);
  token_value = int(cp_token_buffer.size());
  if (cp_skipping() || cp_in_directive) return CP_IDENTIFIER;
  if (int(cp_token_buffer.size()) <= longest_keyword) {
    const int level = cp_keyword_level(cp_token_buffer);
    if (level >= 0) {
      token_value = level;
      return CP_KEYWORD;
    }
  }
  const char* replacement = static_cast<const char*>(DBTfind(cp_token_buffer.c_str(), 0));
  if (!replacement) return CP_IDENTIFIER;
  if (CPfile_chars_read() != file_chars_at_expansion) {
    file_chars_at_expansion = CPfile_chars_read();
    expansions_in_a_row = 0;
    outermost_macro = cp_token_buffer;
  }
  if (++expansions_in_a_row > max_expansions_in_a_row) {
    CPdiscard_pushed_texts();
    expansions_in_a_row = 0;
    const std::string looping = macro_on_a_cycle(outermost_macro);
    cp_token_buffer = looping.empty() ? outermost_macro : looping;
    return looping.empty() ? CP_MACRO_TOO_LARGE : CP_RECURSIVE_MACRO;
  }
  return CPunget_text(replacement) == 0 ? CP_READ_AGAIN : -7;
}

bool is_hex_digit(int c) { return c >= 0 && c < 256 && std::isxdigit(c); }

int read_number(int first) {
  std::string& text = cp_token_buffer;
  bool dot = first == '.';
  bool exponent = false;
  bool hex = false;
  int mantissa_digits = cp_is_digit(first) ? 1 : 0;
  int exponent_magnitude = 0;
  auto room = [&](std::size_t more) { return text.size() + more <= CP_MAX_NUMBER; };
  for (;;) {
    const int x = CPget_char();
    std::string accepted;
    if (hex && is_hex_digit(x)) {
      accepted = char(x);
    } else if (cp_is_digit(x)) {
      accepted = char(x);
      if (exponent) {
        if (exponent_magnitude < 1000) exponent_magnitude = exponent_magnitude * 10 + (x - '0');
      } else {
        ++mantissa_digits;
      }
    } else if (x == '.' && !dot && !exponent && !hex) {
      dot = true;
      accepted = ".";
    } else if ((x == 'e' || x == 'E') && !hex && !exponent && mantissa_digits > 0) {
      const int y = CPget_char();
      int digit = y;
      std::string sign;
      if (y == '+' || y == '-') {
        sign = char(y);
        digit = CPget_char();
      }
      if (!cp_is_digit(digit)) {
        push_back_read(digit);
        if (!sign.empty()) CPunget_char(y);
        CPunget_char(x);
        break;
      }
      exponent = true;
      exponent_magnitude = digit - '0';
      accepted = std::string(1, char(x)) + sign + char(digit);
    } else if ((x == 'x' || x == 'X') && text == "0") {
      const int y = CPget_char();
      if (!is_hex_digit(y)) {
        push_back_read(y);
        CPunget_char(x);
        break;
      }
      hex = true;
      accepted = std::string(1, char(x)) + char(y);
    } else {
      push_back_read(x);
      break;
    }
    if (!room(accepted.size())) {
      for (auto c = accepted.rbegin(); c != accepted.rend(); ++c) CPunget_char(static_cast<unsigned char>(*c));
      return -5;
    }
    text += accepted;
  }
  if (mantissa_digits == 0) return -6;  // a lone "." is punctuation that starts no token
  if (dot || exponent) {
    token_value = exponent_magnitude > 128 || mantissa_digits > 48 ? -1 : int(text.size());
    return CP_FLOAT;
  }
  std::string digits = text;
  if (!hex) {
    const std::size_t nonzero = digits.find_first_not_of('0');
    digits = nonzero == std::string::npos ? "0" : digits.substr(nonzero);
  }
  if (digits.size() > 10) {
    token_value = -1;
    return CP_INTEGER;
  }
  const long long value = std::strtoll(digits.c_str(), nullptr, hex ? 16 : 10);
  token_value = value > 2147483647LL ? -1 : int(value);
  return CP_INTEGER;
}

bool printable(int c) { return c >= 32 && c < 127; }

int escape_value(int e, std::string& consumed) {
  auto take = [&](auto accept) {
    const int d = CPget_char();
    if (accept(d)) {
      consumed += char(d);
      return d;
    }
    push_back_read(d);
    return -1;
  };
  if (cp_is_digit(e)) {
    int value = e - '0';
    for (int i = 0; i < 2; ++i) {
      const int d = take(cp_is_digit);
      if (d < 0) break;
      value = value * 8 + (d - '0');
    }
    return value;
  }
  if (e == 'x' || e == 'X') {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
      const int d = take(is_hex_digit);
      if (d < 0) break;
      value = value * 16 + (cp_is_digit(d) ? d - '0' : (std::tolower(d) - 'a' + 10));
    }
    return value;
  }
  switch (e) {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return e;
  }
}

int read_character_constant() {
  std::string consumed;
  int value = -1;
  auto abandon = [&]() {
    // Everything after the quote is read again as ordinary text.
    for (auto c = consumed.rbegin(); c != consumed.rend(); ++c) CPunget_char(static_cast<unsigned char>(*c));
    cp_token_buffer = "'";
    return -6;
  };
  const int x = CPget_char();
  if (x < 0) return -2;
  consumed += char(x);
  if (x == '\\') {
    const int e = CPget_char();
    if (e < 0) return -2;
    consumed += char(e);
    if (!printable(e)) return abandon();
    value = escape_value(e, consumed);
  } else if (printable(x)) {
    value = x;
  } else {
    return abandon();
  }
  const int q = CPget_char();
  if (q < 0) return -2;
  consumed += char(q);
  if (q != '\'') return abandon();
  cp_token_buffer = "'" + consumed;
  token_value = value;
  return CP_INTEGER;
}

int lookup_operator(int c) {
  if (c < 128 && first_row[c] >= 0 && !cp_is_ident_start(c)) {
    for (int r = first_row[c]; r < end_row[c]; ++r)
      if (operator_rows[r].text.size() == 1) {
        token_value = operator_rows[r].value;
        return operator_rows[r].code;
      }
  }
  if (c == '#') return CPdirective();
  return -6;
}

}  // namespace

std::string cp_read_ident_text(int c) {
  std::string text(1, char(c));
  int x;
  while (cp_is_ident_char(x = CPget_char()))
    if (text.size() < CP_MAX_IDENTIFIER) text += char(x);
  push_back_read(x);
  if (cp_fold_case) fold(text);
  return text;
}

int cp_read_string(std::string& out) {
  out.clear();
  for (;;) {
    // A string that came out of a macro's text is taken as it was stored, up to the
    // text's last character (the byte 127 that ends it); a byte 127 of the source itself is
    // a byte of the text, which the rule of texts refuses where the text is taken.
    const bool verbatim = CPnext_char_inside_text();
    const bool stored_end = CPnext_char_ends_text();
    int c = CPget_char();
    // Only a character read after 382 stored ones overflows: a 381-character
    // literal still reads its closing quote.
    if (out.size() > CP_MAX_STRING) {
      push_back_read(c);
      return -5;
    }
    if (c == 0) {
      CPunget_char(0);
      return -4;
    }
    if (c < 0) return -2;
    if (verbatim) {
      out += char(c);
      continue;
    }
    if ((stored_end && c == 127) || c == '"') return CP_STRING;
    // A line of a file written with carriage returns ends where the line feed stands.
    if (c == '\r') {
      const int n = CPget_char();
      if (n == '\n') c = n;
      else push_back_read(n);
    }
    if (c == '\\') {
      const int d = CPget_char();
      if (d == '\n') {
        CPcount_newline();
      } else if (d == '\\' || d == '"') {
        out += char(d);
      } else if (d <= 0) {
        out += '\\';
        push_back_read(d);
      } else {
        out += '\\';
        out += char(d);
      }
      continue;
    }
    if (c == '\n') {
      // A line break inside a literal becomes one blank; the next line's
      // indentation is dropped.
      CPcount_newline();
      int x;
      while ((x = CPget_char()) >= 1 && x <= 32 && x != '\n') {
      }
      push_back_read(x);
      out += ' ';
      continue;
    }
    out += char(c);
  }
}

int cp_keyword_level(const std::string& word) {
  const auto first = static_cast<unsigned char>(word[0]);
  if (first >= 128 || first_row[first] < 0 || !cp_is_ident_start(first)) return -1;
  for (int r = first_row[first]; r < end_row[first]; ++r)
    if (keyword_rows[r].text == word) return keyword_rows[r].value;
  return -1;
}

int CPnext_token(int* value) {
  for (;;) {
    token_value = 0;
    const int c = next_significant_char();
    int result;
    if (c <= 0) {
      result = c;
    } else {
      cp_token_buffer.assign(1, char(c));
      if (cp_is_ident_start(c)) result = read_identifier(c);
      else if (cp_is_digit(c) || c == '.') result = read_number(c);
      else if (!std::ispunct(c)) result = -6;
      else if (c == '\'') result = read_character_constant();
      else if (c == '"') {
        result = cp_read_string(cp_token_buffer);
        token_value = int(cp_token_buffer.size());
      } else result = lookup_operator(c);
    }
    if (cp_skipping()) {
      if (result > 0 || result == -6) continue;
    } else if (result == CP_READ_AGAIN) {
      continue;
    }
    *value = token_value;
    return result;
  }
}

const std::string& CPtoken_text() { return cp_token_buffer; }

void CPset_token_text(const std::string& text) { cp_token_buffer = text; }

void CPset_string_escapes(int on) { cp_keep_escapes = on != 0; }

void CPset_case_folding(int on) { cp_fold_case = on != 0; }

void CPbuild_token_tables() {
  if (longest_operator >= 0 && longest_keyword >= 0) return;
  first_row.fill(-1);
  end_row.fill(-1);
  index_rows(operator_rows, longest_operator);
  if (cp_fold_case)
    for (table_row& row : keyword_rows) fold(row.text);
  index_rows(keyword_rows, longest_keyword);
}

void CPreset_conditionals() {
  cp_if_depth = 0;
  cp_false_level = 0;
}

void CPreset_lexer() {
  cp_token_buffer.clear();
  CPreset_conditionals();
  cp_in_directive = false;
  cp_fold_case = false;
  cp_keep_escapes = false;
  longest_operator = -1;
  longest_keyword = -1;
  token_value = 0;
  expansions_in_a_row = 0;
  file_chars_at_expansion = -1;
  outermost_macro.clear();
}

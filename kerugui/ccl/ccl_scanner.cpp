#include "ccl/ccl_scanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "SysUtilities/TextBytes.h"
#include "base/base.h"
#include "ccl/pcode_eval.h"
#include "ccl/text_arguments.h"

const char* ccl_source = "";
std::string ccl_token;
std::string ccl_name_copy;
int ccl_token_class = 0;
int ccl_token_value = 0;
int ccl_compile_error = 0;
int ccl_arg_mode = 0;
int ccl_formula_mode = 0;
int ccl_source_line = 0;

namespace {

// A token longer than the scanner holds: the report names the text's limit.
int token_too_long() { return ccl_refuse_with_limit(status_text_too_long, ccl_max_token_length); }

constexpr int separator = -899;
// Whether the last separator absorbed a typed comma, or only blanks and comments.
bool separator_typed_comma = false;
// Where a quoted text read again ends: a value no byte of a line has, so that a byte 127 the
// user typed is never taken for it.
constexpr int string_end_mark = 256;

std::vector<int> pushback;  // read from the back
bool last_from_pushback = false;

struct token_entry {
  std::string_view text;
  int token_class;
  int code;
};

constexpr std::array<token_entry, 11> keyword_table = {{
    {"break", 12, 12},
    {"case", 17, 17},
    {"continue", 11, 11},
    {"default", 18, 18},
    {"do", 10, 10},
    {"else", 14, 14},
    {"for", 15, 15},
    {"if", 13, 13},
    {"str_pref", 28, 28},
    {"switch", 16, 16},
    {"while", 9, 9},
}};

constexpr std::array<token_entry, 47> operator_table = {{
    {"!", 304, '~'},  {"!=", 305, 'x'}, {"\"", 904, 34},  {"%", 305, 'p'},  {"%=", 306, 240},  {"&", 305, ']'},
    {"&&", 305, 'y'}, {"&=", 306, 221}, {"'", 39, 39},    {"(", 124, 124},  {")", 125, 125},   {"*", 305, 'n'},
    {"**", 305, 'c'}, {"*=", 306, 238}, {"+", 305, 'q'},  {"++", 308, 100}, {"+=", 306, 241},  {",", 106, 106},
    {"-", 305, 'r'},  {"--", 308, 101}, {"-=", 306, 242}, {".", 107, 107},  {"/", 305, 'o'},   {"/=", 306, 239},
    {":", 108, 108},  {";", 109, 109},  {"<", 305, 's'},  {"<<", 305, 'Z'}, {"<<=", 306, 218}, {"<=", 305, 't'},
    {"=", 306, 251},  {"==", 305, 'w'}, {">", 305, 'u'},  {">=", 305, 'v'}, {">>", 305, '['},  {">>=", 306, 219},
    {"?", 97, 97},    {"[", 104, 104},  {"]", 105, 105},  {"^", 305, '^'},  {"^=", 306, 222},  {"{", 102, 102},
    {"|", 305, '_'},  {"|=", 306, 223}, {"||", 305, 'z'}, {"}", 103, 103},  {"~", 304, 92},
}};

const token_entry* find_entry(const token_entry* first, const token_entry* last, std::string_view text) {
  const auto* it =
      std::lower_bound(first, last, text, [](const token_entry& e, std::string_view t) { return e.text < t; });
  return it != last && it->text == text ? it : nullptr;
}

int get_char() {
  if (!pushback.empty()) {
    const int c = pushback.back();
    pushback.pop_back();
    last_from_pushback = true;
    return c;
  }
  last_from_pushback = false;
  const unsigned char c = static_cast<unsigned char>(*ccl_source);
  if (c != 0) ++ccl_source;
  return c;
}

void push_char(int c) {
  if (c == 0) return;
  if (static_cast<int>(pushback.size()) >= ccl_pushback_size) {
    if (ccl_compile_error == 0) ccl_compile_error = status_no_room;
    return;
  }
  pushback.push_back(c);
}

int peek_char() {
  const int c = get_char();
  push_char(c);
  return c;
}

bool is_name_char(int c) { return c < 128 && (std::isalnum(c) || c == '_'); }
bool is_punct(int c) { return c < 128 && std::ispunct(c); }

// A byte beyond ASCII has no meaning in the language. It begins a character of several bytes,
// and the error names the word it stands in, so that the user sees what was typed and never
// half a character.
int scan_foreign_word() {
  int c;
  while ((c = get_char()) >= 128 || is_name_char(c)) {
    if (ccl_token.size() < 47) ccl_token += static_cast<char>(c);
  }
  push_char(c);
  ccl_token.resize(whole_characters(ccl_token, ccl_token.size()));
  return status_syntax;
}

int scan_name() {
  int c;
  while (is_name_char(c = get_char())) {
    if (ccl_token.size() < 47) ccl_token += static_cast<char>(c);
  }
  push_char(c);
  ccl_name_copy = ccl_token;
  for (auto& ch : ccl_token) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  ccl_token_value = static_cast<int>(ccl_token.size());
  if (ccl_token.size() <= 8) {
    if (const auto* k = find_entry(keyword_table.data(), keyword_table.data() + keyword_table.size(), ccl_token)) {
      ccl_token_value = k->code;
      return k->token_class;
    }
  }
  return ccl_tok_name;
}

int scan_operator() {
  for (int k = 0; k < 2; ++k) {
    const int c = get_char();
    if (!is_punct(c) || c == '"') {
      push_char(c);
      break;
    }
    ccl_token += static_cast<char>(c);
  }
  while (!ccl_token.empty()) {
    const auto* e = find_entry(operator_table.data(), operator_table.data() + operator_table.size(), ccl_token);
    if (e) {
      ccl_token_value = e->code;
      return e->token_class;
    }
    if (ccl_token.size() == 1) break;
    push_char(static_cast<unsigned char>(ccl_token.back()));
    ccl_token.pop_back();
  }
  return status_syntax;
}

int scan_number() {
  int c = static_cast<unsigned char>(ccl_token[0]);
  if (c == '.' && !(peek_char() < 128 && std::isdigit(peek_char()))) return scan_operator();
  if (c == '0') {
    const int x = get_char();
    if (x == 'x' || x == 'X') {
      const int h = get_char();
      if (h < 128 && std::isxdigit(h)) {
        ccl_token += static_cast<char>(x);
        ccl_token += static_cast<char>(h);
        while ((c = get_char()) < 128 && std::isxdigit(c)) ccl_token += static_cast<char>(c);
        push_char(c);
        if (ccl_token.size() >= ccl_max_token_length) return token_too_long();
        if (ccl_token.size() > 10) {
          ccl_token_value = -1;
          return ccl_tok_integer;
        }
        errno = 0;
        const long v = std::strtol(ccl_token.c_str(), nullptr, 0);
        ccl_token_value = (errno == ERANGE || v > 2147483647L) ? -1 : static_cast<int>(v);
        return ccl_tok_integer;
      }
      push_char(h);
      push_char(x);
    } else {
      push_char(x);
    }
  }
  bool point = c == '.';
  bool exponent = false;
  int digits = point ? 0 : 1;
  int exponent_digits = 0;
  int exponent_value_digits = 0;
  for (;;) {
    c = get_char();
    if (c < 128 && std::isdigit(c)) {
      ccl_token += static_cast<char>(c);
      if (exponent) {
        ++exponent_digits;
        if (exponent_value_digits > 0 || c != '0') ++exponent_value_digits;
      } else {
        ++digits;
      }
    } else if (c == '.' && !point && !exponent) {
      point = true;
      ccl_token += '.';
    } else if ((c == 'e' || c == 'E') && !exponent && digits > 0) {
      const int s = get_char();
      const int d = (s == '+' || s == '-') ? get_char() : s;
      if (d < 128 && std::isdigit(d)) {
        exponent = true;
        ccl_token += static_cast<char>(c);
        if (d != s) ccl_token += static_cast<char>(s);
        push_char(d);
      } else {
        push_char(d);
        if (d != s) push_char(s);
        push_char(c);
        break;
      }
    } else {
      push_char(c);
      break;
    }
    if (ccl_token.size() >= ccl_max_token_length) return token_too_long();
  }
  if (point || exponent) {
    // The exponent's size, not its value, decides: 301 digits' worth is beyond a double.
    int e = 0;
    if (exponent) {
      const auto pos = ccl_token.find_first_of("eE");
      e = std::abs(std::atoi(ccl_token.c_str() + pos + 1));
    }
    ccl_token_value = (e >= 301 || digits >= 49) ? -1 : static_cast<int>(ccl_token.size());
    return ccl_tok_real;
  }
  const auto first = ccl_token.find_first_not_of('0');
  const std::string text = first == std::string::npos ? "0" : ccl_token.substr(first);
  if (text.size() >= 11) {
    ccl_token_value = -1;
    return ccl_tok_integer;
  }
  errno = 0;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  ccl_token_value = (errno == ERANGE || v > 2147483647L) ? -1 : static_cast<int>(v);
  return ccl_tok_integer;
}

int scan_char() {
  std::string read;
  int c = get_char();
  read += static_cast<char>(c);
  int value = c;
  if (c == '\\') {
    c = get_char();
    read += static_cast<char>(c);
    if (c >= '0' && c <= '7') {
      value = 0;
      for (int k = 0; k < 3 && c >= '0' && c <= '7'; ++k) {
        value = value * 8 + (c - '0');
        if (k < 2) {
          c = get_char();
          read += static_cast<char>(c);
        } else {
          c = -1;
        }
      }
      if (c != -1) {
        push_char(c);
        read.pop_back();
      }
    } else if (c == 'x' || c == 'X') {
      value = 0;
      for (int k = 0; k < 2; ++k) {
        c = get_char();
        if (!(c < 128 && std::isxdigit(c))) {
          push_char(c);
          break;
        }
        read += static_cast<char>(c);
        value = value * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
      }
    } else {
      const int code = ccl_escape_code(c);
      value = code != 0 ? code : c;
    }
  } else if (!(c >= 32 && c < 127)) {
    value = -1;
  }
  const int close = get_char();
  if (close == '\'' && value >= 0) {
    ccl_token_value = value;
    return ccl_tok_integer;
  }
  push_char(close);
  for (auto it = read.rbegin(); it != read.rend(); ++it) push_char(static_cast<unsigned char>(*it));
  ccl_token = "'";
  ccl_token_value = ccl_tok_apostrophe;
  return ccl_tok_apostrophe;
}

// A byte the one rule of texts (SysUtilities/TextBytes.h) refuses, quoted or plain: the report
// shows the text read so far.
int refuse_text_byte(bool quoted) {
  constexpr int msg_unkept_quoted_byte = -3947, msg_unkept_plain_byte = -3606;
  sink::msg_format(quoted ? msg_unkept_quoted_byte : msg_unkept_plain_byte, {ccl_token});
  return status_prepared;
}

int scan_string() {
  ccl_token.clear();
  for (;;) {
    int c = get_char();
    const bool pushed = last_from_pushback;
    if (c == 0) return ccl_scan_open_end;
    if (pushed) {
      if (c == string_end_mark) break;
    } else if (c == '"') {
      break;
    } else if (c == '\\') {
      const int n = get_char();
      if (n == '\\' || n == '"') {
        c = n;
      } else if (n == '\n') {
        continue;
      } else {
        ccl_token += '\\';
        if (n == 0) return ccl_scan_open_end;
        c = n;
      }
    } else if (c == '\n') {
      c = ' ';
      int n;
      while ((n = get_char()) != 0 && n <= 32) {
      }
      push_char(n);
    }
    if (UnkeptTextByte(c)) return refuse_text_byte(true);
    if (ccl_token.size() >= ccl_max_token_length) return token_too_long();
    ccl_token += static_cast<char>(c);
  }
  ccl_token_value = static_cast<int>(ccl_token.size());
  return ccl_tok_string;
}

// Reads raw argument text: the shared loop of ccl_scan_word and ccl_scan_rest. A comment
// ends the text as it ends any statement, so that no built-in is handed the row's comment;
// two slashes inside a quoted part are text. A block comment begins after a blank, so that
// a pattern such as lens/*.len stays text.
int scan_raw(bool stop_at_blank, bool stop_at_comma, bool drop_controls) {
  ccl_token.clear();
  int parens = 0;
  int braces = 0;
  int read = 0;
  bool quoted = false;
  for (;;) {
    const int c = get_char();
    if (c == 0) break;
    const bool escaped = quoted && !ccl_token.empty() && ccl_token.back() == '\\';
    if (c == '"' && !escaped) quoted = !quoted;
    const bool after_blank = ccl_token.empty() || static_cast<unsigned char>(ccl_token.back()) <= 32;
    if (c == '/' && !quoted && (peek_char() == '/' || (peek_char() == '*' && after_blank))) {
      push_char(c);
      break;
    }
    if (stop_at_blank && c <= 32) {
      push_char(c);
      break;
    }
    if (!stop_at_blank && c == '\n') {
      push_char(c);
      break;
    }
    const bool nested = parens > 0 || braces > 0;
    if (!nested && (c == ';' || (stop_at_comma && c == ','))) {
      push_char(c);
      break;
    }
    if (c == '(' && braces == 0) ++parens;
    if (c == '{' && parens == 0) ++braces;
    if (c == ')' && braces == 0) {
      if (parens == 0) {
        push_char(c);
        break;
      }
      --parens;
    }
    if (c == '}' && parens == 0) {
      if (braces == 0) {
        push_char(c);
        break;
      }
      --braces;
    }
    if (++read > ccl_max_token_length) return token_too_long();
    // The rule of texts first: a carriage return in a plain text is refused as DEL is, not
    // dropped with the other controls.
    if (UnkeptTextByte(c)) return refuse_text_byte(quoted);
    if (drop_controls && c < 32 && c != '\t') continue;
    // A quoted text read again ends where its closing quote stood.
    ccl_token += c == string_end_mark ? '"' : static_cast<char>(c);
  }
  while (!ccl_token.empty() && static_cast<unsigned char>(ccl_token.back()) <= 32) ccl_token.pop_back();
  ccl_token_value = static_cast<int>(ccl_token.size());
  return 0;
}

}  // namespace

void ccl_scan_start(const char* text) {
  ccl_source = text ? text : "";
  pushback.clear();
  ccl_compile_error = 0;
  ccl_token.clear();
  ccl_token_class = 0;
  ccl_token_value = 0;
}

int ccl_skip_blanks() {
  bool skipped = false;
  bool comma = false;
  separator_typed_comma = false;
  for (;;) {
    const int c = get_char();
    if (c == 0) return 0;
    if (c <= 32) {
      if (c == '\n' && ccl_source_line != 0 && peek_char() != 0) ++ccl_source_line;
      skipped = true;
      continue;
    }
    if (c == '/') {
      const int n = get_char();
      if (n == '*') {
        // An unclosed comment is reported where it opened: the end of the text says nothing.
        const int opened_on = ccl_source_line;
        int prev = 0;
        for (;;) {
          const int k = get_char();
          if (k == 0) {
            ccl_source_line = opened_on;
            return ccl_scan_open_comment;
          }
          if (k == '\n' && ccl_source_line != 0) ++ccl_source_line;
          if (prev == '*' && k == '/') break;
          prev = k;
        }
        skipped = true;
        continue;
      }
      if (n == '/') {
        int k;
        while ((k = get_char()) != 0 && k != '\n') {
        }
        push_char(k);
        skipped = true;
        continue;
      }
      push_char(n);
      if (ccl_arg_mode && skipped) {
        push_char('/');
        return separator;
      }
      return c;
    }
    if (ccl_arg_mode && c == ',') {
      if (comma) {
        push_char(c);
        return separator;
      }
      comma = true;
      separator_typed_comma = true;
      skipped = true;
      continue;
    }
    if (ccl_arg_mode && skipped) {
      push_char(c);
      return separator;
    }
    return c;
  }
}

int ccl_next_token() {
  ccl_token_value = 0;
  ccl_token.clear();
  const int c = ccl_skip_blanks();
  int result;
  if (c == separator) {
    // A separator made of blanks alone shows as a blank: an error at it names no comma.
    ccl_token = separator_typed_comma ? "," : " ";
    ccl_token_value = ccl_tok_comma;
    result = ccl_tok_comma;
  } else if (c == 0) {
    ccl_token_value = ccl_tok_end;
    result = ccl_tok_end;
  } else if (c < 0) {
    result = c;
  } else {
    ccl_token += static_cast<char>(c);
    if (c < 128 && (std::isalpha(c) || c == '_')) result = scan_name();
    else if (c < 128 && (std::isdigit(c) || c == '.')) result = scan_number();
    else if (c == '\'') result = scan_char();
    else if (c == '"') result = scan_string();
    else if (is_punct(c)) result = scan_operator();
    else if (c >= 128) result = scan_foreign_word();
    else result = status_syntax;
  }
  if (ccl_compile_error != 0 && result >= 0) result = ccl_compile_error;
  if (result < 0) {
    if (result == ccl_scan_open_comment) result = status_open_comment;
    if (result == ccl_scan_open_end) result = ccl_formula_mode ? status_open_formula : status_open_end;
    if (ccl_compile_error == 0) ccl_compile_error = result;
  }
  ccl_token_class = result;
  return result;
}

int ccl_push_text(const std::string& text) {
  if (static_cast<int>(pushback.size() + text.size()) > ccl_pushback_size) {
    if (ccl_compile_error == 0) ccl_compile_error = status_no_room;
    return status_no_room;
  }
  for (auto it = text.rbegin(); it != text.rend(); ++it) pushback.push_back(static_cast<unsigned char>(*it));
  return 0;
}

void ccl_unread_token() {
  switch (ccl_token_class) {
    case ccl_tok_name: ccl_push_text(ccl_name_copy); break;
    case ccl_tok_string:
      if (static_cast<int>(pushback.size() + ccl_token.size()) + 2 > ccl_pushback_size) {
        if (ccl_compile_error == 0) ccl_compile_error = status_no_room;
        break;
      }
      pushback.push_back(string_end_mark);
      ccl_push_text("\"" + ccl_token);
      break;
    case ccl_tok_comma: ccl_push_text(","); break;
    case ccl_tok_end: break;
    default: ccl_push_text(ccl_token); break;
  }
}

int ccl_scan_word() {
  ccl_unread_token();
  int c;
  while ((c = get_char()) != 0 && c <= 32) {
  }
  push_char(c);
  const int status = scan_raw(true, true, false);
  if (status != 0 && ccl_compile_error == 0) ccl_compile_error = status;
  return status;
}

int ccl_scan_rest(bool stop_at_blank) {
  const int status = scan_raw(stop_at_blank, stop_at_blank, !stop_at_blank);
  if (status != 0 && ccl_compile_error == 0) ccl_compile_error = status;
  return status;
}

#include "CpArgValues.h"
#include "lexer.h"
#include "lexer_internal.h"
#include "record_store.h"
#include "source_stack.h"

#include <array>
#include <cstdio>

namespace {

enum directive_code { DEFINE = 991, UNDEF = 992, INCLUDE = 993, IFDEF = 994, IFNDEF = 995, ENDIF = 996, PRAGMA = 997 };

struct directive_row {
  const char* name;
  int code;
};

const std::array<directive_row, 7> directive_rows{{
    {"define", DEFINE},
    {"endif", ENDIF},
    {"ifdef", IFDEF},
    {"ifndef", IFNDEF},
    {"include", INCLUDE},
    {"undef", UNDEF},
    {"pragma", PRAGMA},
}};

int directive_code_of(const std::string& name) {
  for (const directive_row& row : directive_rows)
    if (name == row.name) return row.code;
  return 0;
}

void push_back_read(int c) {
  if (c >= 0) CPunget_char(c);
}

// Skips blanks; stops before a newline when stop_at_newline. Returns the first other
// character (already read), 0 at the end of input or a negative read failure.
int skip_blanks(bool stop_at_newline) {
  for (;;) {
    const int c = CPget_char();
    if (c <= 0 || c > 32 || (stop_at_newline && c == '\n')) return c;
  }
}

// The characters up to the next byte not above 32, ending before "/*": 0 and the word,
// -1 when the input ends before anything, -2 on a read failure, -5 when too long.
int read_word(int c, std::string& word) {
  word.clear();
  for (;;) {
    if (c < 0) return -2;
    if (c == 0 && word.empty()) {
      CPunget_char(0);
      return -1;
    }
    if (c <= 32) {
      push_back_read(c);
      return 0;
    }
    if (c == '/') {
      const int d = CPget_char();
      push_back_read(d);
      if (d == '*') {
        CPunget_char('/');
        return 0;
      }
    }
    if (word.size() >= CP_MAX_WORD) return -5;
    word += char(c);
    c = CPget_char();
  }
}

int include_directive() {
  const int c = skip_blanks(true);
  std::string name;
  if (c == '"') {
    const int result = cp_read_string(name);
    if (result < 0) return result;
  } else {
    const int result = read_word(c, name);
    if (result < 0) return result;
  }
  if (name.empty()) return -14;
  if (cp_skipping()) return CP_READ_AGAIN;
  const int pushed = CPpush_source(name, 1);
  if (pushed == -13) {
    std::printf("ERROR: FAILED to open: %s\n", name.c_str());
    cp_token_buffer = name;
  }
  return pushed == 0 ? CP_READ_AGAIN : pushed;
}

// The replacement text of #define: up to the line end, a "#" or a comment, without
// trailing blanks; a quoted text runs to its closing quote and is stored with its
// opening quote and a byte 127 in place of the closing one.
int read_replacement(std::string& text) {
  text.clear();
  int c;
  while ((c = CPget_char()) == ' ' || c == '\t') {
  }
  for (;; c = CPget_char()) {
    if (c < 0) return -2;
    if (c == 0 || c == '\n' || c == '#') {
      push_back_read(c);
      break;
    }
    if (c == '/') {
      const int d = CPget_char();
      push_back_read(d);
      if (d == '*' || d == '/') {
        CPunget_char('/');
        break;
      }
    }
    if (c == '"') {
      std::string contents;
      const int result = cp_read_string(contents);
      if (result < 0) return result;
      text += '"';
      text += contents;
      text += char(127);
      return text.size() > CP_MAX_WORD ? -5 : 0;
    }
    if (text.size() >= CP_MAX_WORD) return -5;
    text += char(c);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return 0;
}

int name_directive(int code) {
  const int c = skip_blanks(true);
  if (c == 0) {
    CPunget_char(0);
    return -1;
  }
  if (c < 0) return -2;
  std::string name;
  if (cp_is_ident_start(c)) {
    name = cp_read_ident_text(c);
  } else {
    const int result = read_word(c, name);
    if (result == -1 || result == -2) return result;
    return name.empty() ? -9 : -8;
  }
  if ((!cp_skipping() && cp_keyword_level(name) >= 0) || directive_code_of(name) != 0) return -8;
  if (code == IFDEF || code == IFNDEF) {
    const bool defined = DBTfind(name.c_str(), 0) != nullptr;
    ++cp_if_depth;
    if (!cp_skipping() && defined != (code == IFDEF)) cp_false_level = cp_if_depth;
    return CP_READ_AGAIN;
  }
  if (cp_skipping()) return code == DEFINE ? CP_IDENTIFIER : CP_READ_AGAIN;
  if (code == UNDEF) {
    DBTdelete(name.c_str(), 0);
    return CP_READ_AGAIN;
  }
  std::string text;
  const int result = read_replacement(text);
  if (result < 0) return result;
  // A text that is the name itself would expand for ever; with case folding on, the
  // text names it in any case.
  std::string scanned = text;
  if (cp_fold_case)
    for (char& ch : scanned)
      if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  if (scanned == name) return CP_READ_AGAIN;
  const int inserted = DBTinsert(name.c_str(), text.c_str(), 0, int(text.size()) + 1);
  if (inserted == DBT_DUPLICATE) return -11;
  if (inserted != 0) return -10;
  return CP_READ_AGAIN;
}

int endif_directive() {
  // An #endif without an open level would silently cancel a level of an enclosing
  // file or of nothing at all; it is refused instead.
  if (cp_if_depth <= 0) return CP_UNMATCHED_ENDIF;
  if (cp_false_level == cp_if_depth) cp_false_level = 0;
  --cp_if_depth;
  return CP_READ_AGAIN;
}

int run_directive() {
  const int c = skip_blanks(true);
  if (c == '\n') {
    CPcount_newline();
    return CP_READ_AGAIN;
  }
  if (c == 0) {
    CPunget_char(0);
    return -1;
  }
  if (c < 0) return -2;
  if (!cp_is_ident_start(c)) {
    CPunget_char(c);
    cp_token_buffer = "#";
    return -6;
  }
  const std::string name = cp_read_ident_text(c);
  const int code = directive_code_of(name);
  if (code == 0) {
    CPunget_text(name);
    cp_token_buffer = "#";
    return -6;
  }
  cp_in_directive = true;
  switch (code) {
    case INCLUDE: return include_directive();
    case PRAGMA: {
      std::string word;
      const int result = read_word(skip_blanks(true), word);
      return result < 0 ? result : CP_READ_AGAIN;
    }
    case ENDIF: return endif_directive();
    default: return name_directive(code);
  }
}

}  // namespace

int CPdirective() {
  const int result = run_directive();
  cp_in_directive = false;
  return result;
}

void CPpredefine() {
  auto define = [](std::string name, const std::string& value) {
    for (char& ch : name)
      if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    if (name != value) DBTinsert(name.c_str(), value.c_str(), 0, int(value.size()) + 1);
  };
  for (int i = 0; i < GetNumberOfReplacementStrings(); ++i) {
    const std::string definition = GetReplacementString(i);
    const std::size_t equals = definition.find('=');
    if (equals == std::string::npos) define(definition, "0");
    else define(definition.substr(0, equals), definition.substr(equals + 1));
  }
  define("windows", "1");
  define("winnt", "1");
}

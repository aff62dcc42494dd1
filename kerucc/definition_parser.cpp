#include "definition_parser.h"

#include "cpioutil.h"
#include "lexer.h"
#include "message_table.h"
#include "QevGlobals/QevExceptions.h"
#include "SysUtilities/TextBytes.h"

#include <algorithm>
#include <cstdint>
#include <string>

int error_count = 0;

namespace {

constexpr int max_text_length = 247;

int token = 0;
int token_value = 0;

// The end of the source inside a definition ends the parse of that source.
struct source_ended {};

// The next token of a definition: lexical errors are reported and skipped.
void read_token() {
  for (;;) {
    token = CPnext_token(&token_value);
    if (token >= 0) return;
    MSprc_error(token);
    if (token == CP_END_OF_INPUT) throw source_ended{};
  }
}

// Each bracket of a message number takes a frame of the machine stack: a number nested
// deeper than any real source is refused before the stack runs out.
constexpr int max_expression_depth = 500;
constexpr int expression_too_deep = -2;
int expression_depth = 0;

struct nesting_guard {
  nesting_guard() { ++expression_depth; }
  ~nesting_guard() { --expression_depth; }
  nesting_guard(const nesting_guard&) = delete;
  nesting_guard& operator=(const nesting_guard&) = delete;
  bool too_deep() const { return expression_depth > max_expression_depth; }
};

bool is_operator(int value) { return token == CP_ARITHMETIC && token_value == value; }

void skip_definition() {
  while (token != CP_SEMICOLON) read_token();
}

// Returns true when the next token has already been read and starts the next
// definition.
bool parse_one(const message_numbering& numbering) {
  int number = 0;
  const int parsed = parse_expression(&number, 0);
  if (parsed != 0 || (token != CP_COMMA && token != CP_COLON)) {
    MSprc_error(parsed == expression_too_deep ? -45 : -22);
    skip_definition();
    return false;
  }
  int target = 0;
  if (number < numbering.lowest || number > numbering.highest) {
    CPset_token_text(std::to_string(numbering.highest));
    MSprc_error(-38);
  } else {
    target = number + numbering.entry_base;
    if (message_table.entry(target).offset != 0) MSprc_error(-33);
  }

  read_token();
  int level = 0;
  if (token == CP_INTEGER || token == CP_KEYWORD) {
    level = token_value;
  } else {
    MSprc_error(token == CP_IDENTIFIER ? -35 : token == CP_COMMA || token == CP_STRING ? -36 : -22);
    if (token == CP_SEMICOLON) return false;
  }
  if (level < 0 || level > amo_messages::max_level) {
    CPset_token_text(std::to_string(amo_messages::max_level));
    MSprc_error(-34);
    level = amo_messages::max_level;
  }
  amo_messages::index_entry entry = message_table.entry(target);
  entry.level = uint8_t(level);
  entry.offset &= 0xFFFF;

  if (token != CP_STRING) {
    read_token();
    if (token == CP_COMMA) read_token();
  }
  if (token != CP_STRING) {
    message_table.set_entry(target, entry);
    MSprc_error(-32);
    skip_definition();
    return false;
  }

  std::string text = CPtoken_text();
  message_table.text_budget -= 4;
  if (message_table.pool.size() + std::max<std::size_t>(text.size(), 1) >= std::size_t(message_table.text_budget)) {
    message_table.set_entry(target, entry);
    MSprc_error(-31);
  } else {
    if (text.size() > max_text_length) {
      CPset_token_text(std::to_string(max_text_length));
      MSprc_error(-41);
      text.clear();
    } else if (std::any_of(text.begin(), text.end(),
                           [](char c) { return UnkeptTextByte(static_cast<unsigned char>(c)); })) {
      // A message is shown as one line of text: a carriage return or DEL in it is refused.
      MSprc_error(-48);
      text.clear();
    }
    // An empty text is one NUL byte, so readers see "" and the entry a length.
    if (text.empty()) text.assign(1, '\0');
    entry.offset = uint32_t(message_table.pool.size());
    entry.length = uint8_t(text.size());
    message_table.set_entry(target, entry);
    message_table.pool.insert(message_table.pool.end(), text.begin(), text.end());
    if (target > message_table.highest) message_table.highest = target;
  }

  read_token();
  if (token == CP_SEMICOLON) return false;
  MSprc_error(-37);
  return true;
}

int32_t wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

}  // namespace

int parse_expression(int* value, int min_precedence) {
  const nesting_guard guard;
  if (guard.too_deep()) return expression_too_deep;
  int sign = 1;
  if (is_operator(CP_PLUS) || is_operator(CP_MINUS)) {
    sign = is_operator(CP_MINUS) ? -1 : 1;
    read_token();
  }
  int operand = 0;
  if (token == CP_INTEGER) {
    if (token_value < 0) return -1;
    operand = token_value;
  } else if (token == CP_OPEN) {
    read_token();
    if (const int inner = parse_expression(&operand, 0); inner != 0) return inner;
    if (token != CP_CLOSE) return -1;
  } else {
    return -1;
  }
  operand = wrap(int64_t(sign) * operand);
  read_token();
  while (token == CP_ARITHMETIC) {
    const int op = token_value;
    const int precedence = op == CP_MULTIPLY ? 2 : 1;
    if (precedence <= min_precedence) break;
    read_token();
    int right = 0;
    if (const int inner = parse_expression(&right, precedence); inner != 0) return inner;
    operand = op == CP_MULTIPLY ? wrap(int64_t(operand) * right)
              : op == CP_PLUS   ? wrap(int64_t(operand) + right)
                                : wrap(int64_t(operand) - right);
  }
  *value = operand;
  return token == CP_COMMA || token == CP_COLON || token == CP_CLOSE || token == CP_ARITHMETIC ? 0 : -1;
}

void parse_definitions(const message_numbering& numbering) {
  CPpredefine();
  try {
    bool have_token = false;
    for (;;) {
      if (!have_token) token = CPnext_token(&token_value);
      if (token == CP_END_OF_INPUT) return;
      // A lexical error between definitions (an unknown directive, an #endif
      // without its #ifdef) is reported as itself, and the definition after it
      // is still read.
      if (token < 0) {
        MSprc_error(token);
        have_token = false;
        continue;
      }
      have_token = parse_one(numbering);
    }
  } catch (const source_ended&) {
  }
}

void MSprc_error(int code) {
  if (code >= 0) code = -22;
  // A repeat on the same line is not shown again but still counts, so a line that
  // yields the same error without end reaches the limit.
  int result = CPgen_errmsg(code);
  if (result >= 0 && ++error_count > 30) result = CPgen_errmsg(-25);
  if (result < 0) throw CQevReportedException(L"\nMSprc_error: Reported message from CPgen_errmsg");
}

void reset_definition_parser() {
  error_count = 0;
  token = 0;
  token_value = 0;
}

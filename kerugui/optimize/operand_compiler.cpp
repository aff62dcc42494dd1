// The operand definition language: a term, or two terms joined by an operator; a term is
// a number or a name of the operand vocabulary with an optional trailing number and
// argument list. Compiled into two nodes, and printed back from them.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "numerics/numerics.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

namespace {

constexpr int names_list = 1010;
constexpr int tok_end = 0, tok_integer = 101, tok_real = 102, tok_bad = 105, tok_name = 110;
constexpr int tok_open = 8, tok_close = 9, tok_comma = 10;
constexpr const char* operator_chars = "-+*/^<>(),";

struct scanner {
  const char* p;
  int token = tok_end;
  double number = 0;
  std::string name;

  void next() {
    while (*p && (static_cast<unsigned char>(*p) <= 32 || static_cast<unsigned char>(*p) >= 128)) ++p;
    if (!*p) {
      token = tok_end;
      return;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isdigit(c) || c == '.') {
      token = scan_number();
      return;
    }
    if (std::isalpha(c) || c == '_') {
      name.clear();
      while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') {
        if (name.size() < 8) name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        ++p;
      }
      token = tok_name;
      return;
    }
    if (c == '*' && p[1] == '*') {
      p += 2;
      token = 5;
      return;
    }
    const char* at = c ? std::strchr(operator_chars, c) : nullptr;
    ++p;
    token = at ? int(at - operator_chars) + 1 : tok_bad;
  }

  // Mantissa of at most 41 digits with one point; an exponent of a sign and 1-3 digits.
  int scan_number() {
    const char* start = p;
    int digits = 0;
    bool point = false, exponent = false;
    for (;; ++p) {
      if (std::isdigit(static_cast<unsigned char>(*p))) {
        if (++digits > 41) return tok_bad;
      } else if (*p == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (digits == 0) return tok_bad;
    if (*p == 'E' || *p == 'e') {
      exponent = true;
      ++p;
      if (*p == '+' || *p == '-') ++p;
      int e = 0;
      while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (++e > 3) return tok_bad;
        ++p;
      }
      if (e == 0) return tok_bad;
    }
    if (!point && !exponent && digits > 40) return tok_bad;
    // A constant beyond the doubles (1e400) read as infinity, and the error function of every
    // operand then came out infinite and the shares not numbers.
    const double read = std::strtod(std::string(start, p).c_str(), nullptr);
    if (!std::isfinite(read)) return tok_bad;
    number = round_significant(read, 12);
    return point || exponent ? tok_real : tok_integer;
  }
};

// Reads "( a, b, ... )" after the name; 0 or -2919.
int read_arguments(scanner& s, int (&args)[5], int& count) {
  count = 0;
  for (;;) {
    s.next();
    bool negative = false;
    if (s.token == 1) {
      negative = true;
      s.next();
    }
    if (s.token != tok_integer || count == 5) return opt_bad_definition;
    args[count++] = negative ? -int(s.number) : int(s.number);
    s.next();
    if (s.token == tok_close) return 0;
    if (s.token != tok_comma) return opt_bad_definition;
  }
}

// A name term into node n. Only operand-procedure results (7), numbers, group brackets (9,
// 11) and operand references (10) carry values in this program: the other kinds would
// read 0 silently, so they are refused.
int name_term(scanner& s, operand_node& n) {
  int index = -1;
  const char* text = resolve_list_choice(s.name.c_str(), &index);
  if (!text || index < 0) {
    const int ambiguous = ccl_ambiguous_choice(s.name.c_str());
    return ambiguous != 0 ? ambiguous : opt_bad_definition;
  }
  const long c = std::strtol(text, nullptr, 10);
  int trailing = -1;
  if (c < 100000) {
    n.kind = std::int16_t(c / 100);
    n.code = int(c % 100);
  } else {
    n.kind = std::int16_t(c / 1000000);
    n.code = int((c / 10000) % 100);
    trailing = int(c % 10000);
  }
  if (n.kind < 7 || n.kind > 11 || n.kind == 8) return opt_bad_definition;
  if (n.kind == 7 && trailing >= 0) {
    if (trailing > 50) {
      msg_format(msg_item_above_50, {50});
      return status_prepared;
    }
    n.code = trailing;
  } else if (n.kind == 10) {
    // A reference names the operand by its number; the number is what it refers to.
    if (trailing < 1) return opt_bad_definition;
    n.code = trailing - 1;
  }
  s.next();
  if (s.token == tok_open && (n.kind == 7 || n.kind == 11)) {
    int args[5] = {}, count = 0;
    if (int status = read_arguments(s, args, count)) return status;
    if (n.kind == 11) n.index_b = args[0];
    s.next();
  }
  return 0;
}

int term(scanner& s, operand_node& n) {
  if (s.token == tok_integer || s.token == tok_real) {
    n.kind = 8;
    n.value = s.number;
    s.next();
    return 0;
  }
  if (s.token == tok_name) return name_term(s, n);
  return opt_bad_definition;
}

}  // namespace

operand_node blank_operand_node() {
  operand_node n{};
  n.configuration = 1;
  n.fresh = 1;
  return n;
}

int compile_operand_definition(operand_node& first, operand_node& second, const char* text) {
  ccl_load_argument_list(names_list);
  first = blank_operand_node();
  second = blank_operand_node();
  scanner s{};
  s.p = text ? text : "";
  s.next();
  if (s.token == tok_end) return opt_bad_definition;
  if (s.token == 1 || s.token == 2) {
    first.op = std::int16_t(s.token);
    s.next();
  } else if (s.token >= 3 && s.token <= 7) {
    return opt_bad_definition;
  }
  if (int status = term(s, first)) return status;
  if (s.token == tok_end) return 0;
  if (s.token < 1 || s.token > 7) return opt_bad_definition;
  second.op = std::int16_t(s.token);
  s.next();
  if (int status = term(s, second)) return status;
  return s.token == tok_end ? 0 : opt_bad_definition;
}

namespace {

// The list item whose text is the given code, its trailing blank dropped; "" when none.
std::string item_name(int wanted) {
  for (int k = 0; k < ccl_list_count; ++k) {
    const char* t = ccl_list[k].text ? ccl_list[k].text : ccl_list[k].name;
    if (!t || std::atoi(t) != wanted) continue;
    std::string name = skip_item_key(ccl_list[k].name);
    for (char& ch : name)
      if (ch == '_') ch = ' ';
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  return "";
}

void append_node(std::string& out, const operand_node& n) {
  static constexpr const char* ops[] = {"", "-", "+", "*", "/", "**", "<", ">"};
  if (n.op > 0 && n.op <= 7) out += ops[n.op];
  if (n.kind == 8) {
    out += format_number(n.value, 2, 0);
    return;
  }
  // A result with a name of its own is written by that name, any other by the kind's
  // name and the element; both read back to the same node.
  const std::string own = n.kind == 7 && n.code > 0 ? item_name(700 + n.code) : "";
  if (!own.empty()) {
    out += own;
  } else {
    out += item_name(n.kind * 100);
    if (n.kind == 7) out += std::to_string(n.code);
  }
  if (n.kind == 10) out += std::to_string(n.code + 1);
  if (n.kind == 7 && n.configuration > 1) out += "(" + std::to_string(n.configuration) + ")";
  if (n.kind == 11 && n.index_b != 0) out += "(" + std::to_string(n.index_b) + ")";
}

}  // namespace

std::string operand_definition_text(int i) {
  ccl_load_argument_list(names_list);
  std::string out;
  append_node(out, operand_nodes[std::size_t(2 * i)]);
  const operand_node& b = operand_nodes[std::size_t(2 * i + 1)];
  if (b.kind != 0) append_node(out, b);
  return out;
}

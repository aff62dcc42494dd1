#pragma once
// Scanner of the command-line compiler: one token at a time from the source text and a
// small push-back stack, into shared state that the parser reads.

#include <string>

enum ccl_token_class : int {
  ccl_tok_while = 9,
  ccl_tok_do = 10,
  ccl_tok_continue = 11,
  ccl_tok_break = 12,
  ccl_tok_if = 13,
  ccl_tok_else = 14,
  ccl_tok_for = 15,
  ccl_tok_switch = 16,
  ccl_tok_case = 17,
  ccl_tok_default = 18,
  ccl_tok_str_pref = 28,
  ccl_tok_apostrophe = 39,
  ccl_tok_query = 97,
  ccl_tok_open_brace = 102,
  ccl_tok_close_brace = 103,
  ccl_tok_open_bracket = 104,
  ccl_tok_close_bracket = 105,
  ccl_tok_comma = 106,
  ccl_tok_point = 107,
  ccl_tok_colon = 108,
  ccl_tok_semicolon = 109,
  ccl_tok_open_paren = 124,
  ccl_tok_close_paren = 125,
  ccl_tok_unary = 304,
  ccl_tok_binary = 305,
  ccl_tok_assign = 306,
  ccl_tok_step = 308,
  ccl_tok_end = 900,
  ccl_tok_name = 901,
  ccl_tok_integer = 902,
  ccl_tok_real = 903,
  ccl_tok_string = 904,
};

constexpr int ccl_max_token_length = 253;
// Room for the longest string pushed back whole (its quote, 253 characters and the end
// mark) and one character read too far.
constexpr int ccl_pushback_size = ccl_max_token_length + 3;
constexpr int ccl_scan_open_end = -999;
// The text ends inside a comment that /* opened: the report says so, not only that the
// statement ends too early.
constexpr int ccl_scan_open_comment = -998;
// Its status: the message of that name.
constexpr int status_open_comment = -3989;

extern const char* ccl_source;
extern std::string ccl_token;
extern std::string ccl_name_copy;
extern int ccl_token_class;
extern int ccl_token_value;
extern int ccl_compile_error;
extern int ccl_arg_mode;
extern int ccl_formula_mode;
extern int ccl_source_line;

// Starts scanning a text: empty push-back stack, no error.
void ccl_scan_start(const char* text);
int ccl_next_token();
int ccl_skip_blanks();
void ccl_unread_token();
// Pushes a whole text back so that it is read next, forwards. A text that does not fit in
// the push-back stack is refused with -10 in ccl_compile_error (nothing is dropped).
int ccl_push_text(const std::string& text);
int ccl_scan_word();
int ccl_scan_rest(bool stop_at_blank);

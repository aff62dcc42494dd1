// The statement and expression parser: recursive descent straight into p-code. Operators
// are written in source order; the evaluator applies their ranks.

#include <cstdlib>

#include "base/base.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_scanner.h"
#include "ccl/messages.h"
#include "ccl/nesting_depth.h"
#include "ccl/pcode_eval.h"

namespace {

constexpr int status_unclosed = -12;
constexpr int status_subscripts_missing = -19;
constexpr int status_switch_body = -27;
constexpr int status_do_without_while = -52;
constexpr int status_read_only = -84;
constexpr int status_str_pref_in_expression = -156;

// Every level of parentheses, call arguments, subscripts and statement blocks takes frames
// of the machine stack: a text nested deeper than any real one is refused before the stack
// runs out.
constexpr int max_nesting = 500;
// Statement lists and expressions share this one counter, so a block inside a call argument inside
// a block adds up toward the same limit instead of starting again at each kind.
int nesting = 0;

bool failed() { return ccl_error != 0; }

bool is_token(int token_class, int value) { return ccl_token_class == token_class && ccl_token_value == value; }

// Writes the value in the machine's own byte order, unlike the two-byte variable index that goes
// out big-endian. A reader of the code must copy the bytes back the same way.
void emit_bytes(const void* data, int n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (int k = 0; k < n; ++k) ccl_emit(p[k]);
}

// The variable reference: kind byte, index, subscripts. Leaves the token after it current.
int compile_variable(const ccl_variable_ref& v) {
  // The subscripted bit follows dims alone, whatever v.kind carried, so it matches the number of
  // subscripts the loop below insists on.
  const bool subscripted = v.dims > 0;
  const int kind = (v.kind & ~ccl_var_subscripted) | (subscripted ? ccl_var_subscripted : 0);
  ccl_emit(kind);
  // The width of the index depends on the kind byte just written: two bytes for application and
  // permanent variables, one for the rest. A reader of the code has to test the same bits to find
  // where the index ends.
  if (kind & (ccl_var_application | ccl_var_permanent)) ccl_emit_be16(v.index);
  else ccl_emit(v.index);
  int subscripts = 0;
  ccl_compile_advance();
  // Each bracket pair becomes an expression of its own with its own end mark. For a variable of
  // two dims, a[1][2] gives kind, index, constant 1, end, constant 2, end. A third bracket is a
  // syntax error, and fewer than dims, the bare name included, fails with
  // status_subscripts_missing.
  while (!failed() && ccl_token_class == ccl_tok_open_bracket) {
    if (++subscripts > v.dims) return ccl_compile_fail(status_syntax);
    ccl_compile_advance();
    // The end class is saved because subscripts nest, as in a[b[1]]. While it is the closing
    // bracket, running out of text does not count as the end of an expression, so an open bracket
    // is refused.
    const int saved_end = ccl_expr_end;
    ccl_expr_end = ccl_tok_close_bracket;
    ccl_compile_expression(1);
    ccl_expr_end = saved_end;
    if (failed()) return ccl_error;
    ccl_emit(ccl_pc_end_expression);
    if (ccl_token_class != ccl_tok_close_bracket) return ccl_compile_fail(status_syntax);
    ccl_compile_advance();
  }
  if (!failed() && subscripts < v.dims) return ccl_compile_fail(status_subscripts_missing);
  return ccl_error;
}

// Both bits must be set together; a variable with only one of them can be changed.
bool read_only(const ccl_variable_ref& v) {
  return (v.kind & (ccl_var_application | ccl_var_permanent)) == (ccl_var_application | ccl_var_permanent);
}

// Closing marks, commas and semicolons end an expression whatever ccl_expr_end says; the caller
// then checks that it got the one it needs. The end of the text counts only where a semicolon or
// the end itself was expected, not inside brackets or parentheses.
bool is_end_of_expression() {
  switch (ccl_token_class) {
    case ccl_tok_close_bracket:
    case ccl_tok_comma:
    case ccl_tok_semicolon:
    case ccl_tok_close_paren: return true;
    case ccl_tok_end: return ccl_expr_end == ccl_tok_semicolon || ccl_expr_end == ccl_tok_end;
    default: return ccl_token_class == ccl_expr_end;
  }
}

// A list of expression statements separated by commas.
int compile_expression_statements() {
  // Both flags are cleared for each item of the list, because compiling the item sets them. In "x,
  // y = 2" the assignment turns quiet on, so a show code follows x but not y. Inside a compiled
  // body no show code is written.
  for (;;) {
    ccl_stmt_quiet = false;
    ccl_stmt_command = false;
    ccl_emit(ccl_st_expression);
    ccl_compile_expression(0);
    if (failed()) return ccl_error;
    ccl_emit(ccl_pc_end_expression);
    if (!ccl_stmt_quiet && !ccl_stmt_command && !ccl_compile_body) ccl_emit(ccl_st_show);
    if (ccl_token_class != ccl_tok_comma) return 0;
    ccl_compile_advance();
    if (failed()) return ccl_error;
  }
}

// The jump and its label go out before the condition they depend on, so the evaluator meets the
// opcode first and then the expression to test. With parenthesised set, the current token is the
// keyword before "("; without it, the token already starts the condition, and the token that ends
// it is left to the caller.
int compile_condition(int opcode, int label, bool parenthesised) {
  if (parenthesised) {
    ccl_compile_advance();
    if (failed()) return ccl_error;
    if (ccl_token_class != ccl_tok_open_paren) return ccl_compile_fail(status_unopened);
  }
  ccl_emit_jump(opcode, label);
  const int saved_end = ccl_expr_end;
  if (parenthesised) {
    ccl_compile_advance();
    ccl_expr_end = ccl_tok_close_paren;
  }
  if (!failed()) ccl_compile_expression(1);
  ccl_expr_end = saved_end;
  if (failed()) return ccl_error;
  ccl_emit(ccl_pc_end_expression);
  if (parenthesised) {
    if (ccl_token_class != ccl_tok_close_paren) return ccl_compile_fail(status_unclosed);
    ccl_compile_advance();
  }
  return ccl_error;
}

// The body of a loop or conditional; the current token starts it. Leaves ";" current.
int compile_body(int context, int continue_label, int break_label) {
  if (ccl_token_class == ccl_tok_open_brace) {
    ccl_compile_advance();
    if (!failed()) ccl_compile_statements(ccl_tok_close_brace, context, continue_label, break_label);
  } else {
    // With ";" current, the statement list would stop at once and write no code. Pushing "_;"
    // gives the empty body one statement and a fresh semicolon to end on.
    if (ccl_token_class == ccl_tok_semicolon) {
      ccl_push_text("_;");
      ccl_compile_advance();
    }
    if (!failed()) ccl_compile_statements(ccl_tok_semicolon, context, continue_label, break_label);
  }
  // A closing brace or the end of the text is passed on as a semicolon, so callers see one kind of
  // ending. This also lets nested bodies share it: in "while (a) if (b) x;" the one semicolon ends
  // both.
  ccl_token_class = ccl_tok_semicolon;
  ccl_token_value = ccl_tok_semicolon;
  return ccl_error;
}

// Code order is top, jump to exit if false, condition, body, jump to top, exit. A continue goes to
// top and so tests the condition again.
int compile_while() {
  const int top = ccl_new_label();
  const int exit = ccl_new_label();
  ccl_place_label(top);
  if (compile_condition(ccl_st_jump_if_false, exit, true) != 0) return ccl_error;
  if (compile_body(1, top, exit) != 0) return ccl_error;
  ccl_emit_jump(ccl_st_jump, top);
  ccl_place_label(exit);
  return 0;
}

// A continue must go to next, just before the condition, and not to top, or it would repeat the
// body without the test. The condition jumps back to top when true and otherwise falls out at
// exit.
int compile_do() {
  const int top = ccl_new_label();
  const int next = ccl_new_label();
  const int exit = ccl_new_label();
  ccl_place_label(top);
  ccl_compile_advance();
  if (failed() || compile_body(1, next, exit) != 0) return ccl_error;
  ccl_place_label(next);
  ccl_compile_advance();
  if (failed()) return ccl_error;
  if (ccl_token_class != ccl_tok_while) return ccl_compile_fail(status_do_without_while);
  if (compile_condition(ccl_st_jump_if_true, top, true) != 0) return ccl_error;
  ccl_place_label(exit);
  return 0;
}

// One end label serves the whole else-if chain, while every test gets its own next label. "if (a)
// x; else if (b) y; else z;" gives: test a or go to next1, x, jump end, next1, test b or go to
// next2, y, jump end, next2, z, end. The loop labels pass through unchanged, since break and
// continue belong to the loop or switch around the if.
int compile_if(int continue_label, int break_label) {
  const int end = ccl_new_label();
  for (;;) {
    const int next = ccl_new_label();
    if (compile_condition(ccl_st_jump_if_false, next, true) != 0) return ccl_error;
    if (compile_body(1, continue_label, break_label) != 0) return ccl_error;
    // Only the token after the body tells whether an else follows. If it is something else it is
    // unread, and the current token is set back to the semicolon that ended the body, so the
    // statement list goes on as if nothing had been read ahead.
    ccl_compile_advance();
    if (failed()) return ccl_error;
    if (ccl_token_class != ccl_tok_else) {
      ccl_unread_token();
      ccl_place_label(next);
      ccl_place_label(end);
      ccl_token_class = ccl_tok_semicolon;
      ccl_token_value = ccl_tok_semicolon;
      return ccl_error;
    }
    ccl_emit_jump(ccl_st_jump, end);
    ccl_place_label(next);
    ccl_compile_advance();
    if (failed()) return ccl_error;
    // The new "if" stays current, because compile_condition itself steps over the keyword.
    if (ccl_token_class == ccl_tok_if) continue;
    if (compile_body(1, continue_label, break_label) != 0) return ccl_error;
    ccl_place_label(end);
    return 0;
  }
}

// The step is compiled where it stands in the text, ahead of the body, so jumps put it in running
// order: start, top, condition, jump body, incr, step, jump top, body, jump incr, exit. Without a
// step the body follows the condition directly, and continue goes to top.
int compile_for() {
  ccl_compile_advance();
  if (failed()) return ccl_error;
  if (ccl_token_class != ccl_tok_open_paren) return ccl_compile_fail(status_syntax);
  ccl_compile_advance();
  if (failed()) return ccl_error;
  const int saved_end = ccl_expr_end;
  ccl_expr_end = ccl_tok_semicolon;
  if (ccl_token_class != ccl_tok_semicolon) {
    compile_expression_statements();
    if (failed()) return ccl_error;
    if (ccl_token_class != ccl_tok_semicolon) return ccl_compile_fail(status_syntax);
  }
  const int top = ccl_new_label();
  const int exit = ccl_new_label();
  ccl_place_label(top);
  ccl_compile_advance();
  if (failed()) return ccl_error;
  const bool has_condition = ccl_token_class != ccl_tok_semicolon;
  if (has_condition) {
    if (compile_condition(ccl_st_jump_if_false, exit, false) != 0) return ccl_error;
    if (ccl_token_class != ccl_tok_semicolon) return ccl_compile_fail(status_syntax);
  }
  ccl_compile_advance();
  if (failed()) return ccl_error;
  int continue_label = top;
  if (ccl_token_class != ccl_tok_close_paren) {
    const int body = ccl_new_label();
    const int incr = ccl_new_label();
    // The first pass must skip the step, which is reached only from the end of the body or from a
    // continue.
    ccl_emit_jump(ccl_st_jump, body);
    ccl_place_label(incr);
    ccl_expr_end = ccl_tok_close_paren;
    compile_expression_statements();
    ccl_expr_end = saved_end;
    if (failed()) return ccl_error;
    if (ccl_token_class != ccl_tok_close_paren) return ccl_compile_fail(status_syntax);
    // Without a condition no jump is needed: top would lead only to the jump to body, and the code
    // after the step falls into the body anyway.
    if (has_condition) ccl_emit_jump(ccl_st_jump, top);
    ccl_place_label(body);
    continue_label = incr;
  }
  ccl_expr_end = saved_end;
  ccl_compile_advance();
  if (failed() || compile_body(1, continue_label, exit) != 0) return ccl_error;
  ccl_emit_jump(ccl_st_jump, continue_label);
  ccl_place_label(exit);
  return 0;
}

// The table label doubles as the context of the body, where 0 means outside and 1 an ordinary
// block, so it must be 2 or more. Labels are numbered from 1, and taking exit first keeps table
// clear of 1. A continue still goes to the loop around the switch, a break to exit.
int compile_switch(int continue_label) {
  const int exit = ccl_new_label();
  const int table = ccl_new_label();
  if (compile_condition(ccl_st_switch, table, true) != 0) return ccl_error;
  if (ccl_token_class == ccl_tok_open_brace) {
    ccl_compile_advance();
    if (!failed()) ccl_compile_statements(ccl_tok_close_brace, table, continue_label, exit);
  } else {
    ccl_compile_statements(ccl_tok_semicolon, table, continue_label, exit);
  }
  if (failed()) return ccl_error;
  ccl_token_class = ccl_tok_semicolon;
  ccl_token_value = ccl_tok_semicolon;
  ccl_place_label(exit);
  return 0;
}

// One statement by its first token. Sets label_ended when it was a case or default label.
int compile_statement(int context, int continue_label, int break_label, bool& label_ended) {
  label_ended = false;
  switch (ccl_token_class) {
    case ccl_tok_open_brace:
      ccl_compile_advance();
      if (failed()) return ccl_error;
      // A block inside a switch gets context 1, not the table label, so a case in it is refused
      // while break still works. Outside any loop or conditional the context stays 0.
      ccl_compile_statements(ccl_tok_close_brace, context != 0 ? 1 : 0, continue_label, break_label);
      ccl_token_class = ccl_tok_semicolon;
      ccl_token_value = ccl_tok_semicolon;
      return ccl_error;
    case ccl_tok_semicolon:
      ccl_push_text("_;");
      ccl_compile_advance();
      if (failed()) return ccl_error;
      return compile_expression_statements();
    case ccl_tok_end: return ccl_compile_fail(status_open_end);
    case ccl_tok_while: return compile_while();
    case ccl_tok_do: return compile_do();
    case ccl_tok_if: return compile_if(continue_label, break_label);
    case ccl_tok_for: return compile_for();
    case ccl_tok_switch: return compile_switch(continue_label);
    case ccl_tok_case:
    case ccl_tok_default:
      if (context < 2) return ccl_compile_fail(status_outside_block);
      label_ended = true;
      return ccl_token_class == ccl_tok_case ? ccl_compile_case() : ccl_compile_default();
    case ccl_tok_break:
    case ccl_tok_continue: {
      const int label = ccl_token_class == ccl_tok_break ? break_label : continue_label;
      // The context alone does not settle it: the body of an if has context 1 even with no loop
      // around it, and then the label is 0.
      if (context == 0 || label == 0) return ccl_compile_fail(status_outside_block);
      ccl_emit_jump(ccl_st_jump, label);
      ccl_compile_advance();
      return ccl_error;
    }
    default: return compile_expression_statements();
  }
}

int write_constant() {
  if (ccl_token_class == ccl_tok_integer) {
    // For both kinds of number a token value of -1 means out of range, not a constant to write.
    if (ccl_token_value == -1) return ccl_compile_fail(status_constant_range);
    const int32_t v = ccl_token_value;
    ccl_emit(ccl_pc_constant);
    ccl_emit(ccl_type_int);
    emit_bytes(&v, 4);
  } else {
    if (ccl_token_value == -1) return ccl_compile_fail(status_constant_range);
    // A real is converted from the text of the token, since the token value holds only the range
    // mark tested above.
    const double x = std::atof(ccl_token.c_str());
    ccl_emit(ccl_pc_constant);
    ccl_emit(ccl_type_double);
    emit_bytes(&x, 8);
  }
  ccl_compile_advance();
  if (!failed() && (ccl_token_class == ccl_tok_assign || ccl_token_class == ccl_tok_step))
    ccl_compile_fail(status_not_variable);
  return ccl_error;
}

bool is_statement_call(const std::string& name) {
  int type = 0;
  if (ccl_resolve_callee(name, type) >= 0) return type == 0;
  return ccl_numbered_command(true) == 0;
}

// "++" or "--" before something that is no variable to change: the operator is what the
// refusal names, not the token the compiler stands on after it (a "," between typed
// arguments, a constant, a bracket).
const char* step_text(int pre_step) { return pre_step == ccl_pc_pre_increment ? "++" : "--"; }

int refuse_step_before(int pre_step) {
  if (ccl_error == 0) ccl_error_subject = step_text(pre_step);
  return ccl_compile_fail(status_not_variable);
}

}  // namespace

// Compiles statements until end_class and leaves that token current for the caller to step over. A
// context of 2 or more is a switch's table label, and its body must be empty or begin with case or
// default. A label of 0 means there is no place for that jump.
int ccl_compile_statements(int end_class, int context, int continue_label, int break_label) {
  const nesting_depth level(nesting, max_nesting);
  if (level.too_deep()) return ccl_compile_fail(status_too_complex);
  if (context >= 2) {
    if (ccl_token_class != end_class && ccl_token_class != ccl_tok_case && ccl_token_class != ccl_tok_default) {
      return ccl_compile_fail(status_switch_body);
    }
    ccl_open_switch(context);
  }
  while (!failed() && ccl_token_class != end_class) {
    bool label_ended = false;
    if (compile_statement(context, continue_label, break_label, label_ended) != 0) break;
    // The end of the text may stand for the semicolon that closes a body without braces, as in "if
    // (a) x". A block waiting for its closing brace gets status_open_end instead.
    if (ccl_token_class == ccl_tok_end && end_class == ccl_tok_semicolon) break;
    if (ccl_token_class == end_class) break;
    if (label_ended || ccl_token_class == ccl_tok_semicolon) {
      ccl_compile_advance();
      continue;
    }
    ccl_compile_fail(ccl_token_class == ccl_tok_end ? status_open_end : status_syntax);
  }
  // The switch opened above is closed only after its whole body compiled; after an error the open
  // switches are dropped instead.
  if (context >= 2) {
    if (failed()) ccl_drop_switches();
    else ccl_close_switch(break_label);
  }
  return ccl_error;
}

// Each pass of the loop takes one operand and the operator after it, so "1+2*3" is written as 1,
// +, 2, *, 3, and a long chain adds no nesting. The token that ends the expression stays current,
// and the caller writes the end mark. A nested value of 0 marks the expression of a statement,
// where a command may stand and a change to a variable turns off showing.
int ccl_compile_expression(int nested) {
  const nesting_depth level(nesting, max_nesting);
  if (level.too_deep()) return ccl_compile_fail(status_too_complex);
  bool first = true;
  for (;;) {
    bool prefix = false;
    if (ccl_token_class == ccl_tok_unary || is_token(ccl_tok_binary, 'r') || is_token(ccl_tok_binary, 'q')) {
      if (ccl_token_value != 'q') ccl_emit(ccl_token_value);
      prefix = true;
      ccl_compile_advance();
      if (failed()) return ccl_error;
      // An operand takes one prefix only; a second operator straight after it is a syntax error.
      if (ccl_token_class == ccl_tok_unary || ccl_token_class == ccl_tok_binary) return ccl_compile_fail(status_syntax);
    }
    int pre_step = 0;
    if (ccl_token_class == ccl_tok_step) {
      if (ccl_formula_mode) return ccl_compile_fail(status_syntax);
      if (!nested) ccl_stmt_quiet = true;
      // The opcode is kept back and written after the variable reference, once it is known that
      // there is a variable and that it may be changed.
      pre_step = ccl_token_value == 100 ? ccl_pc_pre_increment : ccl_pc_pre_decrement;
      ccl_compile_advance();
      if (failed()) return ccl_error;
      if (ccl_token_class != ccl_tok_name) return refuse_step_before(pre_step);
    }
    const bool statement_head = !nested && first && !prefix && pre_step == 0;
    bool is_variable = false;
    ccl_variable_ref var;
    // This operator at the head of a statement is compiled as a call of xeq, so the token is
    // rewritten as if that name had been typed.
    if (statement_head && is_token(ccl_tok_binary, 'n')) {
      ccl_token = "xeq";
      ccl_name_copy = "xeq";
      ccl_token_class = ccl_tok_name;
      ccl_compile_call(false, false);
      if (failed()) return ccl_error;
    } else if (ccl_token_class == ccl_tok_integer || ccl_token_class == ccl_tok_real) {
      if (pre_step != 0) return refuse_step_before(pre_step);
      if (write_constant() != 0) return ccl_error;
    } else if (ccl_token_class == ccl_tok_open_paren) {
      if (pre_step != 0) return refuse_step_before(pre_step);
      ccl_emit(ccl_pc_group);
      ccl_compile_advance();
      const int saved_end = ccl_expr_end;
      ccl_expr_end = ccl_tok_close_paren;
      if (!failed()) ccl_compile_expression(1);
      ccl_expr_end = saved_end;
      if (failed()) return ccl_error;
      if (ccl_token_class != ccl_tok_close_paren) return ccl_compile_fail(status_syntax);
      ccl_emit(ccl_pc_end_group);
      ccl_compile_advance();
      if (failed()) return ccl_error;
    } else if (ccl_token_class == ccl_tok_name) {
      const std::string name = ccl_token;
      bool call = false;
      if (statement_head) {
        const std::string typed = ccl_name_copy;
        const int saved_value = ccl_token_value;
        ccl_compile_advance();
        if (failed()) return ccl_error;
        // What follows the name decides: before a bracket, an assignment or a step it is a
        // variable even if a command has the same name. Otherwise a command wins at the head of a
        // statement, and a variable wins everywhere else.
        const bool variable_form = ccl_token_class == ccl_tok_open_bracket || ccl_token_class == ccl_tok_assign ||
                                   ccl_token_class == ccl_tok_step;
        // Unreading leaves the globals describing the token read ahead, so the name, its typed
        // form, class and value are put back by hand for the lookups and the call below.
        ccl_unread_token();
        ccl_token = name;
        ccl_name_copy = typed;
        ccl_token_class = ccl_tok_name;
        ccl_token_value = saved_value;
        call = !variable_form && is_statement_call(name);
      }
      const bool with_locals = ccl_compile_locals && !ccl_formula_mode;
      if (!call && ccl_find_variable(name, with_locals, var)) {
        is_variable = true;
        if (compile_variable(var) != 0) return ccl_error;
      } else if (ccl_compile_call(!statement_head, pre_step != 0) != 0) {
        // A call's result is no variable to step (an unknown name is named as itself).
        if (ccl_error == status_not_variable && pre_step != 0) ccl_error_subject = step_text(pre_step);
        return ccl_error;
      }
    } else if (ccl_token_class == ccl_tok_str_pref) {
      return ccl_compile_fail(status_str_pref_in_expression);
    } else {
      return ccl_compile_fail(status_syntax);
    }

    bool stepped = pre_step != 0;
    if (ccl_token_class == ccl_tok_step) {
      // One step for each variable: "++x++" is refused, as is a step after a constant, a group or
      // a call.
      if (!is_variable || pre_step != 0 || ccl_formula_mode) return ccl_compile_fail(status_not_variable);
      stepped = true;
      if (read_only(var)) return ccl_compile_fail(status_read_only);
      if (!nested) ccl_stmt_quiet = true;
      ccl_emit(ccl_token_value == 100 ? ccl_pc_post_increment : ccl_pc_post_decrement);
      ccl_compile_advance();
      if (failed()) return ccl_error;
    } else if (pre_step != 0) {
      if (!is_variable) return refuse_step_before(pre_step);
      if (read_only(var)) return ccl_compile_fail(status_read_only);
      ccl_emit(pre_step);
    }
    if (ccl_token_class == ccl_tok_assign) {
      // Only straight after the variable: an increment in between is no place to assign to.
      if (!is_variable || !first || prefix || stepped || ccl_formula_mode) return ccl_compile_fail(status_not_variable);
      if (read_only(var)) return ccl_compile_fail(status_read_only);
      if (!nested) ccl_stmt_quiet = true;
      ccl_emit(ccl_token_value);
      ccl_compile_advance();
      if (failed()) return ccl_error;
      // The right side is compiled by recursion, so "x = y = 3" becomes x, =, y, =, 3 with y a
      // valid target, as it is first in its own expression. In "x + y = 3" it is not first, and
      // the assignment is refused.
      return ccl_compile_expression(1);
    }
    if (ccl_token_class == ccl_tok_binary) {
      ccl_emit(ccl_token_value);
      ccl_compile_advance();
      if (failed()) return ccl_error;
      first = false;
      continue;
    }
    if (is_end_of_expression()) return 0;
    return ccl_compile_fail(status_syntax);
  }
}

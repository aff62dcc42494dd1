#pragma once
// The p-code evaluator: statements, expressions with operator ranks, variables and the
// arithmetic of the operators. Every multi-byte number in p-code is big-endian except the
// value bytes of a constant, which are little-endian.

#include <cstddef>

#include "ccl/ccl_values.h"

// Statement codes.
enum ccl_statement : unsigned char {
  ccl_st_expression = 129,
  ccl_st_declare = 130,
  ccl_st_jump_if_false = 131,
  ccl_st_jump_if_true = 132,
  ccl_st_jump = 133,
  ccl_st_switch = 134,
  ccl_st_jump_alt = 135,
  ccl_st_end = 136,
  ccl_st_return = 137,
  ccl_st_show = 138,
};

// Bytes of expressions.
constexpr unsigned char ccl_pc_end_expression = 109;
constexpr unsigned char ccl_pc_end_group = 125;
constexpr unsigned char ccl_pc_constant = 'b';
constexpr unsigned char ccl_pc_group = '|';
constexpr unsigned char ccl_pc_negate = 'r';
constexpr unsigned char ccl_pc_not = '~';
constexpr unsigned char ccl_pc_complement = 92;
constexpr unsigned char ccl_pc_assign = 0xFB;
constexpr unsigned char ccl_pc_pre_increment = 65;
constexpr unsigned char ccl_pc_pre_decrement = 64;
constexpr unsigned char ccl_pc_post_increment = 67;
constexpr unsigned char ccl_pc_post_decrement = 66;

// Bytes of calls: the call's lead (plus its result type) and the lead of each argument; a
// reference to a variable, or a text written in the line, follows its lead with its kind.
constexpr unsigned char ccl_pc_function_call = 0x20;
constexpr unsigned char ccl_pc_command_call = 0x28;
constexpr unsigned char ccl_pc_arg_omitted = 96;
constexpr unsigned char ccl_pc_arg_prompt = 97;
constexpr unsigned char ccl_pc_reference = 127;
constexpr unsigned char ccl_pc_text_kind = 0x37;

// Variable flags: bits 0-1 type, bit 2 subscripted, bit 3 application, bit 4 permanent.
constexpr unsigned char ccl_var_subscripted = 0x04;
constexpr unsigned char ccl_var_application = 0x08;
constexpr unsigned char ccl_var_permanent = 0x10;
constexpr int ccl_alias_header = 0x7FFF;  // array header standing for an application variable

// Rank of an operator letter; 0 for every byte that is no operator (and for bytes >= 128).
int ccl_operator_rank(unsigned char byte);

int ccl_eval_expression(ccl_operand& result);
int ccl_evaluate(ccl_operand& result);
int ccl_eval_binary(ccl_operand& result, int minimum_rank);
int ccl_apply_operator(ccl_operand& left, const ccl_operand& right);
int ccl_power(double* base, double exponent);
int ccl_escape_code(int letter);
void ccl_show_value(const ccl_operand& value);

// Runs the size bytes of code at base from the first as the top-level text: the interpreter
// state is reset first. Returns ccl_error.
int ccl_run_code(const unsigned char* base, std::size_t size, ccl_operand& result);

// The operand commands: the block (open, list, error function, end) and the operand line.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/finite_value.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

namespace {

void open_operand_state() {
  ccl_flag_set(flag_operand_block_open);
  ccl_flag_set(flag_optimization_block_open);
  ccl_push_context('O');
  operand_list_all = 1;
  last_step_valid = 0;
  operand_list_values = 0;
  operands_ordered = false;
}

void show_error_function() {
  if (conditions().plain_sum) {
    msg_print(-3122);
    print_real_line(error_function_sums.error_sum);
  } else {
    msg_print(-2951);
    print_real_line(std::sqrt(error_function_sums.error_sum));
  }
  report_missing_operand_procedure();
}

bool hidden_name(const operand_record& r) { return r.name[0] == '_'; }

void list_operands(int mode) {
  // The range is read before the error function runs the operands' procedures, whose calls
  // leave the built-in arguments their own.
  const int a = argument_int(1), b = argument_int(2);
  operand_list_all = mode == 3 || mode == 4 ? 1 : 0;
  if (mode == 4) {
    operand_list_values = 0;
    bounds_violated = 0;
  } else {
    operand_list_values = 1;
  }
  msg_print(-2946);
  print_newline();
  if (operand_count == 0) {
    msg_print(-2950);
    print_newline();
    return;
  }
  if (operand_list_values) {
    evaluate_error_function();
    print_column_headings(operand_value_rows);
  } else {
    print_column_headings(operand_rows);
  }
  print_newline();
  int first = 0, last = operand_count - 1;
  if (a >= 1) {
    first = last = std::min(a - 1, operand_count - 1);
    if (b >= 1 && std::min(b - 1, operand_count - 1) > first) last = std::min(b - 1, operand_count - 1);
  }
  bool in_group = false;
  for (int i = first; i <= last; ++i) {
    const operand_record& r = operands[std::size_t(i)];
    const operand_node& head = operand_nodes[std::size_t(2 * i)];
    if (head.kind == 11) in_group = false;
    else if (head.kind == 9) in_group = true;
    if (in_group && !operand_list_all) continue;
    const int op = operand_nodes[std::size_t(2 * i + 1)].op;
    if (operand_list_all || !hidden_name(r) || ((op == 6 || op == 7) && r.value != 0)) print_operand_row(i);
  }
  if (!operand_list_values) return;
  if (bounds_present && bounds_violated) {
    msg_print(-2952);
    for (int k = 0; k <= last_variable_index; ++k)
      if (variables[k].bound_state == -1) print_formatted("%c%d ", 'V', k + 1);
    print_newline();
  }
  if (mode != 4) show_error_function();
}

// The operand line's weight argument is either a weight or "CON" (any case) followed by
// the target; the name follows them.
struct weight_and_name {
  bool constraint = false;
  double weight = 1.0, target = 0;
  std::string name;
};

bool is_con(const std::string& word) {
  if (word.size() != 3) return false;
  std::string upper;
  for (const char ch : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper == "CON";
}

int read_weight_and_name(weight_and_name& out) {
  const std::string w = text_of(builtin_argument(2));
  char* end = nullptr;
  if (is_con(w)) {
    out.constraint = true;
    const std::string t = text_of(builtin_argument(3));
    out.target = std::strtod(t.c_str(), &end);
    if (t.empty() || *end) return opt_bad_definition;
    if (const int refused = refuse_not_finite("The target", out.target)) return refused;
    out.name = text_of(builtin_argument(4));
    return 0;
  }
  if (!w.empty()) {
    out.weight = std::strtod(w.c_str(), &end);
    if (*end) return opt_bad_definition;
    if (const int refused = refuse_operand_weight(out.weight)) return refused;
  }
  out.name = text_of(builtin_argument(3));
  return 0;
}

}  // namespace

// Slot 188: command 761 opens a block (modes 0, 1), lists (2, 3, 4) or shows the error
// function (5); command 759 ends the block; commands 744 and 746 are the real-ray value
// and the spot size of an object point, for the operand procedures.
int operands_block_command() {
  if (ccl_command == 759) return end_optimization_block(759, true);
  if (ccl_command == 744) return real_ray_value_function();
  if (ccl_command == 746) return field_spot_size_function();
  if (ccl_command != 761) return 0;
  if (int status = allocate_operands()) return status;
  const int mode = argument_int(0);
  if (mode == 0 || mode == 1) {
    if (mode == 1) {
      operand_count = 0;
      next_operand_number = 1;
      msg_print(-2944);
    } else {
      msg_print(-2945);
    }
    print_newline();
    print_column_headings(operand_rows);
    print_newline();
    open_operand_state();
    msg_prompt(-2947);
    return 0;
  }
  if (mode == 5) {
    msg_print(-2946);
    print_newline();
    evaluate_error_function();
    show_error_function();
    return 0;
  }
  list_operands(mode);
  return 0;
}

// Slot 187: the operand line, "o n definition weight name" or "o n definition CON target
// name"; a negative number deletes operand |n|.
int define_operand_command() {
  if (int status = allocate_operands()) return status;
  const int n = argument_int(0);
  if (n < 0) return delete_operand(-n);
  weight_and_name w;
  if (int status = read_weight_and_name(w)) return status;
  const std::string definition = text_of(builtin_argument(1));
  if (int status = store_operand(n, 0, definition.c_str(), w.weight, w.name.c_str())) return status;
  operand_record& r = operands[std::size_t(n - 1)];
  if (w.constraint) {
    r.kind = 1;
    r.target = w.target;
  }
  if (!reading_lens_file) print_operand_row(n - 1);
  return 0;
}

// Slot 186: one operand line with its own block around it.
int define_operand2_command() {
  if (int status = allocate_operands()) return status;
  open_operand_state();
  const int status = define_operand_command();
  end_optimization_block(759, false);
  return status;
}

#include "base/base.h"
#include "ccl/amo_access.h"
#include "ccl/app_variables.h"
#include "ccl/pcode_eval.h"

#include <array>
#include <cmath>
#include <charconv>
#include <cstring>
#include <string>

#include "ccl/definitions.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"
#include "ccl/nesting_depth.h"
#include "ccl/runtime_host.h"

namespace {

constexpr std::array<unsigned char, 128> make_rank_table() {
  std::array<unsigned char, 128> t{};
  t['c'] = 11;
  t['n'] = t['o'] = t['p'] = 10;
  t['q'] = t['r'] = 9;
  t['Z'] = t['['] = 8;
  t['s'] = t['t'] = t['u'] = t['v'] = 7;
  t['w'] = t['x'] = 6;
  t[']'] = 5;
  t['^'] = 4;
  t['_'] = 3;
  t['y'] = 2;
  t['z'] = 1;
  return t;
}
constexpr std::array<unsigned char, 128> rank_table = make_rank_table();

constexpr int status_bad_statement = ccl_status_bad_code;
constexpr int status_char_range = -3;
constexpr int status_subscript = -4;
constexpr int status_int_range = -26;
constexpr int status_zero_divide = -36;
constexpr int status_root_of_negative = -85;
constexpr int status_double_bitwise = -175;
constexpr int status_shift_count = -185;
constexpr int message_show_value = -74;

// Each level of an expression (a group, an operand of a higher rank, an assignment's value,
// a subscript, an argument) takes frames of the machine stack. A compiled text nests no
// deeper than its compiler allows, but a code file made or damaged by hand may nest without
// end, and procedure calls add their levels up: evaluation deeper than any compiled program
// goes is refused before the stack runs out.
constexpr int max_evaluation_depth = 4000;
int evaluation_depth = 0;

// Names the running procedure, whose code nests too deeply.
int too_complex() {
  if (ccl_current_function >= 0) ccl_error_subject = command_full_name(ccl_function_id + ccl_current_function);
  return status_too_complex;
}

bool is_integral(const ccl_operand& v) { return v.type != ccl_type_double; }
double as_double(const ccl_operand& v) { return is_integral(v) ? v.value.i : v.value.d; }

void set_int(ccl_operand& v, int32_t n, unsigned char type = ccl_type_int) {
  v.value = {};
  v.value.i = n;
  v.type = type;
}
void set_double(ccl_operand& v, double x) {
  v.value.d = x;
  v.type = ccl_type_double;
}

int32_t wrap(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n)); }

// Truncates a double for an integer variable: magnitudes beyond 32 bits are refused.
int truncate_to_int(double x, int32_t& out) {
  if (!(std::fabs(x) <= 2147483647.0)) return status_int_range;
  out = static_cast<int32_t>(x);
  return 0;
}

int power_of_integers(ccl_operand& left, int32_t base, int32_t exponent) {
  if (exponent == 2) {
    if (std::abs(static_cast<int64_t>(base)) < 46341) set_int(left, base * base);
    else set_double(left, static_cast<double>(base) * base);
    return 0;
  }
  if (base == 0) {
    if (exponent < 0) return status_zero_divide;
    set_int(left, exponent > 0 ? 0 : 1);
    return 0;
  }
  if (base == 1 || exponent == 0) {
    set_int(left, 1);
    return 0;
  }
  if ((base == 2 || base == -2) && exponent >= 1 && exponent <= 30) {
    const int32_t p = int32_t{1} << exponent;
    set_int(left, (base == -2 && (exponent & 1)) ? -p : p);
    return 0;
  }
  const double p = std::pow(static_cast<double>(base), static_cast<double>(exponent));
  if (std::fabs(p) <= 2147483647.0) set_int(left, static_cast<int32_t>(p));
  else set_double(left, p);
  return 0;
}

int apply_integers(ccl_operand& left, const ccl_operand& right) {
  const int32_t a = left.value.i;
  const int32_t b = right.value.i;
  const unsigned char keep = left.type;
  switch (right.op) {
    case 'q': set_int(left, wrap(int64_t{a} + b), keep); return 0;
    case 'r': set_int(left, wrap(int64_t{a} - b), keep); return 0;
    case 'n': set_int(left, wrap(int64_t{a} * b), keep); return 0;
    case 'o':
      if (b == 0) return status_zero_divide;
      set_double(left, static_cast<double>(a) / static_cast<double>(b));
      return 0;
    case 'p':
      if (b == 0) return status_zero_divide;
      set_int(left, b == -1 ? 0 : a % b, keep);
      return 0;
    case 'c': return power_of_integers(left, a, b);
    case 's': set_int(left, a < b, keep); return 0;
    case 't': set_int(left, a <= b, keep); return 0;
    case 'u': set_int(left, a > b, keep); return 0;
    case 'v': set_int(left, a >= b, keep); return 0;
    case 'w': set_int(left, a == b, keep); return 0;
    case 'x': set_int(left, a != b, keep); return 0;
    case 'y': set_int(left, a != 0 && b != 0, keep); return 0;
    case 'z': set_int(left, a != 0 || b != 0, keep); return 0;
    case 'Z':
    case '[': {
      const uint32_t count = static_cast<uint32_t>(b);
      if (count > 31) return status_shift_count;
      const uint32_t bits = static_cast<uint32_t>(a);
      set_int(left, static_cast<int32_t>(right.op == 'Z' ? bits << count : bits >> count), keep);
      return 0;
    }
    case ']': set_int(left, a & b, keep); return 0;
    case '^': set_int(left, a ^ b, keep); return 0;
    case '_': set_int(left, a | b, keep); return 0;
    default: return 0;
  }
}

int apply_doubles(ccl_operand& left, const ccl_operand& right) {
  const double a = as_double(left);
  const double b = as_double(right);
  switch (right.op) {
    case 'q': set_double(left, a + b); return 0;
    case 'r': set_double(left, a - b); return 0;
    case 'n': set_double(left, a * b); return 0;
    case 'o':
      if (b == 0.0) return status_zero_divide;
      set_double(left, a / b);
      return 0;
    case 'p':
      if (b == 0.0) return status_zero_divide;
      set_double(left, std::fmod(a, b));
      return 0;
    case 'c': {
      if (right.type != ccl_type_double && right.value.i == 2) {
        set_double(left, a * a);
        return 0;
      }
      double x = a;
      const int status = ccl_power(&x, b);
      if (status == 0) set_double(left, x);
      return status;
    }
    case 's': set_int(left, a < b); return 0;
    case 't': set_int(left, a <= b); return 0;
    case 'u': set_int(left, a > b); return 0;
    case 'v': set_int(left, a >= b); return 0;
    case 'w': set_int(left, a == b); return 0;
    case 'x': set_int(left, a != b); return 0;
    case 'y': set_int(left, a != 0.0 && b != 0.0); return 0;
    case 'z': set_int(left, a != 0.0 || b != 0.0); return 0;
    default: return status_double_bitwise;
  }
}

// True when the next n bytes of the running code lie before its end.
bool code_has(long n) { return ccl_fits(ccl_pc, n, ccl_code_end); }

// Moves to an offset from the code base; an offset outside the running code is refused.
int jump_to(long offset) {
  if (offset < 0 || (ccl_code_end && offset >= ccl_code_end - ccl_code_base)) return status_bad_statement;
  ccl_pc = ccl_code_base + offset;
  return 0;
}

// Where a variable's value lives once its reference and subscripts are read.
struct variable_slot {
  unsigned char* address = nullptr;  // null: an application element without storage
  int type = 0;
};

// The element must lie inside the variable's storage, whatever type the code gives it.
int within(const variable_slot& slot, const unsigned char* end) {
  return !slot.address || ccl_fits(slot.address, ccl_element_size(slot.type), end) ? 0 : status_subscript;
}

int app_variable_element(int index, bool subscripted, variable_slot& slot);

int read_subscript(int dimension, int& out) {
  ccl_operand sub;
  const int status = ccl_eval_binary(sub, 0);
  ++ccl_pc;
  if (status != 0) return dimension <= 0 ? status_subscript : status;
  int32_t i = sub.value.i;
  if (sub.type == ccl_type_double) {
    if (!(std::fabs(sub.value.d) < 2147483648.0)) return status_subscript;
    i = static_cast<int32_t>(sub.value.d);
  }
  if (i < 0 || i >= dimension) return status_subscript;
  out = i;
  return 0;
}

// An application variable's element is read and written only with a type of its size:
// code of its own (a user's build, a damaged code file) may give it any type.
int app_element(ccl_app_element element, variable_slot& slot) {
  if (element.address && element.size != ccl_element_size(slot.type)) return ccl_status_app_variable_type;
  slot.address = static_cast<unsigned char*>(element.address);
  return 0;
}

// Reads the subscripts of an array whose elements start at data; a null data address asks
// the lens-item hook for each element of the application variable item.
int locate_element(unsigned char* data, int dim1, int dim2, int type, int app_item, variable_slot& slot) {
  int i = 0;
  int j = 0;
  int status = read_subscript(dim1, i);
  if (status != 0) return status;
  if (dim2 > 0) {
    status = read_subscript(dim2, j);
    if (status != 0) return status;
  }
  const int size = ccl_element_size(type);
  if (data) {
    slot.address = dim2 > 0 ? data + (static_cast<long>(i) * dim2 + j) * size : data + static_cast<long>(i) * size;
  } else if (app_item >= 0) {
    return app_element(ccl_app_element_at(app_item, i, j), slot);
  }
  return 0;
}

int app_variable_element(int index, bool subscripted, variable_slot& slot) {
  if (index >= computed_variable_base) {
    // A computed value has no row and so no dimensions to subscript.
    if (subscripted) return status_subscript;
    return app_element(ccl_computed_element(index - computed_variable_base), slot);
  }
  if (index >= ccl_app_variable_count) return status_subscript;
  const ccl_app_variable& row = ccl_app_variables[index];
  if (row.address && row.element_size != ccl_element_size(slot.type)) return ccl_status_app_variable_type;
  auto* data = static_cast<unsigned char*>(row.address);
  if (subscripted) return locate_element(data, row.dim1, row.dim2, slot.type, index, slot);
  if (data) {
    slot.address = data;
    return 0;
  }
  return app_element(ccl_app_element_at(index, 0, 0), slot);
}

int locate_variable(unsigned char flags, variable_slot& slot) {
  slot.type = flags & 3;
  const bool subscripted = flags & ccl_var_subscripted;
  const bool local = !(flags & (ccl_var_application | ccl_var_permanent));
  if (!code_has(local ? 1 : 2)) return status_bad_statement;
  if (flags & ccl_var_application) {
    const int index = amo_get_u16be(ccl_pc);
    ccl_pc += 2;
    if (slot.type == 0) return ccl_status_app_variable_type;
    return app_variable_element(index, subscripted, slot);
  }
  unsigned char* storage = nullptr;
  const unsigned char* end = nullptr;
  if (flags & ccl_var_permanent) {
    const int index = amo_get_u16be(ccl_pc);
    ccl_pc += 2;
    if (index >= static_cast<int>(ccl_variables.size())) return status_subscript;
    storage = ccl_variables[index];
    end = ccl_variable_end(index);
  } else {
    const int index = ccl_frame_base + *ccl_pc++;
    if (index >= ccl_local_slot_count || !ccl_locals[index]) return status_locals;
    storage = ccl_locals[index];
    end = ccl_local_end(index);
  }
  if (!subscripted) {
    slot.address = storage;
    return within(slot, end);
  }
  // The header comes from the code's own declaration or the definition file: elements it
  // puts outside the variable are refused like a subscript out of range.
  if (!ccl_fits(storage, 4, end)) return status_subscript;
  const int dim1 = amo_get_u16be(storage);
  const int dim2 = amo_get_u16be(storage + 2);
  if (dim1 == ccl_alias_header) return app_variable_element(dim2, true, slot);
  const int status = locate_element(storage + 4, dim1, dim2, slot.type, -1, slot);
  return status != 0 ? status : within(slot, end);
}

void load_value(const variable_slot& slot, ccl_operand& out) {
  if (slot.type == ccl_type_double) {
    double x = 0.0;
    if (slot.address) std::memcpy(&x, slot.address, sizeof x);
    set_double(out, x);
  } else if (slot.type == ccl_type_char) {
    set_int(out, slot.address ? *slot.address : 0, ccl_type_char);
  } else {
    int32_t n = 0;
    if (slot.address) std::memcpy(&n, slot.address, sizeof n);
    set_int(out, n);
  }
}

// Stores a value by the variable's type; the operand then holds what was stored.
int store_value(const variable_slot& slot, ccl_operand& value) {
  if (!slot.address) return status_subscript;
  if (slot.type == ccl_type_double) {
    const double x = as_double(value);
    std::memcpy(slot.address, &x, sizeof x);
    set_double(value, x);
    return 0;
  }
  int32_t n = value.value.i;
  if (value.type == ccl_type_double) {
    const int status = truncate_to_int(value.value.d, n);
    if (status != 0) return status;
  }
  if (slot.type == ccl_type_char) {
    if (static_cast<uint32_t>(n) > 255) return status_char_range;
    *slot.address = static_cast<unsigned char>(n);
    set_int(value, n, ccl_type_char);
    return 0;
  }
  std::memcpy(slot.address, &n, sizeof n);
  set_int(value, n);
  return 0;
}

// Adds step (+1 or -1) to the variable in place.
int step_variable(const variable_slot& slot, int step) {
  if (!slot.address) return status_subscript;
  if (slot.type == ccl_type_double) {
    double x;
    std::memcpy(&x, slot.address, sizeof x);
    x += step;
    std::memcpy(slot.address, &x, sizeof x);
  } else if (slot.type == ccl_type_char) {
    const int c = *slot.address + step;
    if (c < 0 || c > 255) return status_char_range;
    *slot.address = static_cast<unsigned char>(c);
  } else {
    int32_t n;
    std::memcpy(&n, slot.address, sizeof n);
    n = wrap(int64_t{n} + step);
    std::memcpy(slot.address, &n, sizeof n);
  }
  return 0;
}

// Steps 3 to 7 of an operand that is a variable. Sets assigned when an assignment ended it.
int eval_variable(ccl_operand& result, bool& assigned) {
  const unsigned char flags = *ccl_pc++;
  variable_slot slot;
  int status = locate_variable(flags, slot);
  if (status != 0) return status;

  // A suffix, an assignment or the terminator follows; code that ends here is cut short.
  if (!code_has(1)) return status_bad_statement;
  if (*ccl_pc <= ccl_pc_pre_increment) {
    status = step_variable(slot, *ccl_pc == ccl_pc_pre_increment ? 1 : -1);
    ++ccl_pc;
    if (status != 0) return status;
  }
  if (!code_has(1)) return status_bad_statement;
  if (*ccl_pc != ccl_pc_assign) load_value(slot, result);
  if (*ccl_pc <= ccl_pc_post_increment) {
    status = step_variable(slot, *ccl_pc == ccl_pc_post_increment ? 1 : -1);
    ++ccl_pc;
    if (status != 0) return status;
  }
  if (*ccl_pc < 128) return 0;

  assigned = true;
  const unsigned char op = *ccl_pc++;
  ccl_operand right;
  status = ccl_eval_binary(right, 0);
  if (status != 0) return status;
  if (op == ccl_pc_assign) {
    result = right;
  } else {
    right.op = static_cast<unsigned char>(op - 128);
    status = ccl_apply_operator(result, right);
    if (status != 0) return status;
  }
  return store_value(slot, result);
}

int eval_operand(ccl_operand& result, bool& assigned) {
  if (!code_has(1)) return status_bad_statement;
  const unsigned char lead = *ccl_pc;
  if (lead == ccl_st_end) return ccl_status_end_in_operand;
  if (lead == ccl_pc_group) {
    ++ccl_pc;
    const int status = ccl_eval_binary(result, 0);
    if (status != 0) return status;
    ++ccl_pc;
    return 0;
  }
  if (lead == ccl_pc_constant) {
    if (!code_has(2) || !code_has(ccl_pc[1] == ccl_type_int ? 6 : 10)) return status_bad_statement;
    result.type = ccl_pc[1];
    result.value = {};
    std::memcpy(&result.value, ccl_pc + 2, result.type == ccl_type_int ? 4 : 8);
    ccl_pc += result.type == ccl_type_int ? 6 : 10;
    return 0;
  }
  if (lead & 0x20) {
    const bool command = lead & 0x08;
    if (!code_has(3)) return status_bad_statement;
    const int id = amo_get_u16be(ccl_pc + 1);
    ccl_pc += 3;
    auto* handler = command ? ccl_calls.command : ccl_calls.function;
    if (!handler) return status_bad_statement;
    return handler(id, result);
  }
  return eval_variable(result, assigned);
}

int apply_prefix(ccl_operand& v, unsigned char prefix) {
  switch (prefix) {
    case ccl_pc_negate:
      if (v.type == ccl_type_double) v.value.d = -v.value.d;
      else v.value.i = wrap(-int64_t{v.value.i});
      return 0;
    case ccl_pc_not: {
      const bool zero = v.type == ccl_type_double ? v.value.d == 0.0 : v.value.i == 0;
      set_int(v, zero ? 1 : 0);
      return 0;
    }
    case ccl_pc_complement:
      if (v.type == ccl_type_double) return status_double_bitwise;
      v.value.i = ~v.value.i;
      return 0;
    default: return 0;
  }
}

int declare_local() {
  if (!code_has(3)) return status_bad_statement;
  const unsigned char flags = ccl_pc[1];
  const int index = ccl_frame_base + ccl_pc[2];
  ccl_pc += 3;
  if (index >= ccl_locals_used) ccl_locals_used = static_cast<int16_t>(index + 1);
  if (index >= ccl_local_slot_count) return status_locals;
  const int size = ccl_element_size(flags & 3);
  const bool array = flags & 4;
  int dims[2] = {0, 0};
  if (array) {
    for (int k = 0; k < 2; ++k) {
      if (k == 1 && *ccl_pc == ccl_pc_end_expression) {
        ++ccl_pc;
        break;
      }
      ccl_operand d;
      const int status = ccl_eval_binary(d, 0);
      if (status != 0) return status;
      ++ccl_pc;
      const double x = as_double(d);
      if (!(x >= 1.0 && x < 32001.0)) return status_dimension;
      dims[k] = static_cast<int>(x);
    }
  }
  long start = ccl_local_top;
  long top;
  if (array) {
    if (size > 1) {
      while ((start + 4) % size != 0) ++start;
    }
    top = start + 4 + static_cast<long>(size) * dims[0] * (dims[1] ? dims[1] : 1);
  } else {
    if (size > 1) {
      while (start % size != 0) ++start;
    }
    top = start + size;
  }
  if (top >= ccl_local_stack_size) return status_locals;
  unsigned char* storage = ccl_local_stack.data() + start;
  if (array) {
    storage[0] = static_cast<unsigned char>(dims[0] >> 8);
    storage[1] = static_cast<unsigned char>(dims[0]);
    storage[2] = static_cast<unsigned char>(dims[1] >> 8);
    storage[3] = static_cast<unsigned char>(dims[1]);
  }
  ccl_set_local(index, storage, ccl_local_stack.data() + top);
  ccl_local_top = static_cast<int>(top);
  return 0;
}

int conditional_jump(bool jump_when) {
  if (!code_has(3)) return status_bad_statement;
  const int offset = static_cast<int16_t>(amo_get_u16be(ccl_pc + 1));
  ccl_pc += 3;
  ccl_operand v;
  const int status = ccl_eval_binary(v, 0);
  if (status != 0) return status;
  const bool value = v.type == ccl_type_double ? v.value.d != 0.0 : v.value.i != 0;
  if (value == jump_when) return jump_to(offset);
  ++ccl_pc;
  return 0;
}

int switch_jump() {
  if (!code_has(3)) return status_bad_statement;
  const int table_offset = static_cast<int16_t>(amo_get_u16be(ccl_pc + 1));
  ccl_pc += 3;
  ccl_operand v;
  const int status = ccl_eval_binary(v, 0);
  if (status != 0) return status;
  // The table, its count of entries with it, must lie inside the running code.
  const unsigned char* table = ccl_code_base + table_offset;
  if (table_offset < 0 || !ccl_fits(table, 4, ccl_code_end)) return status_bad_statement;
  const int count = amo_get_u16be(table);
  if (!ccl_fits(table, 4 + 4L * count, ccl_code_end)) return status_bad_statement;
  int target = amo_get_u16be(table + 2);
  bool in_range = false;
  int32_t key = 0;
  if (v.type == ccl_type_double) {
    in_range = v.value.d >= -32767.0 && v.value.d <= 32767.0;
    if (in_range) key = static_cast<int32_t>(v.value.d);
  } else {
    in_range = v.value.i >= -32767 && v.value.i <= 32767;
    key = v.value.i;
  }
  if (in_range) {
    for (int k = 0; k < count; ++k) {
      const unsigned char* entry = table + 4 + 4 * k;
      if (amo_get_u16be(entry) == (key & 0xFFFF)) {
        target = amo_get_u16be(entry + 2);
        break;
      }
    }
  }
  return jump_to(target);
}

int return_value(ccl_operand& result) {
  ++ccl_pc;
  const int status = ccl_eval_binary(result, 0);
  if (status != 0) return status;
  if (ccl_current_function < 0 || ccl_current_function >= static_cast<int>(ccl_function_rows.size())) return 0;
  const int type = ccl_function_rows[ccl_current_function].kind & 3;
  if (type == ccl_type_double) {
    if (result.type != ccl_type_double) set_double(result, result.value.i);
    return 0;
  }
  int32_t n = result.value.i;
  if (result.type == ccl_type_double) {
    const int truncated = truncate_to_int(result.value.d, n);
    if (truncated != 0) return truncated;
  }
  if (type == ccl_type_char && static_cast<uint32_t>(n) > 255) return status_char_range;
  set_int(result, n);
  return 0;
}

int show_statement(const ccl_operand& result) {
  ++ccl_pc;
  const int action = ccl_host.pending_action ? ccl_host.pending_action() : 0;
  constexpr int action_sheet_text = 107;
  if (!ccl_show_suppressed && (ccl_run_nesting == 0 || (ccl_run_nesting == 1 && action == action_sheet_text))) {
    ccl_show_value(result);
    return action == action_sheet_text ? status_cancelled : 0;
  }
  ccl_shown_value = {};
  if (result.type == ccl_type_double) {
    ccl_shown_value.d = result.value.d;
    ccl_shown_type = ccl_type_double;
  } else {
    ccl_shown_value.i = result.value.i;
    ccl_shown_type = ccl_type_int;
  }
  return 0;
}

}  // namespace

int ccl_operator_rank(unsigned char byte) { return byte < 128 ? rank_table[byte] : 0; }

int ccl_escape_code(int letter) {
  switch (letter) {
    case 'b': return 8;
    case 't': return 9;
    case 'n': return 10;
    case 'v': return 11;
    case 'f': return 12;
    case 'r': return 13;
    default: return 0;
  }
}

int ccl_power(double* base, double exponent) {
  const double b = *base;
  if (b == 0.0) {
    if (exponent < 0.0) return status_zero_divide;
    *base = exponent > 0.0 ? 0.0 : 1.0;
    return 0;
  }
  if (b == 1.0 || exponent == 0.0) {
    *base = 1.0;
    return 0;
  }
  if (b < 0.0) {
    double whole;
    if (std::modf(std::fabs(exponent), &whole) != 0.0) return status_root_of_negative;
  }
  *base = std::pow(b, exponent);
  return 0;
}

int ccl_apply_operator(ccl_operand& left, const ccl_operand& right) {
  if (is_integral(left) && is_integral(right)) return apply_integers(left, right);
  return apply_doubles(left, right);
}

int ccl_eval_binary(ccl_operand& result, int minimum_rank) {
  const nesting_depth level(evaluation_depth, max_evaluation_depth);
  if (level.too_deep()) return too_complex();
  unsigned char prefix = 0;
  if (*ccl_pc == ccl_pc_negate || *ccl_pc == ccl_pc_not || *ccl_pc == ccl_pc_complement) prefix = *ccl_pc++;
  bool assigned = false;
  int status = eval_operand(result, assigned);
  if (status != 0 || assigned) return status;
  status = apply_prefix(result, prefix);
  if (status != 0) return status;
  for (int rank = ccl_operator_rank(*ccl_pc); rank > minimum_rank; rank = ccl_operator_rank(*ccl_pc)) {
    const unsigned char op = *ccl_pc++;
    ccl_operand right;
    status = ccl_eval_binary(right, rank);
    if (status != 0) return status;
    right.op = op;
    status = ccl_apply_operator(result, right);
    if (status != 0) return status;
  }
  return 0;
}

int ccl_evaluate(ccl_operand& result) { return ccl_eval_binary(result, 0); }

int ccl_eval_expression(ccl_operand& result) {
  for (;;) {
    int status = 0;
    switch (code_has(1) ? *ccl_pc : 0) {
      case ccl_st_expression:
        ++ccl_pc;
        status = ccl_eval_binary(result, 0);
        if (status == 0) ++ccl_pc;
        break;
      case ccl_st_declare: status = declare_local(); break;
      case ccl_st_jump_if_false: status = conditional_jump(false); break;
      case ccl_st_jump_if_true: status = conditional_jump(true); break;
      case ccl_st_jump:
      case ccl_st_jump_alt:
        status = code_has(3) ? jump_to(static_cast<int16_t>(amo_get_u16be(ccl_pc + 1))) : status_bad_statement;
        break;
      case ccl_st_switch: status = switch_jump(); break;
      case ccl_st_end: return ccl_error;
      case ccl_st_return: ccl_error = return_value(result); return ccl_error;
      case ccl_st_show: status = show_statement(result); break;
      default: status = status_bad_statement; break;
    }
    if (status != 0) {
      ccl_error = status;
      return status;
    }
  }
}

int ccl_run_code(const unsigned char* base, std::size_t size, ccl_operand& result) {
  ccl_reset_interpreter_state();
  ccl_error = 0;
  ccl_current_function = -1;
  ccl_code_base = base;
  ccl_code_end = base + size;
  ccl_pc = base;
  return ccl_eval_expression(result);
}

void ccl_show_value(const ccl_operand& value) {
  std::string text;
  if (value.type == ccl_type_double) {
    if (ccl_host.format_number_full) {
      text = ccl_host.format_number_full(value.value.d);
    } else {
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, value.value.d).ptr;
      text.assign(buffer, end);
    }
  } else {
    text = std::to_string(value.value.i);
  }
  ccl_error_subject = text;
  amo_report_error(message_show_value);
}

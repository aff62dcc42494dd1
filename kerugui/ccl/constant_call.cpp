#include "ccl/constant_call.h"

#include <cstdint>
#include <cstring>

#include "ccl/amo_access.h"
#include "ccl/compiled_calls.h"
#include "ccl/ccl_values.h"
#include "ccl/definitions.h"
#include "ccl/pcode_eval.h"

namespace {

// Reads the code an argument at a time; every step checks that the bytes it takes are there.
struct code_reader {
  const unsigned char* at;
  const unsigned char* end;

  bool has(long n) const { return n >= 0 && end - at >= n; }
  bool take(unsigned char byte) {
    if (!has(1) || *at != byte) return false;
    ++at;
    return true;
  }

  // A text written in the line: its length (terminator included) and a zero where a string
  // preference's number would stand, then its characters. A string preference is a value the
  // run time looks up, not a text of the line.
  bool text_constant(ccl_constant_argument& out) {
    if (!take(ccl_pc_reference) || !take(ccl_pc_text_kind) || !has(4)) return false;
    const int length = amo_get_u16be(at);
    const int preference = amo_get_u16be(at + 2);
    at += 4;
    if (length < 1 || preference != 0 || !has(length) || at[length - 1] != 0) return false;
    out.kind = ccl_constant_argument::text;
    out.characters.assign(reinterpret_cast<const char*>(at), std::size_t(length - 1));
    at += length;
    return take(ccl_pc_end_expression);
  }

  // A number, negated or not, and nothing else in its expression.
  bool number(ccl_constant_argument& out) {
    const bool negated = take(ccl_pc_negate);
    if (!take(ccl_pc_constant) || !has(1)) return false;
    const unsigned char type = *at++;
    const long size = type == ccl_type_int ? 4 : type == ccl_type_double ? 8 : -1;
    if (!has(size)) return false;
    if (type == ccl_type_int) {
      std::int32_t i = 0;
      std::memcpy(&i, at, 4);
      out.value = i;
    } else {
      std::memcpy(&out.value, at, 8);
    }
    if (negated) out.value = -out.value;
    out.kind = ccl_constant_argument::number;
    at += size;
    return take(ccl_pc_end_expression);
  }

  bool argument(ccl_constant_argument& out) {
    if (!has(1)) return false;
    switch (*at) {
      case ccl_pc_end_expression: out.kind = ccl_constant_argument::left_out; ++at; return true;
      case ccl_pc_arg_omitted: ++at; return true;
      case ccl_pc_arg_prompt: return false;
      case ccl_pc_reference: return text_constant(out);
      default: return number(out);
    }
  }

  // One statement that is one call with written-out arguments: its command, or -1.
  int call(ccl_constant_call& out) {
    if (!take(ccl_st_expression) || !has(3)) return -1;
    // Commands only: the low bits are the result type, 0 for a command that gives none.
    if (*at != ccl_pc_command_call) return -1;
    const int id = amo_get_u16be(at + 1);
    at += 3;
    if (id >= static_cast<int>(ccl_command_rows.size())) return -1;
    const ccl_command_row& row = ccl_command_rows[id];
    // The arguments as the command call reads them.
    const bool free = ccl_free_arguments(row.arg_count, row.first_descriptor);
    const int count = free ? ccl_max_arguments : row.arg_count;
    for (int i = 0; i < count; ++i) {
      if (free && take(ccl_pc_end_expression)) break;
      out.arguments.emplace_back();
      if (!argument(out.arguments.back())) return -1;
    }
    if (!take(ccl_pc_end_expression)) return -1;
    out.command = id;
    return id;
  }
};

}  // namespace

int ccl_constant_command(const unsigned char* code, const unsigned char* end) {
  code_reader code_at{code, end};
  ccl_constant_call call;
  const int id = code_at.call(call);
  if (id < 0 || !code_at.take(ccl_st_end) || code_at.at != end) return -1;
  return id;
}

bool ccl_constant_calls(const unsigned char* code, const unsigned char* end, std::vector<ccl_constant_call>& calls) {
  // A reader calls this for every row of a file: the calls of the last row lend their
  // storage to the next one.
  std::size_t count = 0;
  code_reader code_at{code, end};
  bool read = true;
  while (read && code_at.has(1) && *code_at.at != ccl_st_end) {
    const unsigned char* const start = code_at.at;
    if (count == calls.size()) calls.emplace_back();
    ccl_constant_call& call = calls[count];
    call.command = -1;
    call.arguments.clear();
    read = code_at.call(call) >= 0;
    if (!read) break;
    call.code.assign(start, code_at.at);
    call.code.push_back(ccl_st_end);
    ++count;
  }
  calls.resize(count);
  return read && code_at.take(ccl_st_end) && code_at.at == end;
}

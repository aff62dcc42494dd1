// Code emission, numbered labels with their jump fix-ups, and switch tables gathered while
// a switch body compiles and appended after it.

#include <algorithm>
#include <vector>

#include "base/base.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_scanner.h"
#include "ccl/pcode_eval.h"

int ccl_emit_base = 0;
int ccl_emit_pc = 0;
int ccl_code_limit = ccl_compile_area;
bool ccl_code_overflow = false;
std::array<int16_t, ccl_label_count> ccl_label_offsets{};
int ccl_next_label = 1;
std::vector<ccl_fixup> ccl_fixups;

namespace {

constexpr int status_case_syntax = -28;
constexpr int status_case_range = -33;
constexpr int status_case_twice = -42;

struct open_switch {
  int label;
  std::vector<unsigned char> table;  // header and entries, big-endian as the opcode reads them
};
std::vector<open_switch> switches;

int offset_now() { return ccl_emit_pc - ccl_emit_base; }

void put_be16(std::vector<unsigned char>& t, std::size_t at, int v) {
  t[at] = static_cast<unsigned char>(v >> 8);
  t[at + 1] = static_cast<unsigned char>(v);
}

int get_be16(const std::vector<unsigned char>& t, std::size_t at) { return (t[at] << 8) | t[at + 1]; }

int expect_colon() {
  ccl_compile_advance();
  if (ccl_error == 0 && ccl_token_class != ccl_tok_colon) ccl_compile_fail(status_syntax);
  return ccl_error;
}

}  // namespace

int ccl_compile_fail(int status) {
  if (ccl_error == 0) ccl_error = status;
  return ccl_error;
}

int ccl_compile_advance() {
  const int c = ccl_next_token();
  if (c < 0) ccl_compile_fail(c);
  return c;
}

void ccl_emit(int byte) {
  if (ccl_emit_pc - ccl_emit_base < ccl_code_limit && ccl_emit_pc < static_cast<int>(ccl_code_buffer.size())) {
    ccl_code_buffer[ccl_emit_pc++] = static_cast<unsigned char>(byte);
  } else {
    ccl_code_overflow = true;
  }
}

void ccl_emit_be16(int value) {
  ccl_emit((value >> 8) & 0xFF);
  ccl_emit(value & 0xFF);
}

int ccl_new_label() {
  if (ccl_next_label >= ccl_label_count) {
    ccl_code_overflow = true;
    return 0;
  }
  return ccl_next_label++;
}

void ccl_place_label(int label) {
  if (label > 0) ccl_label_offsets[label] = static_cast<int16_t>(offset_now());
}

void ccl_emit_jump(int opcode, int label) {
  ccl_emit(opcode);
  if (static_cast<int>(ccl_fixups.size()) >= ccl_fixup_capacity) ccl_code_overflow = true;
  else ccl_fixups.push_back({offset_now(), label});
  ccl_emit_be16(0);
}

void ccl_resolve_fixups() {
  const int length = offset_now();
  for (auto it = ccl_fixups.rbegin(); it != ccl_fixups.rend(); ++it) {
    if (it->offset + 1 >= ccl_code_limit || it->offset + 1 >= length) {
      ccl_code_overflow = true;
      continue;
    }
    const int target = ccl_label_offsets[it->label];
    ccl_code_buffer[ccl_emit_base + it->offset] = static_cast<unsigned char>((target >> 8) & 0xFF);
    ccl_code_buffer[ccl_emit_base + it->offset + 1] = static_cast<unsigned char>(target & 0xFF);
  }
  ccl_fixups.clear();
  ccl_emit_pc = ccl_emit_base + length;
}

void ccl_open_switch(int table_label) { switches.push_back({table_label, std::vector<unsigned char>(4, 0)}); }

void ccl_drop_switches() { switches.clear(); }

int ccl_compile_case() {
  if (switches.empty()) return ccl_compile_fail(status_outside_block);
  ccl_compile_advance();
  if (ccl_error != 0) return ccl_error;
  bool negative = false;
  if (ccl_token_class == ccl_tok_binary && (ccl_token_value == 'q' || ccl_token_value == 'r')) {
    negative = ccl_token_value == 'r';
    ccl_compile_advance();
    if (ccl_error != 0) return ccl_error;
  }
  if (ccl_token_class != ccl_tok_integer) return ccl_compile_fail(status_case_syntax);
  if (ccl_token_value == -1) return ccl_compile_fail(status_constant_range);
  const long value = negative ? -static_cast<long>(ccl_token_value) : ccl_token_value;
  if (value < -32767 || value > 32767) return ccl_compile_fail(status_case_range);
  auto& table = switches.back().table;
  const int count = get_be16(table, 0);
  if (count >= ccl_max_cases) return ccl_compile_fail(status_no_room);
  for (int k = 0; k < count; ++k) {
    if (static_cast<int16_t>(get_be16(table, 4 + 4 * k)) == value) return ccl_compile_fail(status_case_twice);
  }
  table.resize(table.size() + 4);
  put_be16(table, 4 + 4 * count, static_cast<int>(value) & 0xFFFF);
  put_be16(table, 6 + 4 * count, offset_now());
  put_be16(table, 0, count + 1);
  return expect_colon();
}

int ccl_compile_default() {
  if (switches.empty()) return ccl_compile_fail(status_outside_block);
  auto& table = switches.back().table;
  if (get_be16(table, 2) != 0) return ccl_compile_fail(status_outside_block);
  put_be16(table, 2, offset_now());
  return expect_colon();
}

void ccl_close_switch(int exit_label) {
  if (switches.empty()) return;
  open_switch sw = std::move(switches.back());
  switches.pop_back();
  ccl_emit_jump(ccl_st_jump_alt, exit_label);
  const int position = offset_now();
  ccl_place_label(sw.label);
  const int length = static_cast<int>(sw.table.size());
  if (position + length >= ccl_code_limit) {
    ccl_code_overflow = true;
    return;
  }
  if (get_be16(sw.table, 2) == 0) put_be16(sw.table, 2, position + length);
  for (unsigned char b : sw.table) ccl_emit(b);
}

#include "ccl/definitions.h"

#include <cstring>
#include <new>
#include <utility>

#include "base/base.h"
#include "ccl/amo_access.h"
#include "ccl/ccl_values.h"
#include "ccl/choice_lists.h"
#include "ccl/code_files.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"
#include "ccl/runtime_host.h"

std::vector<unsigned char> ccl_name_index;
std::vector<ccl_command_row> ccl_command_rows;
std::vector<ccl_arg_descriptor> ccl_arg_descriptors;
int ccl_arg_descriptor_count = 0;
std::vector<double> ccl_constants;
std::vector<uint16_t> ccl_arg_lists;
std::vector<char> ccl_string_block;
std::vector<unsigned char> ccl_global_names;
std::vector<int32_t> ccl_global_values;
std::vector<ccl_function_row> ccl_function_rows;
int ccl_function_count = 0;
int ccl_debug_info = 0;
int ccl_variable_count = 0;
amo_zeroed_block ccl_variable_area;
std::vector<unsigned char*> ccl_variables;
std::vector<const unsigned char*> ccl_variable_ends;
int ccl_rule_count = 0;
std::vector<unsigned char> ccl_rules;
bool ccl_definitions_loaded = false;

namespace {

constexpr int list_open_only = 100;

// Everything one load reads; swapped into the globals only when the whole file was good.
struct definition_tables {
  std::vector<unsigned char> name_index;
  std::vector<ccl_command_row> command_rows;
  std::vector<ccl_arg_descriptor> descriptors;
  std::vector<double> constants;
  std::vector<uint16_t> arg_lists;
  std::vector<char> string_block;
  std::vector<unsigned char> global_names;
  std::vector<int32_t> global_values;
  std::vector<ccl_function_row> function_rows;
  int debug_info = 0;
  int variable_count = 0;
  int code_size = 0;
  int local_stack_size = 0;
  amo_zeroed_block variable_area;
  std::vector<std::size_t> variable_offsets;
  int rule_count = 0;
  std::vector<unsigned char> rules;
};

// Reads the fields of the definition file in order. The first failure closes the file and
// is reported once: -8 for a short file, -6 naming the field for a value that cannot be used.
class definition_reader {
 public:
  bool failed() const { return failed_; }

  int count_le(const char* field) {
    unsigned char b[2];
    if (!bytes(b, 2)) return 0;
    const int n = amo_get_i16le(b);
    if (n < 0) refuse(field);
    return n;
  }
  // A flag: any value, negative ones included, is read as it stands.
  int i16_le() {
    unsigned char b[2];
    return bytes(b, 2) ? amo_get_i16le(b) : 0;
  }
  int size_be() {
    unsigned char b[2];
    return bytes(b, 2) ? amo_get_u16be(b) : 0;
  }
  int32_t int_le() {
    unsigned char b[4];
    return bytes(b, 4) ? amo_get_i32le(b) : 0;
  }
  // An empty table is read as empty where the file may hold none.
  template <class Bytes>
  bool block(Bytes& out, std::size_t n) {
    if (failed_) return false;
    if (n == 0) {
      out.clear();
      return true;
    }
    if (!amo_read_block(out, n)) failed_ = true;
    return !failed_;
  }
  void refuse(const char* field) {
    if (failed_) return;
    failed_ = true;
    close_file(&amo_file);
    ccl_error_subject = amo_path + " (" + field + ")";
    amo_report_error(amo_status_wrong_file);
  }

 private:
  bool bytes(unsigned char* out, std::size_t n) {
    if (failed_) return false;
    if (amo_read(&amo_file, out, n) != n) {
      failed_ = true;
      ccl_error_subject = amo_path;
      amo_report_error(msg_cannot_read_file);
      return false;
    }
    return true;
  }
  bool failed_ = false;
};

template <typename Record>
std::vector<Record> decode_records(const std::vector<unsigned char>& raw, std::size_t size,
                                   Record (*decode)(const unsigned char*)) {
  std::vector<Record> out(raw.size() / size);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = decode(raw.data() + i * size);
  return out;
}

bool read_tables(definition_reader& in, definition_tables& t, bool with_rules) {
  std::vector<unsigned char> raw;
  if (!in.block(t.name_index, in.size_be())) return false;
  if (!ccl_name_index_usable(t.name_index)) {
    in.refuse("name index");
    return false;
  }
  if (!in.block(raw, std::size_t(in.count_le("command count")) * ccl_command_row_size)) return false;
  t.command_rows = decode_records(raw, ccl_command_row_size, ccl_decode_command_row);
  if (!in.block(raw, std::size_t(in.count_le("descriptor count")) * ccl_arg_descriptor_size)) return false;
  t.descriptors = decode_records(raw, ccl_arg_descriptor_size, ccl_decode_arg_descriptor);
  if (!in.block(raw, std::size_t(in.count_le("constant count")) * 8)) return false;
  t.constants.resize(raw.size() / 8);
  for (std::size_t i = 0; i < t.constants.size(); ++i) {
    uint64_t bits = 0;
    for (int b = 7; b >= 0; --b) bits = bits << 8 | raw[i * 8 + b];
    std::memcpy(&t.constants[i], &bits, 8);
  }
  if (!in.block(raw, std::size_t(in.count_le("argument-list count")) * 2)) return false;
  t.arg_lists.resize(raw.size() / 2);
  for (std::size_t i = 0; i < t.arg_lists.size(); ++i)
    t.arg_lists[i] = static_cast<uint16_t>(amo_get_u16le(&raw[2 * i]));
  if (!in.block(raw, in.size_be())) return false;
  t.string_block.assign(raw.begin(), raw.end());
  if (!in.block(t.global_names, std::size_t(in.count_le("global-name table size")))) return false;
  if (!in.block(raw, std::size_t(in.count_le("global-value table size")))) return false;
  t.global_values.resize(raw.size() / 4);
  for (std::size_t i = 0; i < t.global_values.size(); ++i) t.global_values[i] = amo_get_i32le(&raw[4 * i]);
  if (!in.block(raw, std::size_t(in.count_le("function count")) * ccl_function_row_size)) return false;
  t.function_rows = decode_records(raw, ccl_function_row_size, ccl_decode_function_row);
  // Argument masks and the argument array of a call hold 24 arguments.
  for (const auto& r : t.command_rows) {
    if (r.arg_count > ccl_max_arguments) {
      in.refuse("command argument count");
      return false;
    }
  }
  for (const auto& f : t.function_rows) {
    if (f.arg_count > ccl_max_arguments) {
      in.refuse("procedure argument count");
      return false;
    }
  }
  t.debug_info = in.i16_le();
  t.variable_count = in.count_le("permanent variable count");
  t.code_size = in.int_le();
  t.local_stack_size = in.int_le();
  if (in.failed()) return false;
  // Typed text is compiled into the first 0x8000 bytes; a smaller buffer cannot hold it.
  if (t.code_size < ccl_compile_area || t.code_size > ccl_max_work_area) {
    in.refuse("code-buffer size");
    return false;
  }
  if (t.local_stack_size < 0 || t.local_stack_size > ccl_max_work_area) {
    in.refuse("local-stack size");
    return false;
  }
  if (t.variable_count != 0) {
    const int32_t area = in.int_le();
    if (in.failed()) return false;
    if (area <= 0) {
      in.refuse("permanent area size");
      return false;
    }
    if (!in.block(t.variable_area, std::size_t(area))) return false;
    t.variable_offsets.resize(t.variable_count);
    for (auto& offset : t.variable_offsets) {
      const int32_t o = in.int_le();
      if (in.failed()) return false;
      if (o < 0 || o >= area) {
        in.refuse("variable offsets");
        return false;
      }
      offset = static_cast<std::size_t>(o);
    }
  }
  if (!with_rules) return true;
  t.rule_count = in.count_le("rule count");
  if (in.failed()) return false;
  if (t.rule_count > 255) {
    in.refuse("rule count");
    return false;
  }
  if (t.rule_count == 0) return true;
  if (!in.block(t.rules, std::size_t(in.count_le("rule-block size")))) return false;
  for (int r = 0; r < t.rule_count; ++r) {
    const int offset = 2 * r + 1 < static_cast<int>(t.rules.size()) ? amo_get_i16le(&t.rules[2 * r]) : -1;
    if (offset < 0 || offset + 3 > static_cast<int>(t.rules.size())) {
      in.refuse("rule block");
      return false;
    }
  }
  return true;
}

void clear_tables() {
  ccl_name_index.clear();
  ccl_command_rows.clear();
  ccl_arg_descriptors.clear();
  ccl_arg_descriptor_count = 0;
  ccl_constants.clear();
  ccl_arg_lists.clear();
  ccl_string_block.clear();
  ccl_global_names.clear();
  ccl_global_values.clear();
  ccl_function_rows.clear();
  ccl_function_count = 0;
  ccl_debug_info = 0;
  ccl_variable_count = 0;
  ccl_variable_area.clear();
  ccl_variables.clear();
  ccl_variable_ends.clear();
  ccl_definitions_loaded = false;
}

void resize_work_areas(const definition_tables& t) {
  if (t.local_stack_size != ccl_local_stack_size) {
    ccl_local_stack_size = t.local_stack_size;
    ccl_local_slot_count = ccl_local_stack_size < ccl_max_local_slots ? ccl_local_stack_size : ccl_max_local_slots;
    ccl_local_stack.assign(ccl_local_stack_size, 0);
    ccl_locals.assign(ccl_local_slot_count, nullptr);
    ccl_local_top = 0;
  }
  if (t.code_size != ccl_code_size) {
    ccl_code_size = t.code_size;
    ccl_code_buffer.assign(static_cast<std::size_t>(ccl_code_size) + ccl_code_guard, 0);
  }
  ccl_code_load_top = ccl_compile_area;
}

void install_tables(definition_tables& t, bool with_rules) {
  ccl_forget_call_names();
  ccl_name_index = std::move(t.name_index);
  ccl_command_rows = std::move(t.command_rows);
  ccl_arg_descriptors = std::move(t.descriptors);
  ccl_arg_descriptor_count = static_cast<int>(ccl_arg_descriptors.size());
  ccl_constants = std::move(t.constants);
  ccl_arg_lists = std::move(t.arg_lists);
  ccl_string_block = std::move(t.string_block);
  ccl_global_names = std::move(t.global_names);
  ccl_global_values = std::move(t.global_values);
  ccl_function_rows = std::move(t.function_rows);
  ccl_function_count = static_cast<int>(ccl_function_rows.size());
  ccl_debug_info = t.debug_info;
  ccl_variable_count = t.variable_count;
  ccl_variable_area = std::move(t.variable_area);
  ccl_variables.resize(t.variable_offsets.size());
  ccl_variable_ends.resize(t.variable_offsets.size());
  for (std::size_t i = 0; i < ccl_variables.size(); ++i) {
    ccl_variables[i] = ccl_variable_area.data() + t.variable_offsets[i];
    std::size_t end = ccl_variable_area.size();
    for (std::size_t o : t.variable_offsets) {
      if (o > t.variable_offsets[i] && o < end) end = o;
    }
    ccl_variable_ends[i] = ccl_variable_area.data() + end;
  }
  if (with_rules) {
    ccl_rule_count = t.rule_count;
    ccl_rules = std::move(t.rules);
  }
  resize_work_areas(t);
  ccl_definitions_loaded = true;
}

// Reads the whole file into fresh tables and installs them; a file that fails anywhere
// leaves the definitions absent rather than half replaced.
bool load_file(bool with_rules) {
  clear_tables();
  if (amo_open_versioned("rtdefs.amo", "amdo_03") != 0) return false;
  definition_tables fresh;
  definition_reader in;
  bool ok = false;
  try {
    ok = read_tables(in, fresh, with_rules);
  } catch (const std::bad_alloc&) {
    in.refuse("memory");
  }
  if (!ok) {
    close_file(&amo_file);
    amo_definitions_source = -1;
    return false;
  }
  amo_close_report(0, &amo_file, nullptr);
  install_tables(fresh, with_rules);
  return true;
}

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(amo_get_u16le(p)); }

}  // namespace

const unsigned char* ccl_variable_end(int index) {
  return index >= 0 && index < static_cast<int>(ccl_variable_ends.size()) ? ccl_variable_ends[index] : nullptr;
}

std::string ccl_string_at(int offset) {
  if (offset < 0 || offset >= static_cast<int>(ccl_string_block.size())) return {};
  const char* start = ccl_string_block.data() + offset;
  return std::string(start, strnlen(start, ccl_string_block.size() - offset));
}

ccl_command_row ccl_decode_command_row(const unsigned char* p) {
  ccl_command_row r;
  r.change_bits = le16(p);
  r.first_descriptor = le16(p + 2);
  r.builtin_slot = static_cast<int16_t>(le16(p + 4));
  r.dialog_slot = static_cast<int16_t>(le16(p + 6));
  r.kind = p[8];
  r.rule = p[9];
  r.context = p[10];
  r.arg_count = p[11];
  return r;
}

ccl_arg_descriptor ccl_decode_arg_descriptor(const unsigned char* p) {
  ccl_arg_descriptor d;
  d.label = le16(p);
  d.selection = le16(p + 2);
  d.choice_source = le16(p + 4);
  d.second_list = le16(p + 6);
  d.lower_limit = le16(p + 8);
  d.upper_limit = le16(p + 10);
  d.name = le16(p + 12);
  d.value_type = p[14];
  d.prompt_style = p[15];
  d.rule = p[16];
  d.flags = p[17];
  return d;
}

ccl_function_row ccl_decode_function_row(const unsigned char* p) {
  ccl_function_row f;
  f.file_offset = amo_get_i32le(p);
  f.code_offset = amo_get_i32le(p + 4);
  f.length = le16(p + 8);
  f.first_descriptor = le16(p + 10);
  f.kind = p[12];
  f.rule = p[13];
  f.arg_count = p[14];
  f.is_private = p[15];
  return f;
}

int ccl_load_definitions(int mode) {
  if (ccl_host.load_stroke_font && ccl_host.load_stroke_font() != 0) return -1;
  if (!load_file(mode == 0)) return -1;
  if (ccl_function_count != 0 && ccl_open_public_code() != 0) return -1;
  return ccl_open_lists(mode) == 0 ? 0 : -1;
}

void ccl_reload_definitions() {
  if (!load_file(false)) return;
  if (ccl_function_count != 0) ccl_reopen_public_code();
  ccl_open_lists(list_open_only);
}

void ccl_reset_definitions() {
  clear_tables();
  ccl_rule_count = 0;
  ccl_rules.clear();
  ccl_local_stack.clear();
  ccl_locals.clear();
  ccl_local_stack_size = 0;
  ccl_local_slot_count = 0;
  ccl_local_top = 0;
  ccl_code_buffer.clear();
  ccl_code_size = 0;
  ccl_code_load_top = ccl_compile_area;
  amo_definitions_source = -1;
}

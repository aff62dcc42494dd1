// Calls of procedures and functions of the code files: arguments become the callee's
// first locals, the code is loaded above the compile area on first use, and the caller's
// code is reloaded when the callee pushed it out of the buffer.

#include <cstring>

#include "base/base.h"
#include "ccl/amo_access.h"
#include "ccl/argument_choices.h"
#include "ccl/argument_values.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_flags.h"
#include "ccl/code_files.h"
#include "ccl/pcode_eval.h"
#include "ccl/runtime_host.h"
#include "ccl/text_arguments.h"

namespace {

constexpr int status_bad_call = -2;
constexpr int status_no_code = -9;

bool function_hook_running = false;

// Room in the local stack, aligned for the element size; null when it does not fit.
unsigned char* allocate_local(int bytes, int align) {
  long start = ccl_local_top;
  if (align > 1) {
    while (start % align != 0) ++start;
  }
  if (start + bytes >= ccl_local_stack_size) return nullptr;
  ccl_local_top = static_cast<int>(start + bytes);
  return ccl_local_stack.data() + start;
}

void put_header(unsigned char* p, int dim1, int dim2) {
  p[0] = static_cast<unsigned char>(dim1 >> 8);
  p[1] = static_cast<unsigned char>(dim1);
  p[2] = static_cast<unsigned char>(dim2 >> 8);
  p[3] = static_cast<unsigned char>(dim2);
}

// A local made from an argument record: a scalar, or a header followed by the value; end
// receives where it ends.
unsigned char* local_from_record(const ccl_value& v, const unsigned char*& end) {
  const int size = ccl_element_size(v.type);
  if (v.dim1 == 0) {
    unsigned char* p = allocate_local(size, size);
    if (!p) return nullptr;
    end = p + size;
    if (v.type == ccl_type_double) std::memcpy(p, &v.value.d, 8);
    else if (v.type == ccl_type_char) *p = v.value.c;
    else std::memcpy(p, &v.value.i, 4);
    return p;
  }
  const bool text = v.type == ccl_type_char && v.dim2 == 0 && v.value.p;
  const int elements = text ? static_cast<int>(std::strlen(static_cast<const char*>(v.value.p))) + 1 : 1;
  unsigned char* p = allocate_local(4 + elements * size, size > 1 ? size : 1);
  if (!p) return nullptr;
  end = p + 4 + elements * size;
  put_header(p, text ? elements : v.dim1, v.dim2);
  if (text) std::memcpy(p + 4, v.value.p, elements);
  else if (v.type == ccl_type_double) std::memcpy(p + 4, &v.value.d, 8);
  else if (v.type == ccl_type_char) p[4] = v.value.c;
  else std::memcpy(p + 4, &v.value.i, 4);
  return p;
}

// A reference entry (ccl_pc after the lead) made into the callee's local ending at end.
int local_from_reference(const ccl_arg_descriptor* d, int caller_base, unsigned char*& storage,
                         const unsigned char*& end) {
  if (*ccl_pc == ccl_pc_text_kind) {
    const unsigned char* header = ccl_pc + 1;
    const int length = amo_get_u16be(header);
    if (length > 0) {
      if (!ccl_inline_text_fits(header + 4, length)) return ccl_status_bad_code;
      storage = const_cast<unsigned char*>(header);
      end = header + 4 + length;
      ccl_pc = end;
    } else {
      --ccl_pc;
      std::array<char, ccl_string_buffer_size> text{};
      ccl_value v;
      unsigned char* scalar = nullptr;
      bool in_buffer = false;
      const int status = ccl_read_reference_argument(d, text.data(), v, scalar, in_buffer);
      if (status != 0) return status;
      storage = local_from_record(v, end);
      if (!storage) return status_locals;
      return 0;
    }
    if (d) {
      const char* text = reinterpret_cast<const char*>(storage + 4);
      if ((d->choice_source & 0xE000) == 0x2000) {
        std::array<char, ccl_string_buffer_size> buffer{};
        ccl_value v;
        const int status = ccl_match_text_argument(d, text, buffer.data(), v);
        if (status != 0) return status;
        storage = local_from_record(v, end);
        if (!storage) return status_locals;
      } else {
        return ccl_text_limits(d, text);
      }
    }
    return 0;
  }
  const int kind = *ccl_pc;
  if (!(kind & (ccl_var_application | ccl_var_permanent))) {
    const int index = caller_base + ccl_pc[1];
    ccl_pc += 2;
    storage = index < ccl_local_slot_count ? ccl_locals[index] : nullptr;
    end = storage ? ccl_local_end(index) : nullptr;
    return storage ? 0 : status_locals;
  }
  int k = 0;
  int app_index = -1;
  unsigned char* address = ccl_reference_storage(k, app_index, &end);
  const bool scalar_descriptor = !d || (d->value_type & 0x30) == 0;
  if (app_index >= 0 && !scalar_descriptor) {
    storage = allocate_local(4, 1);
    if (!storage) return status_locals;
    end = storage + 4;
    put_header(storage, ccl_alias_header, app_index);
    return 0;
  }
  storage = address;
  return storage ? 0 : -4;
}

int reload_caller(int row) {
  if (row < 0 || row >= static_cast<int>(ccl_function_rows.size())) return status_no_code;
  if (ccl_function_rows[row].code_offset < 0 && ccl_load_function_code(row) != 0) return status_no_code;
  ccl_code_base = ccl_code_buffer.data() + ccl_function_rows[row].code_offset;
  ccl_code_end = ccl_code_base + ccl_function_rows[row].length;
  return 0;
}

}  // namespace

int ccl_load_function_code(int row) {
  ccl_function_row& f = ccl_function_rows[row];
  if (ccl_code_size - ccl_code_load_top <= f.length) {
    for (auto& r : ccl_function_rows) r.code_offset = -1;
    ccl_code_load_top = ccl_compile_area;
  }
  if (ccl_code_load_top + f.length > ccl_code_size) return status_no_code;
  amo_handle handle = ccl_code_file;
  if (f.is_private) {
    if (amo_open(false, "pvcode.amo", "amcl_03") != 0) return status_no_code;
    handle = amo_file;
  }
  if (!handle) return status_no_code;
  const bool read =
      seek_file(handle, f.file_offset) >= 0 && read_bytes(handle, ccl_code_buffer.data() + ccl_code_load_top, f.length);
  if (f.is_private) close_file(&amo_file);
  if (!read) return status_no_code;
  f.code_offset = ccl_code_load_top;
  ccl_code_load_top += f.length;
  return 0;
}

int ccl_call_function(int r, ccl_operand& result) {
  const int id = ccl_function_id + r;
  ccl_current_call = id;
  if (r < 0 || r >= static_cast<int>(ccl_function_rows.size())) return status_bad_call;
  if (ccl_call_observer) ccl_call_observer(id);
  const ccl_function_row row = ccl_function_rows[r];
  ccl_call_ids[ccl_call_depth] = id;
  if (ccl_call_depth + 1 >= ccl_max_call_depth + 1) return status_too_deep;
  ++ccl_call_depth;
  // A procedure called among the rows of a block that is skipped is one of them: its
  // arguments are read past, none asked for, and its body does not run.
  const bool skipped = ccl_skipped_call && ccl_skipped_call(id);
  if (!skipped && row.rule < ccl_no_rule && ccl_check_rule(row.rule) != 0) {
    const int refusal = ccl_rule_refusal(row.rule);
    if (refusal != 0) return refusal;
  }
  const int16_t caller_base = ccl_frame_base;
  const int16_t caller_used = ccl_locals_used;
  const int caller_top = ccl_local_top;

  if (!skipped && (ccl_dialog_mode > 0 || ccl_dialog_mode == -1 || ccl_dialog_once == 1)) {
    ccl_dialog_once = 0;
    if (row.arg_count > 0) {
      // The command-argument dialog runs the procedure itself later: the call ends here
      // as a cancel.
      ccl_dialog_mode = -2;
      const int status = ccl_host.open_command_dialog ? ccl_host.open_command_dialog(r) : 0;
      return status != 0 ? status : status_cancelled;
    }
    ccl_dialog_mode = 0;
  } else {
    int settled = 0;
    for (int i = 0; i < row.arg_count; ++i) {
      ccl_given_mask = 0;
      const int index = ccl_descriptor_word(row.first_descriptor, row.arg_count, i) & 0x3FFF;
      const ccl_arg_descriptor* d =
          index >= 2 && index < static_cast<int>(ccl_arg_descriptors.size()) ? &ccl_arg_descriptors[index] : nullptr;
      ccl_descriptor = d;
      ccl_descriptor_index = index;
      ccl_arg_index = i;
      if (ccl_locals_used >= ccl_local_slot_count) return status_locals;
      if (!ccl_fits(ccl_pc, 1, ccl_code_end)) return ccl_status_bad_code;
      int lead = *ccl_pc;
      if ((settled & (1 << i)) && (lead == ccl_pc_arg_prompt || lead == ccl_pc_end_expression))
        lead = ccl_pc_arg_omitted;
      unsigned char* storage = nullptr;
      const unsigned char* end = nullptr;
      int status = 0;
      const bool asked = lead == ccl_pc_arg_omitted || lead == ccl_pc_arg_prompt || lead == ccl_pc_end_expression;
      if (skipped && asked) {
        ++ccl_pc;
        continue;
      }
      if (asked) {
        ++ccl_pc;
        ccl_prompt_mode = lead == ccl_pc_arg_omitted ? -1 : (lead == ccl_pc_arg_prompt ? 1 : 0);
        if (lead != ccl_pc_arg_omitted) status = ccl_load_descriptor_list(d);
        std::array<char, ccl_string_buffer_size> buffer{};
        ccl_value& scratch = ccl_scratch_args[0];
        scratch = ccl_value{};
        if (status == 0) status = ccl_obtain_argument(d, buffer.data(), scratch);
        if (status == 0 && lead != ccl_pc_arg_omitted) settled |= ccl_given_mask;
        if (status == 0) {
          storage = local_from_record(scratch, end);
          if (!storage) status = status_locals;
        }
        --ccl_pc;
      } else if (lead == ccl_pc_reference) {
        ++ccl_pc;
        status = local_from_reference(d, caller_base, storage, end);
        --ccl_pc;
        if (status == 0) ++ccl_pc;
      } else {
        ccl_operand x;
        status = ccl_eval_binary(x, 0);
        ccl_value v;
        if (status == 0) status = ccl_store_argument(d, x, v);
        if (status == 0) {
          storage = local_from_record(v, end);
          if (!storage) status = status_locals;
        }
      }
      if (status != 0) return status;
      ccl_set_local(ccl_locals_used, storage, end);
      ++ccl_pc;
      ++ccl_locals_used;
    }
  }

  ccl_current_call = -1;
  ccl_arg_index = -1;
  if (skipped) {
    result = {};
    --ccl_call_depth;
    ccl_frame_base = caller_base;
    ccl_locals_used = caller_used;
    ccl_local_top = caller_top;
    return 0;
  }
  ccl_command = id;
  const long return_position = ccl_pc - ccl_code_base;
  const unsigned char* caller_end = ccl_code_end;
  const int caller_function = ccl_current_function;
  if (ccl_function_rows[r].code_offset < 0 && ccl_load_function_code(r) != 0) return status_no_code;
  ccl_code_base = ccl_code_buffer.data() + ccl_function_rows[r].code_offset;
  ccl_code_end = ccl_code_base + ccl_function_rows[r].length;
  ccl_frame_base = caller_used;
  ccl_pc = ccl_code_base;
  ccl_current_function = r;
  // A body that computes nothing leaves nothing, whatever the caller's operand held.
  result = ccl_operand{};
  int status = ccl_eval_expression(result);
  if (status == status_cancelled) return status;
  if (status != 0 && !function_hook_running && ccl_hook_procedure[0] != '\0' && ccl_calls.execute_string) {
    function_hook_running = true;
    ccl_hook_status = status;
    ccl_calls.execute_string(ccl_hook_procedure.data(), 0);
    function_hook_running = false;
    status = ccl_hook_status;
  }
  if (status != 0) return ccl_error = status;
  ccl_error = 0;

  ccl_current_function = caller_function;
  if (caller_function < 0) {
    ccl_code_base = ccl_text_bases[-caller_function];
    ccl_code_end = caller_end;
    if (caller_function == -1) ccl_command = -1;
  } else {
    ccl_command = ccl_function_id + caller_function;
    if (reload_caller(caller_function) != 0) return status_no_code;
  }
  ccl_pc = ccl_code_base + return_position;
  --ccl_call_depth;
  ccl_frame_base = caller_base;
  ccl_locals_used = caller_used;
  ccl_local_top = caller_top;
  return 0;
}

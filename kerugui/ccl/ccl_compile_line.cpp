// Compiling and running command lines: the top-level line, nested texts compiled above the
// running code, the interpreter reset and the code cache.

#include <algorithm>
#include <cstring>

#include "base/base.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_scanner.h"
#include "ccl/line_source.h"
#include "ccl/compiled_calls.h"
#include "ccl/messages.h"
#include "ccl/pcode_eval.h"
#include "ccl/runtime_host.h"

std::array<int, ccl_max_code_areas + 1> ccl_code_areas{};
int ccl_code_area_count = 0;
int ccl_compile_depth = 1;
int ccl_compiling = 0;
std::string ccl_line_source;
int ccl_line_source_first = 1;
int ccl_line_reader = 0;
int ccl_running_reader = 0;
void (*ccl_line_ended)() = nullptr;
void (*ccl_line_not_compiled)(const char* line) = nullptr;
bool (*ccl_line_skipped)(const char* line) = nullptr;
int ccl_expr_end = ccl_tok_semicolon;
bool ccl_stmt_quiet = false;
bool ccl_stmt_command = false;
std::vector<ccl_cache_entry> ccl_code_cache;

namespace {

constexpr int max_cache_entries = 64;

// Lines that come by themselves are numbered downwards from here, away from the readers'.
int lines_by_themselves = 0;

// compiling tells the reporter that the compiler failed, not the run.
void report(int status, bool compiling) {
  if (ccl_error_subject.empty()) ccl_error_subject = ccl_token;
  if (!ccl_host.report_command_status) {
    amo_report_error(status);
    return;
  }
  ccl_error = status;
  ccl_compiling = compiling ? 1 : 0;
  ccl_host.report_command_status();
  ccl_compiling = 0;
}

// The error of a failed compilation with the token (a name as typed) as its subject.
int compile_failure() {
  int status = ccl_error != 0 ? ccl_error : ccl_compile_error;
  if (ccl_token_class == ccl_tok_name) ccl_token = ccl_name_copy;
  if (ccl_error_subject.empty()) ccl_error_subject = ccl_token;
  return status;
}

int run_compiled(int start, bool formula, ccl_operand& result) {
  ccl_code_base = ccl_code_buffer.data() + start;
  ccl_code_end = ccl_code_buffer.data() + ccl_code_buffer.size();
  ccl_pc = ccl_code_base;
  ccl_text_bases[ccl_compile_depth] = ccl_code_base;
  ++ccl_compile_depth;
  const int status = formula ? ccl_eval_binary(result, 0) : ccl_eval_expression(result);
  --ccl_compile_depth;
  return status;
}

// The code of a text at start: compiled, or copied as ccl_compile_only made it before (what
// a caller checked is what runs, and it is compiled once). 0 or the compiler's error.
int emit_text(const char* text, const ccl_compiled_text* compiled, int start, bool formula) {
  ccl_begin_compile(compiled ? "" : text, start, ccl_compile_area - start);
  if (!compiled) return ccl_compile_text(formula);
  if (compiled->size() > static_cast<std::size_t>(ccl_compile_area - start)) {
    ccl_code_overflow = true;
    return 0;
  }
  std::copy(compiled->begin(), compiled->end(), ccl_code_buffer.begin() + start);
  ccl_emit_pc = start + static_cast<int>(compiled->size());
  return 0;
}

}  // namespace

void ccl_begin_compile(const char* text, int start, int limit) {
  ccl_scan_start(text);
  ccl_emit_base = start;
  ccl_emit_pc = start;
  ccl_code_limit = limit;
  ccl_code_overflow = false;
  ccl_error = 0;
  ccl_error_subject.clear();
  ccl_fixups.clear();
  ccl_drop_switches();
  ccl_arg_mode = 0;
  ccl_next_label = 1;
  ccl_compiling = 1;
  ccl_expr_end = ccl_formula_mode ? ccl_tok_end : ccl_tok_semicolon;
  ccl_compile_contexts = ccl_context_stack;
  ccl_compile_context_depth = ccl_context_depth;
}

int ccl_compile_text(bool formula) {
  ccl_formula_mode = formula ? 1 : 0;
  ccl_expr_end = formula ? ccl_tok_end : ccl_tok_semicolon;
  const int first = ccl_next_token();
  if (first < 0) return ccl_error = first;
  if (formula) {
    ccl_compile_expression(1);
    if (ccl_error == 0) ccl_emit(ccl_pc_end_expression);
  } else {
    ccl_compile_statements(ccl_tok_end, 0, 0, 0);
    if (ccl_error == 0) ccl_emit(ccl_st_end);
  }
  if (ccl_error == 0 && ccl_compile_error != 0) ccl_error = ccl_compile_error;
  if (ccl_error == 0 && formula && ccl_token_class != ccl_tok_end) ccl_error = status_syntax;
  // A blank between a command's arguments ends the expression before it ("prt 1 + x"): the
  // error says so rather than naming the comma the blank stands for.
  if (ccl_error == status_syntax && ccl_token_class == ccl_tok_comma && ccl_token == " ") {
    ccl_error = status_syntax_at_blank;
  }
  ccl_formula_mode = 0;
  return ccl_error;
}

void ccl_reset_interpreter() {
  ccl_reset_interpreter_state();
  ccl_code_area_count = 0;
  ccl_code_areas[0] = 0;
  ccl_compile_depth = 1;
}

void ccl_init_contexts() {
  for (auto& entry : ccl_context_stack) entry = {'_', 'x', '\0'};
  for (auto& entry : ccl_compile_contexts) entry = {'_', 'x', '\0'};
}

int ccl_compile_line(const char* text, ccl_code_gate gate, const ccl_compiled_text* compiled) {
  ccl_install_call_machinery();
  const char* line = (text && *text) ? text : "_;";
  ccl_reset_interpreter();
  ccl_code_base = ccl_code_buffer.data();
  ccl_code_end = ccl_code_buffer.data() + ccl_code_buffer.size();
  ccl_pc = ccl_code_base;
  ccl_error = 0;
  // The scanner counts the lines of a text from a source of its own.
  ccl_source_line = ccl_line_source.empty() ? 0 : ccl_line_source_first;
  ccl_running_reader = ccl_line_reader > 0 ? ccl_line_reader : --lines_by_themselves;
  ccl_line_reader = 0;
  prompted_argument_count = 0;
  int status = emit_text(line, compiled, 0, false);
  const bool compile_failed = status != 0;
  const bool failure_unsaid = compile_failed && ccl_line_skipped && ccl_line_skipped(line);
  // What the text runs reports its own place.
  if (!compile_failed) ccl_line_source.clear();
  ccl_compiling = 0;
  ccl_current_function = -1;
  ccl_arg_index = -1;
  ccl_current_call = -1;
  ccl_command = -1;
  if (status == 0 && ccl_code_overflow) status = status_no_room;
  if (status == 0) {
    ccl_code_areas[++ccl_code_area_count] = ccl_emit_pc;
    ccl_resolve_fixups();
    if (ccl_code_overflow) status = status_no_room;
  }
  if (status == 0 && gate && !gate(ccl_code_buffer.data(), ccl_code_buffer.data() + ccl_emit_pc)) {
    status = ccl_status_refused;
  } else if (status == 0) {
    ccl_return_type = 0;
    ccl_operand result;
    status = run_compiled(0, false, result);
  } else if (ccl_error_subject.empty()) {
    compile_failure();
  }
  if (status == ccl_status_refused) {
    // The caller refused the line and says why: it neither ran nor failed.
    ccl_error = 0;
  } else if (status != 0) {
    ccl_error = status;
    // status_cancelled: the failure was shown already (or the user cancelled); nothing more to say.
    if (status != status_cancelled && !failure_unsaid) report(status, compile_failed);
    ccl_error = status_cancelled;
  }
  ccl_error_subject.clear();
  error_source_name.clear();
  ccl_line_source.clear();
  ccl_line_source_first = 1;
  ccl_compiling = 0;
  ccl_arg_index = -1;
  ccl_current_call = -1;
  ccl_command = -1;
  if (compile_failed && ccl_line_not_compiled) ccl_line_not_compiled(line);
  if (ccl_line_ended) ccl_line_ended();
  return status;
}

int ccl_compile_line(const char* text, ccl_code_gate gate) { return ccl_compile_line(text, gate, nullptr); }

int ccl_compile_and_run(int mode, const char* text, ccl_operand& result, int cache_slot, ccl_code_gate gate) {
  return ccl_compile_and_run(mode, text, result, cache_slot, gate, nullptr);
}

int ccl_compile_and_run(int mode, const char* text, ccl_operand& result, int cache_slot, ccl_code_gate gate,
                        const ccl_compiled_text* compiled) {
  ccl_install_call_machinery();
  const unsigned char* saved_base = ccl_code_base;
  const unsigned char* saved_end = ccl_code_end;
  const unsigned char* saved_pc = ccl_pc;
  const int saved_command = ccl_command;
  const int saved_function = ccl_current_function;
  const int saved_mask = ccl_given_mask;
  const bool formula = mode == 2;
  auto restore = [&](int status) {
    ccl_code_base = saved_base;
    ccl_code_end = saved_end;
    ccl_pc = saved_pc;
    ccl_command = saved_command;
    ccl_current_function = saved_function;
    ccl_given_mask = saved_mask;
    ccl_error = 0;
    return status;
  };
  ccl_current_function = -ccl_compile_depth;
  if (cache_slot > 0 && text && std::strcmp(text, "$$$") == 0) {
    if (cache_slot > static_cast<int>(ccl_code_cache.size())) return restore(status_no_room);
    return restore(run_compiled(ccl_code_cache[cache_slot - 1].offset, formula, result));
  }
  const int start = ccl_code_areas[ccl_code_area_count];
  const char* source = (text && *text) || formula ? (text ? text : "") : "_;";
  ccl_source_line = cache_slot;
  int status = emit_text(source, compiled, start, formula);
  ccl_compiling = 0;
  if (status != 0) {
    if (ccl_token_class == ccl_tok_end && status == status_syntax)
      status = formula ? status_open_formula : status_open_end;
    compile_failure();
    ccl_error = status;
    report(status, true);
  }
  // What the text runs reports its own place.
  ccl_line_source.clear();
  if (status != 0) return restore(status_cancelled);
  if (ccl_code_overflow || ccl_compile_depth >= ccl_max_text_levels || ccl_code_area_count >= ccl_max_code_areas) {
    return restore(status_no_room);
  }
  const int area = ++ccl_code_area_count;
  ccl_code_areas[area] = ccl_emit_pc;
  ccl_resolve_fixups();
  if (ccl_code_overflow) {
    --ccl_code_area_count;
    return restore(status_no_room);
  }
  if (gate && !gate(ccl_code_buffer.data() + start, ccl_code_buffer.data() + ccl_emit_pc)) {
    --ccl_code_area_count;
    return restore(ccl_status_refused);
  }
  if (cache_slot > 0) {
    if (static_cast<int>(ccl_code_cache.size()) >= max_cache_entries) return restore(status_no_room);
    std::string key;
    if (ccl_args && ccl_nargs > 0 && ccl_args[0] && ccl_args[0]->type == ccl_type_char && ccl_args[0]->value.p) {
      key = static_cast<const char*>(ccl_args[0]->value.p);
    }
    ccl_code_cache.push_back({start, key});
  }
  status = run_compiled(start, formula, result);
  if (cache_slot == 0 && ccl_code_area_count == area) --ccl_code_area_count;
  return restore(status);
}

namespace {

// Compiles text above any code that runs, as statements or as one expression (formula), and
// copies its code out without running it: 0, or the compiler's error (not reported). Nothing
// of the run time's state changes.
int compile_without_running(const char* text, bool formula, std::vector<unsigned char>& code, std::string* subject) {
  // What compiling sets that a running command may still read.
  const int error = ccl_error;
  const int dialog_mode = ccl_dialog_mode;
  const int given_mask = ccl_given_mask;
  const int prompted = prompted_argument_count;
  const int arg_mode = ccl_arg_mode;
  const std::string error_subject = ccl_error_subject;
  const int start = ccl_code_areas[ccl_code_area_count];
  ccl_begin_compile(text && *text ? text : "_;", start, ccl_compile_area - start);
  int status = ccl_compile_text(formula);
  ccl_compiling = 0;
  if (status == 0 && !ccl_code_overflow) ccl_resolve_fixups();
  if (status == 0 && ccl_code_overflow) status = status_no_room;
  if (status == 0) code.assign(ccl_code_buffer.begin() + start, ccl_code_buffer.begin() + ccl_emit_pc);
  else if (subject) *subject = (compile_failure(), ccl_error_subject);
  ccl_error = error;
  ccl_dialog_mode = dialog_mode;
  ccl_given_mask = given_mask;
  prompted_argument_count = prompted;
  ccl_arg_mode = arg_mode;
  ccl_error_subject = error_subject;
  return status;
}

}  // namespace

int ccl_compile_only(const char* text, std::vector<unsigned char>& code) {
  return ccl_compile_only(text, code, nullptr);
}

int ccl_compile_only(const char* text, std::vector<unsigned char>& code, std::string* subject) {
  return compile_without_running(text, false, code, subject);
}

bool ccl_line_is_command_call(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '"' || line.find('\0') != std::string::npos) return false;
  std::vector<unsigned char> code;
  if (compile_without_running(line.c_str(), false, code, nullptr) != 0) return false;
  // What compiles as one expression is a value, which an answer may be (6*7, sqrt(2)).
  return compile_without_running(line.c_str(), true, code, nullptr) != 0;
}

ccl_line_reading ccl_typed_line_reading(const char* text) {
  std::vector<unsigned char> in_context, below;
  const bool here = ccl_compile_only(text, in_context) == 0;
  if (ccl_context_depth == 0) return here ? ccl_line_reading::alike : ccl_line_reading::none;
  --ccl_context_depth;
  const bool there = ccl_compile_only(text, below) == 0;
  ++ccl_context_depth;
  if (here) return there && below == in_context ? ccl_line_reading::alike : ccl_line_reading::own;
  return there ? ccl_line_reading::below : ccl_line_reading::none;
}

void ccl_reset_compiler() {
  ccl_code_areas.fill(0);
  ccl_code_area_count = 0;
  ccl_compile_depth = 1;
  ccl_compiling = 0;
  ccl_code_cache.clear();
  ccl_fixups.clear();
  ccl_drop_switches();
  ccl_label_offsets.fill(0);
  ccl_next_label = 1;
  ccl_arg_mode = 0;
  ccl_formula_mode = 0;
  ccl_source_line = 0;
  ccl_compile_locals = false;
  ccl_compile_body = false;
  prompted_argument_count = 0;
  ccl_scan_start("");
  ccl_init_contexts();
  ccl_compile_context_depth = 0;
}

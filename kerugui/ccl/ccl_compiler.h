#pragma once
// The command-line compiler: statements, expressions and calls written in one pass as
// p-code into the code buffer, with numbered labels resolved after the whole text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ccl/ccl_values.h"
#include "ccl/execute_string.h"

constexpr int ccl_label_count = 1024;
constexpr int ccl_fixup_capacity = 1024;
constexpr int ccl_switch_table_size = 1024;
constexpr int ccl_max_code_areas = 30;
constexpr int ccl_max_cases = 255;

// Where the code being compiled goes: offsets in ccl_code_buffer.
extern int ccl_emit_base;
extern int ccl_emit_pc;
extern int ccl_code_limit;
extern bool ccl_code_overflow;
extern int ccl_expr_end;
extern bool ccl_stmt_quiet;
extern bool ccl_stmt_command;
extern std::array<int16_t, ccl_label_count> ccl_label_offsets;
extern int ccl_next_label;
struct ccl_fixup {
  int offset;
  int label;
};
extern std::vector<ccl_fixup> ccl_fixups;
extern std::array<int, ccl_max_code_areas + 1> ccl_code_areas;
extern int ccl_code_area_count;
extern int ccl_compile_depth;
extern int ccl_compiling;
extern std::array<std::array<char, 3>, 6> ccl_compile_contexts;
extern int ccl_compile_context_depth;
extern int prompted_argument_count;
// Locals of the running procedure are names too while set (debugging, and the code
// compiler of the build tools, which lists a procedure's arguments and locals there).
extern bool ccl_compile_locals;
// Set while the build tools compile a procedure body: its statements show nothing; the
// value of the last expression statement is what the procedure returns.
extern bool ccl_compile_body;

// Cached nested compilations: the code's offset and the first argument text of the
// command that compiled it, kept whole.
struct ccl_cache_entry {
  int offset;
  std::string text;
};
extern std::vector<ccl_cache_entry> ccl_code_cache;

// Writing code.
// Keeps the first compile error of a line; later ones do not replace it. Returns the kept one.
int ccl_compile_fail(int status);
// Reads the next token; a scanner error becomes the compile error.
int ccl_compile_advance();
void ccl_emit(int byte);
void ccl_emit_be16(int value);
int ccl_new_label();
void ccl_place_label(int label);
void ccl_emit_jump(int opcode, int label);
void ccl_resolve_fixups();

// A variable found by name: its 4-byte descriptor {index, kind, dimension byte}.
struct ccl_variable_ref {
  int index = 0;
  int kind = 0;
  int dims = 0;  // 0 scalar, 1 or 2
};
bool ccl_find_variable(const std::string& name, bool with_locals, ccl_variable_ref& out);

int ccl_compile_statements(int end_class, int context, int continue_label, int break_label);
int ccl_compile_expression(int nested);
int ccl_compile_call(bool value_wanted, bool increment_pending);
// The id of a command or function name with the context suffix tried first; -1 when the
// name is unknown or hidden. The result type goes to type.
int ccl_resolve_callee(const std::string& name, int& type);
int ccl_numbered_command(bool test_only);
int ccl_compile_case();
int ccl_compile_default();
void ccl_open_switch(int table_label);
void ccl_close_switch(int exit_label);
void ccl_drop_switches();

// Resets the compile state for a text whose code starts at offset start with room limit.
void ccl_begin_compile(const char* text, int start, int limit);

// Compiles a whole text (statements, or one expression in formula mode) at the current
// emit position; returns 0 or the first error.
int ccl_compile_text(bool formula);

// A gate given, the code runs only when the gate accepts it; else ccl_status_refused.
int ccl_compile_line(const char* text, ccl_code_gate gate = nullptr);
int ccl_compile_and_run(int mode, const char* text, ccl_operand& result, int cache_slot, ccl_code_gate gate = nullptr);
// Compiles text as a command line, above any code that runs, and copies its code out
// without running it: 0, or the compiler's error (not reported). Nothing of the run time's
// state changes.
int ccl_compile_only(const char* text, std::vector<unsigned char>& code);
// The line is a command line of its own: unquoted, it compiles whole as statements (a call
// of a command or procedure, an assignment, an if, a comment) and is no single expression.
// The one judgement of a line given where an answer is wanted, whatever the first word
// names: draw.len, Zoom lens and "end cap" are answers, prt 6*7 and x = 1 are not.
bool ccl_line_is_command_call(const std::string& line);
// How a line typed into a sheet reads while a context is on top of the stack (a sheet of lens
// entry, a block), against one context down: `own` as a line of that context (lens entry's
// row of the current surface, th 25), `alike` the same in both (a command line, ins 3),
// `below` only one context down (pk 4 TH 2, which lens entry's pk does not take), `none` in
// neither. Without a context a line that compiles reads `alike`. Nothing runs.
enum class ccl_line_reading { own, alike, below, none };
ccl_line_reading ccl_typed_line_reading(const char* text);
void ccl_reset_interpreter();
void ccl_init_contexts();
// Everything of the compiler back to a fresh process (tests).
void ccl_reset_compiler();

#pragma once
// Values and run-time state of the command-language interpreter. The state is plain global
// data on the one interface thread; built-ins read ccl_command, ccl_args and ccl_nargs.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// 8 value bytes: a 32-bit integer in the low four bytes, a double, a character in the low
// byte, or the address of an array or text.
union ccl_raw_value {
  int32_t i;
  double d;
  void* p;
  unsigned char c;
};
static_assert(sizeof(ccl_raw_value) == 8);

enum ccl_type : int {
  ccl_type_none = 0,
  ccl_type_int = 1,
  ccl_type_double = 2,
  ccl_type_char = 3,
};

// A number as a reader that keeps it must take it: nothing (what a command without a result
// leaves), an integer (a character counts as one) or a real. It reads only as the kind it
// holds, so that nothing is never taken for an integer whatever bits the raw value holds.
using ccl_number = std::variant<std::monostate, int32_t, double>;

// The value as a real, an integer widened; nothing stays nothing.
inline std::optional<double> ccl_real_of(const ccl_number& n) {
  if (const auto* i = std::get_if<int32_t>(&n)) return *i;
  if (const auto* d = std::get_if<double>(&n)) return *d;
  return std::nullopt;
}

struct ccl_value {
  ccl_raw_value value{};
  int16_t type = 0;
  int16_t origin = 0;
  int16_t dim1 = 0;
  int16_t dim2 = 0;

  // The scalar this record holds; an array or a text is no number.
  ccl_number number() const;
};
static_assert(sizeof(ccl_value) == 16);

struct ccl_operand {
  ccl_raw_value value{};
  unsigned char op = 0;
  unsigned char type = 0;

  ccl_number number() const;
};

constexpr int ccl_value_stack_size = 120;
constexpr int ccl_string_stack_size = 60;
constexpr int ccl_string_buffer_size = 256;
constexpr int ccl_scratch_count = 24;
constexpr int ccl_max_call_depth = 120;
constexpr int ccl_max_local_slots = 4000;
constexpr int ccl_compile_area = 0x8000;  // typed text is compiled below, procedures above
// Zero bytes after the code buffer: an operand or a text of a procedure cut short by the end
// of the buffer reads them instead of memory beyond it, and stops there.
constexpr int ccl_code_guard = 16;
constexpr int ccl_max_text_levels = 20;

// Status codes beside message numbers.
constexpr int ccl_status_app_variable_type = -10001;
constexpr int ccl_status_end_in_operand = -10003;
constexpr int ccl_status_bad_code = -2;  // code that breaks its format: a statement, jump or text

extern std::array<ccl_value, ccl_value_stack_size> ccl_value_stack;
extern int ccl_value_top;
extern std::array<std::array<char, ccl_string_buffer_size>, ccl_string_stack_size> ccl_string_stack;
extern int ccl_string_top;

extern std::array<ccl_value, ccl_scratch_count> ccl_scratch_args;
extern std::array<ccl_value*, ccl_scratch_count> ccl_scratch_arg_pointers;

extern std::array<int, ccl_max_call_depth + 1> ccl_call_ids;
extern int ccl_call_depth;

// Locals: pointers into the local stack; sizes come from the definition file.
extern std::vector<unsigned char*> ccl_locals;
extern int ccl_local_slot_count;
extern std::vector<unsigned char> ccl_local_stack;
extern int ccl_local_stack_size;
extern int ccl_local_top;
extern int16_t ccl_frame_base;
extern int16_t ccl_locals_used;
// Where each local's storage ends, so that no element read or written through it reaches
// past it whatever type or subscripts the code gives it; null where the storage belongs to
// an application variable.
extern std::vector<const unsigned char*> ccl_local_ends;
void ccl_set_local(int index, unsigned char* storage, const unsigned char* end);
const unsigned char* ccl_local_end(int index);

extern std::vector<unsigned char> ccl_code_buffer;
extern int ccl_code_size;
extern int ccl_code_load_top;
extern const unsigned char* ccl_code_base;
// The end of the text or procedure at ccl_code_base: statements, operands and jump targets
// of code read from a file must lie before it.
extern const unsigned char* ccl_code_end;
extern const unsigned char* ccl_pc;
extern std::array<const unsigned char*, ccl_max_text_levels + 1> ccl_text_bases;
extern int ccl_current_function;

extern int ccl_command;
extern ccl_value** ccl_args;
extern int ccl_nargs;
extern ccl_raw_value ccl_return_value;
extern int16_t ccl_return_type;
extern int ccl_error;
extern int ccl_current_call;
extern int ccl_arg_index;
struct ccl_arg_descriptor;
extern const ccl_arg_descriptor* ccl_descriptor;
extern int ccl_descriptor_index;
extern int ccl_given_mask;
extern int ccl_change_mask;
extern int ccl_change_filter;
extern int ccl_run_nesting;
extern int ccl_builtin_nesting;
extern int ccl_dialog_mode;
extern unsigned char ccl_dialog_once;
extern std::array<char, 48> ccl_hook_procedure;
extern int ccl_hook_status;
extern ccl_raw_value ccl_shown_value;
extern int16_t ccl_shown_type;
extern unsigned char ccl_show_suppressed;
extern int ccl_prompt_mode;
extern int ccl_help_command;
extern std::array<std::array<char, 3>, 6> ccl_context_stack;
extern int ccl_context_depth;

// Element size of a variable by its type code: 0 none, 1 four bytes, 2 eight, 3 one.
int ccl_element_size(int type);
// True when n bytes from p end at or before end; a null end is not known and not checked.
bool ccl_fits(const unsigned char* p, long n, const unsigned char* end);
// True when an inline text of the running code, length bytes with its terminating zero
// from p, lies before ccl_code_end.
bool ccl_inline_text_fits(const unsigned char* p, int length);

ccl_value** reset_scratch_arguments();
int ccl_push_context(int letter);
// Pushes the letter as ccl_push_context does: true only when it was stacked, so that the
// caller pops what it pushed and not a context that was in force before (a letter already on
// top is not stacked again).
bool ccl_enter_context(int letter);
void ccl_pop_context();
int ccl_end_interaction();

// Empties the stacks, the locals and the call stack and points the top text level at the
// start of the code buffer: the state every run of text starts from.
void ccl_reset_interpreter_state();
// Everything back to the state of a fresh process (tests).
void ccl_reset_runtime();

// Points the application variables that belong to the run time (hook procedure, hook
// status, dialog-once byte) at its own state; run after the lens database laid out its table.
void ccl_bind_app_variables();

// Typed function results of built-ins.
void ccl_return_int(int32_t n);
int ccl_return_double(double x);
int ccl_return_char(unsigned char c);

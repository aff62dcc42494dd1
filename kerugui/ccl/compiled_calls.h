#pragma once
// Command lines read once and run as read: the calls a compiled text makes, with the
// arguments it writes out, and the running of that code without compiling the text again
// (what a caller checked is what runs).

#include <string>
#include <vector>

#include "ccl/execute_string.h"

// Code of a command line compiled and not run.
using ccl_compiled_text = std::vector<unsigned char>;

struct ccl_operand;

// An argument as the line wrote it: left out at the end of the line (the run asks for it
// unless its descriptor gives a default silently), passed over, a number or a text.
struct ccl_constant_argument {
  enum kind_t { omitted, left_out, number, text } kind = omitted;
  double value = 0;        // a number (an integer one too)
  std::string characters;  // a text, without its terminator
};

// One statement of a text's code that is one call with written-out arguments (as
// ccl_constant_command reads it).
struct ccl_constant_call {
  int command = -1;
  ccl_compiled_text code;  // the statement alone, ended as a text's code ends
  std::vector<ccl_constant_argument> arguments;
};

// The statements of the code from code up to end, when each is such a call (none for code
// that does nothing: blanks, a comment); false for any other code.
bool ccl_constant_calls(const unsigned char* code, const unsigned char* end, std::vector<ccl_constant_call>& calls);

// Compiles text as ccl_compile_only does; on failure subject gets what the report would name.
int ccl_compile_only(const char* text, ccl_compiled_text& code, std::string* subject);

// Runs code that ccl_compile_only made of a text, in the same context, as ccl_execute_string
// runs the text.
int ccl_execute_code(const ccl_compiled_text& code, int mask, ccl_code_gate gate = nullptr);
// What ccl_execute_string's two paths do with a text, given its compiled code instead.
int ccl_compile_line(const char* text, ccl_code_gate gate, const ccl_compiled_text* compiled);
int ccl_compile_and_run(int mode, const char* text, ccl_operand& result, int cache_slot, ccl_code_gate gate,
                        const ccl_compiled_text* compiled);

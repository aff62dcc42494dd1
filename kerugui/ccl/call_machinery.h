#pragma once
// Calls in p-code: built-in commands through the slot table, and procedures of the code
// files run with their arguments as locals. Also the argument fetcher of both.

#include <array>
#include <string>

#include "ccl/ccl_values.h"
#include "ccl/definitions.h"

using ccl_builtin = int (*)();
constexpr int ccl_builtin_slot_count = 282;
constexpr int ccl_reserved_slot = 57;
// Slots that no subsystem has filled yet hold not_available_cmd; a subsystem installs its
// built-ins by slot number at start-up.
extern std::array<ccl_builtin, ccl_builtin_slot_count> ccl_builtin_table;
int not_available_cmd();
int builtin_noop();
void ccl_reset_builtin_table();

// Installs the command and function call handlers of the evaluator and the hook runner.
void ccl_install_call_machinery();
// The slot table, the prompt function and the list-source flags back to their start (tests).
void ccl_reset_call_machinery();

// Told of every command and procedure about to be called (procedures with ccl_function_id
// set in the id): a watch on what a run does, for tests and fuzzing. Null: nobody watches.
extern void (*ccl_call_observer)(int id);
// Asked before every command and procedure call: true when the call is one of a block a
// refused command left to be skipped (the rows of a new lens the user kept the old one
// against, up to its END). A skipped call runs nothing, asks for no argument it lacks and
// succeeds, whether it was typed or comes from a script or a procedure. Null: nothing is
// skipped.
extern bool (*ccl_skipped_call)(int id);
// Asked with the arguments of every command call in place, before it runs: a status that
// refuses the call (its message prepared) or 0. Null: every call runs.
extern int (*ccl_arguments_refused)(int id);

// A call that gives no value where one is wanted: "The command did not set its result."
constexpr int status_no_result = -16;

int ccl_call_command(int id, ccl_operand& result);
int ccl_call_function(int row, ccl_operand& result);
int ccl_store_argument(const ccl_arg_descriptor* d, const ccl_operand& x, ccl_value& v);
int ccl_run_command(int command);
int ccl_load_function_code(int row);

// Asks the user for an argument (prompt text, default shown or null, the descriptor's flags:
// 8 takes an empty answer unless 2 makes it required); fills answer and returns 0, or status_cancelled
// when cancelled. Without a prompt function every ask is cancelled.
extern int (*ccl_prompt_function)(const char* prompt, const char* shown, std::string& answer, int flags);
// A flag of the prompt beyond the descriptor's byte: the answer is a command line, kept as
// typed (only the blanks around it go), quotes and all.
constexpr int ccl_prompt_whole_line = 0x100;
int ccl_obtain_argument(const ccl_arg_descriptor* d, char* buffer, ccl_value& v);
// The prompt of an argument: its label text, or its name in message -23 (-24 for a choice).
std::string ccl_argument_label(const ccl_arg_descriptor* d);
// The default of an argument for the command-argument dialog: the prompt style to use (2),
// or -37; shown receives the text to show for a choice, or null.
int ccl_argument_default(const ccl_arg_descriptor* d, char* buffer, ccl_value& v, const char** shown);

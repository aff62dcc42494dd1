#pragma once
// Rebuilding the compiled files after a command-language source changed: which tool a
// saved source needs, running the tools in order, reporting them and reloading.

#include <cstdint>
#include <string>

enum recompile_kind : int {
  recompile_none = 0,
  recompile_code = 100,
  recompile_strings = 101,
  recompile_lists = 102,
  recompile_menus = 103,
  recompile_everything = 113,
};

extern int ccl_recompile_kind;
extern int ccl_recompile_private;
extern bool ccl_compile_verbose;
// Options for the next run; the standing options are the lens item that the
// compiler-options preference fills.
extern std::string ccl_compile_args;
std::string ccl_compile_options();
// Where cst, cli and ccl are installed: beside the program.
extern std::string ccl_tool_folder;
// Seconds a tool may run before it is stopped.
extern int ccl_tool_time_limit;

// Notes which build a saved file needs (none for a file outside the two source folders).
void ccl_classify_source(const char* path);
// Runs the build of ccl_recompile_kind and reloads what it wrote; 0 or -1 after a
// reported failure. A failed build keeps the definitions that were loaded.
int ccl_recompile();
void set_compiler_verbose(std::uint8_t on);
// The compiler log in the private folder's bin/amo.
std::string ccl_compile_log_path();
void ccl_reset_recompile();

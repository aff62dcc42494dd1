#pragma once
// The general built-ins of the command language, one group per file; each group installs
// its entries into the slot table.

#include <string>

void register_math_builtins();    // slots 36, 37 and 43
void register_string_builtins();  // slot 34
void register_array_builtins();   // slot 41
void register_linear_builtins();  // slots 40 and 42
void register_spline_builtins();  // slot 47
void register_fft_builtins();     // slot 39
void register_sort_builtins();    // slot 38
void register_file_builtins();    // slot 48
void register_scan_builtins();    // slot 49
void register_print_builtins();   // slot 17
void register_script_builtins();  // slot 32
void register_debug_prompt();     // slot 31

// Print codes 31 (the plot's stored text, stored true) and 33 (text at the pen) go into the
// current graphics window through this, which the graphics install with their built-ins;
// until they do, the two codes are not available.
extern int (*ccl_print_into_graphics)(bool stored, const std::string& text);

// Closes every file slot, forgets the tokenizer's text and the script state (tests, reset).
void reset_general_builtins();
void reset_file_slots();
void reset_string_builtins();
void reset_script_builtins();

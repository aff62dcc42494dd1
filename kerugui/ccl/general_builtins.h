#pragma once
// The general built-ins of the command language, one group per file; each group installs
// its entries into the slot table.

void register_math_builtins();     // slots 36, 37 and 43
void register_string_builtins();   // slot 34
void register_array_builtins();    // slot 41
void register_linear_builtins();   // slots 40 and 42
void register_spline_builtins();   // slot 47
void register_fft_builtins();      // slot 39
void register_sort_builtins();     // slot 38
void register_file_builtins();     // slot 48
void register_scan_builtins();     // slot 49
void register_print_builtins();    // slot 17
void register_script_builtins();   // slot 32

// Closes every file slot, forgets the tokenizer's text and the script state (tests, reset).
void reset_general_builtins();
void reset_file_slots();
void reset_string_builtins();
void reset_script_builtins();

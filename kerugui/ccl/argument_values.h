#pragma once
// Argument records of calls: typed values with their limits, references to variables and
// inline texts, and texts matched against the argument's choices.

#include "ccl/ccl_values.h"
#include "ccl/definitions.h"

// Reads a reference entry (ccl_pc on its lead byte 127; left on the byte after it) into
// v. A scalar variable's address goes to scalar for the write-back; text_in_buffer tells
// whether the value lives in the argument's string buffer.
int ccl_read_reference_argument(const ccl_arg_descriptor* d, char* buffer, ccl_value& v, unsigned char*& scalar,
                                bool& text_in_buffer);
// The storage of a variable reference at ccl_pc (after the lead): kind, index; ccl_pc is
// left after the index. For an application variable app_index receives its row (else -1).
// end, when given, receives where the storage ends (null when not known).
unsigned char* ccl_reference_storage(int& kind, int& app_index, const unsigned char** end = nullptr);
// A text matched against the descriptor's choices (built-in list source) and converted.
int ccl_match_text_argument(const ccl_arg_descriptor* d, const char* text, char* buffer, ccl_value& v);

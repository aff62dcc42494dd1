#pragma once
// Argument values that arrive as text: trimming, string-preference references written as
// str_pref(name), choices of the current list, length and value limits.

#include <array>

#include "ccl/ccl_values.h"
#include "ccl/definitions.h"

// The text being converted (a dialog field, a typed answer, a text matched in a call).
extern std::array<char, ccl_string_buffer_size> ccl_field_buffer;

// Trims blanks, control characters, bytes of 128 and above, and one pair of quotes, in
// place; returns the first kept character.
char* strip_argument_text(char* text);
// Replaces a str_pref(name) reference by the preference's text, in place (the buffer
// holds ccl_string_buffer_size bytes); 0, or status_prepared with message -116 prepared.
int ccl_resolve_str_pref(char* text);
// Converts ccl_field_buffer into the descriptor's argument with the current choice list:
// a choice's text, a text (with its limits) or an expression (with its limits).
int ccl_convert_text_argument(const ccl_arg_descriptor* d, char* buffer, ccl_value& v);

// One field of a dialog form: argument `argument` of command `command`, a value of kind 1
// integer, 2 real or 3 text (value.p).
struct ccl_dialog_field {
  int command = 0;
  int argument = 0;
  int kind = 3;
  ccl_raw_value value{};
};
// Converts a field into the argument's value record (a text into buffer, which holds
// ccl_string_buffer_size bytes), held against the descriptor's list and limits: 0 or the
// refusal's status.
int ccl_get_string_argument(const ccl_dialog_field& field, ccl_value& v, char* buffer);

// A text's length held against the descriptor's limits: 0, -40, or status_prepared with message
// -30 or -29 prepared.
int ccl_text_limits(const ccl_arg_descriptor* d, const char* text);
// Prepares a limit message formatted with the limit and returns status_prepared.
int ccl_refuse_with_limit(int message, double limit);
// 0 when low <= value <= high; else the run time's refusal of a number beyond its limit.
int refuse_outside(int value, int low, int high);

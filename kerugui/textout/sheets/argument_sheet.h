#pragma once
// The argument sheet: the running command's arguments as one spreadsheet row each, with
// the labels of the command table, a value field or the argument's choices, and the
// arguments that the chosen values leave out hidden (or greyed).

// Field codes of the sheet beside the command number in the low bits.
constexpr int argument_field_with_list = 0x4000;  // a value that may also be chosen from a list
constexpr int argument_field_chosen = 0x7000;     // the text of the chosen item of a required list
constexpr int argument_field_hidden = 0x8000;     // items of a hidden argument
constexpr int argument_field_inactive = 0xC000;   // an empty field in a hidden argument's place
constexpr int argument_value_item = 999;          // item id of value fields

// Prints the sheet of ccl_command with ccl_args into the current output (the spreadsheet),
// ending with the open level's menu bar. The arguments' origin words say which are hidden
// (-1); every call recomputes them from the current values.
int ccl_argument_sheet();

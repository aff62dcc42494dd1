#pragma once
// Values put into a command line that the compiler reads back: every text a user or a file
// gave goes in through here, so that it stays one argument whatever it holds.

#include <string>
#include <string_view>

// The text as a quoted argument: in double quotes, a backslash before each double quote and
// each backslash, so that the compiler's reading gives the text back, blanks, ';', '//' and
// all, as one value.
std::string ccl_quoted_text(std::string_view text);

// Whether the text is a command-language name (a letter or '_', then letters, digits and
// '_'): the only form in which a stored procedure name may stand at the head of a line.
bool ccl_is_name(std::string_view text);
// 0 for a name; anything else is refused, status_prepared with "Not a procedure name: "
// and the text prepared: a procedure a user names is put at the head of a command line
// when it is called, where anything but a name could run other commands.
int ccl_refuse_unless_name(std::string_view text);

// What a lens file may run: its rows are data written as commands, so a row runs only when
// every command in it is a lens row and every argument a plain value.
#pragma once

#include <string>
#include <vector>

// The commands of a text: each ends at a ';' outside double quotes. Inside quotes a
// backslash takes the next character with it, as the rows escape quotes and backslashes, so
// a text ending in a backslash still closes its quotes. What follows the last ';' goes to
// rest (the surface clipboard ends every command with ';' and drops it).
std::vector<std::string> split_lens_row(const std::string& text, std::string* rest = nullptr);

// Whether a line of a lens file may run: each of its commands a lens-entry, condition, VAR
// or OPE row whose arguments are numbers, quoted texts or keywords (no call, no operator,
// no block), or a comment; a line holding a NUL is none. Anything else in a lens file
// refuses the file.
bool lens_file_line_allowed(const std::string& line);

// Messages of a refused lens file, with its name and the line.
constexpr int msg_lens_line_too_long = -3761;
constexpr int msg_lens_row_not_allowed = -3762;

// Whether a command of the definitions is one a lens file may hold.
bool lens_row_command(int id);

// What a lens file may run: its rows are data written as commands. What a row does is what
// the command-line compiler makes of it, read from the code before any of it runs: one call
// of a lens-row command whose arguments are written out, or nothing (a comment, a blank).
#pragma once

#include <string>
#include <vector>

// The commands of a text: each ends at a ';' outside double quotes. Inside quotes a
// backslash takes the next character with it, as the rows escape quotes and backslashes, so
// a text ending in a backslash still closes its quotes. What follows the last ';' goes to
// rest (the surface clipboard ends every command with ';' and drops it). The compiler reads
// each piece again: this split only cuts the text where its commands were joined.
std::vector<std::string> split_lens_row(const std::string& text, std::string* rest = nullptr);

// Messages of a refused lens file, with its name and the line.
constexpr int msg_lens_line_too_long = -3761;
constexpr int msg_lens_row_not_allowed = -3762;

// Whether a command of the definitions is one a lens file may hold.
bool lens_row_command(int id);

// What a row compiles to, compiled where a nested line would be and not run.
struct lens_row_reading {
  int status = 0;    // 0, ccl_status_refused, or the compiler's error (the row fails unrun)
  int command = -1;  // the lens-row command it calls; -1 for a row that runs nothing
  bool refused() const;
};
// A row holding a NUL is refused: the compiler would read it only up to there.
lens_row_reading read_lens_row(const std::string& row);
// The row moves on to the next surface (NXT, in any letter case), making it when needed.
bool next_surface_row(const lens_row_reading& row);

// Runs a row when the code it compiles to is a lens row (compiled once: what was checked is
// what runs): the row's status, or ccl_status_refused with nothing run.
int run_lens_row(const std::string& row);

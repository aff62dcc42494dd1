// Reading a lens file: its lines run as lens-entry, condition, VAR and OPE commands.
#pragma once

#include <string>

extern std::string lens_file_version;  // of the header read last; "3.00" without one
extern int old_lens_syntax;            // version 5.2 or lower
// Lines of the last read that failed (reported "Error at line %d").
extern int lens_read_failed_lines;

// Reads the lens from the open input (open_lens_input), which it closes. 0, or -9998 with
// the message prepared when the read stopped: not a lens file (-1579), too many surfaces
// (-474) or a read error; the lens in memory is then put back as it was. A comment buffer
// gets the first "// " row after the header.
int read_lens_file(std::string* comment = nullptr);

// After reading a file of old syntax: the lens drawing's ray sets in the three-set layout.
void convert_old_ray_sets();

// Whether a line of a lens file may run: lens entry, conditions, VAR and OPE rows, and
// comments. Anything else in a lens file is a failing line.
bool lens_file_line_allowed(const std::string& line);

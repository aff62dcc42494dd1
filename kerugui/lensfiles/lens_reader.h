// Reading a lens file: its lines run as lens-entry, condition, VAR and OPE commands.
#pragma once

#include <string>

extern std::string lens_file_version;  // of the header read last; "3.00" without one
extern int old_lens_syntax;            // version 5.2 or lower
// Lines of the last read that failed (reported "Error at line %d").
extern int lens_read_failed_lines;

// Reads the lens from the open input (open_lens_input), which it closes. 0, or status_prepared with
// the message prepared when the file is refused: not a lens file (-1579), too many surfaces
// (-474), a read error, a row that is no lens row or calls something, a failing LEN NEW row,
// a line too long, or a file that ends before its lens or blocks do or holds fewer surfaces
// than it announces; the lens in memory is then put back as it was. Other failing rows are
// listed and the rest is read. Header sums that differ from the rows' get a warning. A
// comment buffer gets the first "// " row after the header.
int read_lens_file(std::string* comment = nullptr);

// After reading a file of old syntax: the lens drawing's ray sets in the three-set layout.
void convert_old_ray_sets();

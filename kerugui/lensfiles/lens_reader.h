// Reading a lens file: its lines run as lens-entry, condition, VAR and OPE commands. Opening
// and insertion read through the same checks; they differ only in what becomes of a row.
#pragma once

#include <functional>
#include <string>

#include "lensentry/lensentry.h"

extern std::string lens_file_version;  // of the header read last; "3.00" without one
extern int old_lens_syntax;            // version 5.2 or lower

// Why a file is refused, said once the lens is back: putting it back sets the lens up, whose
// own reports would take the place of a message prepared earlier.
using lens_refusal = std::function<void()>;
// The file holds more surfaces than the lens has room for: why says so; status_prepared.
int refuse_surface_capacity(lens_refusal& why);

// What an entry does with the rows of a file that passed the checks.
struct lens_row_target {
  // Runs a call of a row as the compiler read it: 0; status_prepared with why set, which
  // refuses the file; ccl_status_refused; or the call's failure, which refuses the file.
  std::function<int(const ccl_constant_call& call, lens_refusal& why)> run;
  // How many surfaces the file's lens has once its END row ran.
  std::function<int()> surfaces;
};

// The line loop over the open input with every check of a lens file: a header first; every
// row calls of lens rows with written-out values, as the compiler reads it (blanks, tabs,
// comments, indentation and rows joined by ';' as it reads them), each of which runs; one
// lens (one LEN NEW row); after the lens's END row only conditions and VAR and OPE blocks; no
// file cut short (inside a block or a row, or without the blocks its header sums count); as
// many surfaces as its LEN NEW row says, and no more than the lens holds. A row that is no
// such row, or that fails, refuses the file with its line and why. 0, or status_prepared
// with why set. comment gets the first "// " row after the header; announced_efl the focal
// length of the LEN NEW row (0 without).
int read_lens_lines(const lens_row_target& target, std::string* comment, double& announced_efl, lens_refusal& why);

class lens_snapshot;
// The lens back as the copy holds it, its file name and saved state with it, and set up.
void put_lens_back(lens_snapshot& before);

// Reads the lens from the open input (open_lens_input), which it closes. 0, or status_prepared with
// the message prepared when the file is refused: not a lens file, too many surfaces (-474),
// a read error, a row that is no lens row, calls something or fails, a line too long, a file
// damaged (see read_lens_lines); the lens in memory is then put back as it was, every value
// of it (status_no_room, reading nothing, when no copy of it can be had). Header sums
// that differ from the rows', and a focal length other than the LEN NEW row's, get a
// warning. A comment buffer gets the first "// " row after the header.
int read_lens_file(std::string* comment = nullptr);

// After reading a file of old syntax: the lens drawing's ray sets in the three-set layout.
void convert_old_ray_sets();

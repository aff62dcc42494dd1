// Inserting a lens file into the lens.
#pragma once

#include <string>

#include "lensfiles/lens_reader.h"

// One line of the inserted file, checked by the reader before: 0; status_prepared with why
// set (no surface count, the lens full, no memory); or the line's status. first_surface is
// the number the first inserted surface gets.
int filter_inserted_lens_line(const std::string& line, int first_surface, lens_refusal& why);
// The lens sheet's row command: a lens file chosen in the file dialog inserted with its
// first surface numbered current_surface. 0 (also after a cancel, with message -121 shown),
// the status of a file that cannot be opened, or status_prepared with the message prepared.
int insert_lens_file();

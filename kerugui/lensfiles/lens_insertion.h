// Inserting a lens file into the lens.
#pragma once

#include <string>

// One line of the inserted file: 0, a message number, -9998 (prepared) or the line's
// status. first_surface is the number the first inserted surface gets.
int filter_inserted_lens_line(const std::string& line, int first_surface);

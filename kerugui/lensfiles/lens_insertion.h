// Inserting a lens file into the lens.
#pragma once

#include <string>

#include "lensfiles/lens_reader.h"

// The lens sheet's row command: a lens file chosen in the file dialog inserted with its
// first surface numbered current_surface. 0 (also after a cancel, with message -121 shown),
// the status of a file that cannot be opened, or status_prepared with the message prepared.
int insert_lens_file();

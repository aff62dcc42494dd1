// Marker letters that the lens listings and the lens spreadsheet both show beside a value.
#pragma once

#include <string>

#include "lens/lens.h"

// "A" stop or "R" reference surface; "P", "S" or "F" for a picked-up, solved or held
// aperture; "K" checked; "X" special apertures.
std::string aperture_markers(const surface_record& r, int s);

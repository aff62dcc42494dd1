// The spot settings every spot diagram takes by default (one record for the program,
// reached through the lens database's spot_settings pointer).
#pragma once

#include "lens/lens.h"

// The defaults of a new lens: divisions 17.03, sizes 1, P-V limit 1000, frequency 25,
// polychromatic on, no apodisation, display switch off.
void set_analysis_defaults();
// The record in force (the defaults when no lens has set it yet).
spot_settings_record& spot_settings_in_force();

// The most grid divisions the pupil lattice can step: its half step is 1 / (divisions x the
// lattice unit) rounded, and beyond this it rounds to no step, so that every spot diagram fails.
constexpr double spot_divisions_most = 32400;
// A spot setting's value refused in words, on a line or (boxed) in a box: each is a size, so
// above 0, and the grid divisions ("SDAD") no more than the lattice can step. True when refused.
bool spot_value_refused(const char* keyword, double v, bool boxed = false);

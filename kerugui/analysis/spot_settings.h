// The spot settings every spot diagram takes by default (one record for the program,
// reached through the lens database's spot_settings pointer).
#pragma once

#include "lens/lens.h"

// The defaults of a new lens: divisions 17.03, sizes 1, P-V limit 1000, frequency 25,
// polychromatic on, no apodisation, display switch off.
void set_analysis_defaults();
// The record in force (the defaults when no lens has set it yet).
spot_settings_record& spot_settings_in_force();

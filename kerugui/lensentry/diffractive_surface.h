// Diffractive surfaces and zone plates as typed and as lens files hold them: the kind with
// the number its row carries for the term count, the design wavelength, the coefficients
// and the zone-plate switches.
#pragma once

#include "lens/lens.h"

// The number a DOE or ZOE row carries: 2 (n - 1) for DFR, the x-y order of n for DFX and
// DXA, n - 1 for DRA, ZRR and ZRX; -1 for other kinds.
int diffractive_size_number(const diffractive_record& d);
// The term count such a number stands for (even numbers for DFR: an odd one counts as the
// even number below it).
int diffractive_terms_for_number(int kind, int number);
// Commands DOE, ZOE, DWV, DF<i>, ZR<i>, ZRT and ZRW of the current surface.
int diffractive_row_command();

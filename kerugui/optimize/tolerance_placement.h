// The tolerances that move a surface or an element as a whole, through temporary dummy
// surfaces and decentre/tilt records.
#pragma once

#include "optimize/tolerance_perturbation.h"

// DZT: surface k alone moved along the axis by t.
int displacement_perturbation(int k, double t, tolerance_perturbation& p);
// DCT, DXT, TLT, TBT, TCT: surface k alone decentred or tilted (degrees) by amount.
int placement_perturbation(int k, double decentre_tilt_record::*field, double amount, tolerance_perturbation& p);
// Items 15..20: the element that begins (or, for its tilts, ends) at surface s decentred by
// t or tilted by t tilt units about its pivot.
int element_perturbation(int item, int s, double t, tolerance_perturbation& p);

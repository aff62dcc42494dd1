// Resets of the static state kept by the numerical routines, for numerics_reset.
#pragma once

namespace numerics_state {

void reset_spline();
void reset_random();

}  // namespace numerics_state

#include "numerics/numerics.h"
#include "numerics_state.h"

void numerics_reset() {
  solver_free();
  numerics_state::reset_spline();
  numerics_state::reset_random();
}

// The Runge-Kutta step (DTH) of a surface's gradient medium, as typed and as entered in the
// gradient editor.
#pragma once

#include "lens/lens.h"

// Sets the step to the magnitude of v: 0, or status_prepared with the record unchanged when
// that step could not trace the medium.
int set_gradient_step(grin_record& g, double v);

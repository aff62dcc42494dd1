// The real set-up ray of wide-angle aiming is not traced yet. Until it is, the setup
// starts the aiming model neutral (factors 1, no cross terms), as a failed set-up ray
// leaves it, and the solved aperture of the reference surface keeps its paraxial size.
#include "raytrace/ray_trace.h"
#include "raytrace/setup_services.h"

void setup_trace() { reset_ray_aiming(); }

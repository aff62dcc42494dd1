// The spot diagram of one object point for the autofocus and the operands.
#pragma once

#include <functional>

using field_spot_reader = std::function<void()>;

// Traces the chief ray of the object point (FBY, FBX) (the autofocus takes the axial one) and
// computes its spot diagram (polychromatic 0 or 1, or -1 to keep the spot settings' own
// switch), calls read while the spot is valid, and restores the reference ray and the
// polychromatic switch: 0, or the failing status.
int compute_field_spot(double fby, double fbx, int polychromatic, const field_spot_reader& read);

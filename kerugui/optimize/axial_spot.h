// The spot diagram of the on-axis object point for the autofocus and the operands.
#pragma once

#include <functional>

using axial_spot_reader = std::function<void()>;

// Traces the axial chief ray and computes its spot diagram (polychromatic 0 or 1, or -1 to
// keep the spot settings' own switch), calls read while the spot is valid, and restores the
// reference ray and the polychromatic switch: 0, or the failing status.
int compute_axial_spot(int polychromatic, const axial_spot_reader& read);

// The spot-diagram command: set-up, ray counts, transmitted weight and spot size, ending
// with the wavefront report of the evaluation wavelength.
#pragma once

int spot_diagram_command();  // slot 199: command 776

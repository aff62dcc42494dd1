// Analysis graphics: the windows that present an optical analysis (ray fans, field curves,
// distortion, lateral colour, longitudinal aberration, spot diagrams, spread profiles, pupil and wavefront maps,
// energy distributions and transfer functions) and the scale and curve routines
// other subsystems share with them.
#pragma once

#include "graphics/graphics.h"

#include "anagraphics/lens_pictures.h"
#include "anagraphics/report_frame.h"

// Built-in slots 131, 222 to 238, 241 to 256, and the list sources 67 and 79 to 82.
void register_anagraphics_builtins();

// After a command: every analysis window and lens drawing whose parts of the lens differ from
// those it was drawn from says in its caption that it shows an earlier lens, until it is drawn
// again or the lens is again as it drew it.
void mark_pictures_of_changed_lens();

// List sources: descriptor 656's, 1043's, 1046's and 1052's lists, offering in 657, 1044,
// 1047 and 1053 the item reading 1; descriptor 1048's list, cut to its first item for an
// afocal system.
int fill_choice_lists_656_657();
int fill_choice_lists_1043_1044();
int fill_choice_lists_1046_1047();
int fill_choice_lists_1052_1053();
int fill_choice_list_1048();

// A sampled function drawn as a cubic spline through equally spaced samples: mode 0 values
// up, mode 1 values across, mode 2 resampled into out ((count - 1) x steps + 1 values).
// In modes 0 and 1 a given out[0] is the slope at the first sample (the curve is then
// folded above the axis). marker > 0 marks every count/4-th sample, -m every count/2-th.
// 0; 1 drawn straight; -2272 nothing drawn (the fit refused the samples or no memory).
// A curve of a quantity that cannot be negative (a line spread) is drawn not_below_zero:
// where the spline swings below the axis between samples it runs along the axis.
int plot_curves(int count, double start, double step, int steps, double scale, int mode, int marker,
                const double* values, double* out, bool not_below_zero = false);

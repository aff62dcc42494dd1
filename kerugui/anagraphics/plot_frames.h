// The frames the analysis windows draw before their data: header band, title, legends,
// axes, ticks and scale texts. Each frame clears the window (with Graphics_autoclear),
// works inside the current viewport and leaves its plot window as the user window.
#pragma once

#include <initializer_list>
#include <string>

#include "base/base.h"
#include "graphics/graphics.h"

// The frame of the running command (ccl_command): for the spot code 813 the reference point
// (none for a negative wavelength), the legend or unit and the RMS spot figures; for the
// pupil-map and wavefront codes 814 and 815 the statistics form (wavelength index below 200) or the map form (200 +
// index), with the wavefront statistics about the offset (dx, dy) at the focus shift. Leaves the equal-aspect window
// around x -1.2..1.2, y -1.1..1.4 current.
void draw_analysis_frame(double focus, double dy, double dx, double scale, int wavelength);

// Ray-fan frame (801, 802): tangential sub-plot left, sagittal right; kinds 0 DY, 1 DX,
// -1 none; abscissa_scale < 0 for the nominal pupil coordinate.
struct fan_frame_options {
  int wavelengths = 0;
  int code = 801;
  bool half_pupil = false;
  int tangential_kind = 0;
  int sagittal_kind = 1;
  double abscissa_scale = -1;
  bool real_pupil = false;
  bool cross = false;
};
void draw_ray_fan_frame(const fan_frame_options& o);
// The sub-plot user windows of the fan frame.
void set_tangential_fan_window(bool half_pupil);
void set_sagittal_fan_window(bool half_pupil);

// Field-plot frame (803 to 806): values across x -1..1, field or pupil 0..1 upward.
void draw_field_plot_frame(int code, int wavelengths);
void set_field_plot_window();

// Spread-profile and line-spread frame (812, 842, 843): a unit box with inward ticks in
// the window x -0.2..1.15, y -0.2..1.3; curves 0 line spread, 1 knife edge, other both.
void draw_spread_plot_frame(double half_width, double full_scale, double focus, int code, int all_wavelengths,
                            int wavelength, int curves);

// Energy-distribution and transfer-function frame (807, 808, 809, 840, 841) of the running
// command, with the focus shift as given (through focus: the frequency): the unit box of
// fractions against the current scale, ticked in fifths (quarters through focus, where the
// scale runs from minus to plus). A negative first pen of 809 shows pens 1 and 2 and names
// the axes even without Graphics_labels.
void draw_energy_plot_frame(double focus);

// The wavefront windows: pupil map, level chart and the pieces they share with the oblique
// view and the report panels.
#pragma once

#include <string>

// The frame codes of the pupil map and of the wavefront window (also its command).
constexpr int pupil_map_frame_code = 814;
constexpr int wavefront_frame_code = 815;

// Built-in slots 232 (pupil map), 233 (wavefront window) and 238 (its variant run from the
// settings).
int plot_pupil_map();
int plot_wavefront();
int plot_wavefront_ext();
// Built-in slot 241: a row of wavefront panels for a one-page report.
int report_grid_maps();
// The two displays of the wavefront window, reading its arguments.
int plot_wavefront_levels();
int plot_wavefront_oblique();

// The level chart's character for a value of the given number of scale steps (rounded half
// away from zero): digits 0 to 15 from '0', letters from 'A' for -1 to -26, '+' and '-'
// beyond; and its pen, 1 + the step count modulo 8.
std::string wavefront_level_character(double steps);
int wavefront_level_pen(double steps);

// Whether a 1-based wavelength number (0: the spot diagram's own) names a wavelength of the
// lens that holds spot rays; status_prepared after message -2492 when not, else 0.
int check_wavefront_wavelength(int number);

// The user window of the perspective views, and their scale bar of the given height with the
// arrow of the scan direction (X or Y).
void set_perspective_window();
// The vertical bar of a perspective view's height scale, labelled with the height it spans.
void draw_height_bar(double height);
void draw_perspective_scale(double height, bool along_x);

// The frames the analysis windows draw before their data: header band, title, legends,
// axes, ticks and scale texts. Each frame clears the window (with Graphics_autoclear),
// works inside the current viewport and leaves its plot window as the user window.
#pragma once

#include <initializer_list>
#include <string>

#include "base/report_sink.h"

// Message n formatted with its arguments, drawn at the current point.
void msg_plot(int n, message_args args = {});
// Font code and message in one step, at (x, y).
void plot_message_at(double x, double y, int font, int n, message_args args = {});
// Message n at the current point, drawn smaller when needed to span no more than `cell` of
// the viewport's width (a header cell less a margin).
void msg_plot_in_cell(int n, message_args args, double cell);
// Font code and message in one step, at (x, y), kept to its cell.
void plot_message_in_cell(double x, double y, int font, int n, message_args args, double cell);
// format_number (kind 0) copied out of its static buffer.
std::string number_text(double x, int style);

// Markers on curves: larger in a viewport of less than a fifth of the window.
double curve_marker_size();

// Marker symbol of a 1-based wavelength number: 1, 3, 5, 2, 4, 6, then the number itself.
int wavelength_marker(int k);
// The stroke-text escape that draws marker symbol n: "@n", or "@" and letter 96 + n from 10.
std::string marker_escape(int n);
// "WVn " with the current wavelength (mode 0 or one wavelength), "WV1-3 " (mode 1 with
// more than two), else "WV1-n "; followed by the marker escapes of those wavelengths.
std::string wavelength_legend(int mode);
// "mm", "cm", "in", "@vm" or "m" for the lens unit; "" for any other.
std::string lens_unit_label();
// The lens title, with " - CFG n" in configurations above 1.
std::string plot_title_text();
// With Graphics_labels: the band above y 0.88 of the viewport, its dividers at the given x.
void draw_header_band(std::initializer_list<double> dividers);
// Font code 4 for the title message, at the given text size when the title is longer than limit
// characters; returns the title.
std::string title_text_settings(std::size_t limit, double size = 0.7);

// The user window fitted around the rectangle with the viewport's shape (equal flag stored).
void set_equal_scale_window(double x0, double x1, double y0, double y1, int equal);
void set_user_window(double x0, double x1, double y0, double y1);
// A tick length along y that looks like base along x in the current window.
double tick_mark_length(double base);
void draw_tick_axes(double x0, double x1, double y0, double y1, double step, double tick);

// The frame of the running command (ccl_command): for the spot code 813 the reference point
// (none for a negative wavelength), the legend or unit and the RMS spot figures; for the
// pupil-map and wavefront codes 814 and 815 the statistics form (wavelength index below 200) or the map form (200 + index),
// with the wavefront statistics about the offset (dx, dy) at the focus shift. Leaves the
// equal-aspect window around x -1.2..1.2, y -1.1..1.4 current.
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

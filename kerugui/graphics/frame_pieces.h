// The pieces every plot frame is drawn with: messages placed on the plot, number and
// legend texts, the title band and the user window.
#pragma once

#include <initializer_list>
#include <string>

#include "base/base.h"

// Message n formatted with its arguments, drawn at the current point.
void msg_plot(int n, message_args args = {});
// Font code and message in one step, at (x, y).
void plot_message_at(double x, double y, int font, int n, message_args args = {});
// Message n at the current point, drawn smaller when needed to span no more than `cell` of
// the viewport's width (a header cell less a margin).
void msg_plot_in_cell(int n, message_args args, double cell);
// A text at the current point, kept whole to `cell` of the viewport's width: where one line
// would have to be drawn smaller, it breaks at the first `gap` (the gap's blanks dropped)
// when its two lines can be drawn larger than the one.
void text_out_in_cell(std::string text, double cell, const char* gap);
// A plot title so kept to its cell, breaking after the lens title (at its first " - "): its
// two lines share a header band's two rows.
void msg_plot_title(int n, message_args args, double cell);
// Texts that share a header cell's two rows are of the standard height at most, whatever the
// window's labels take: sets the size for the next text.
void band_row_text_size();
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
// The text colour escape of the colour that the k-th curve from now (k from 0) takes from
// the automatic colours, as the curves of the wavelengths take them in turn; empty for a
// colour the escapes do not reach (only 1 to 9 have one).
std::string wavelength_key_colour(int k);
// "WVn " with the current wavelength (mode 0 or one wavelength), "WV1-3 " (mode 1 with
// more than two), else "WV1-n "; followed by the marker escapes of those wavelengths, each
// of several in the colour its curve takes: the next automatic colours, one per wavelength.
std::string wavelength_legend(int mode);
// "WV 1 2 3": the numbers of the first count wavelengths, each in the colour its curve
// takes, where the curves carry no wavelength markers.
std::string wavelength_colour_key(int count);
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

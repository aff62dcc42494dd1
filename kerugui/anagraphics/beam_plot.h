// The beam envelope of the beam sheet drawn along the lens, with a mark at every surface.
#pragma once

#include <cstdint>
#include <vector>

// Waist radius and waist distance of the beam after each surface, per solution; written by
// the plot, kept until the beam sheet closes.
extern std::vector<double> envelope_waist, envelope_waist_distance;
extern std::vector<double> envelope_waist_second, envelope_waist_distance_second;
extern std::uint8_t beam_plot_made;
// The plot mode chosen in the sheet: 1 the slider plot, 0 the plain plot.
extern std::uint8_t beam_slider_on;

// The plot item of the beam sheet: the slider plot in graphics window 32 (the window that
// was current is current again afterwards), or the plain plot into the current window.
int draw_beam_plot(bool slider_plot);
// Draws into the current graphics window; the beam radius at the start of each solution
// (0 for a second that does not exist). 0, or -10.
int plot_beam_envelope(double& start_radius, double& start_radius_second);
void free_beam_envelope();

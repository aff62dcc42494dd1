// The one-page reports and the command that runs a report procedure of the command language.
#pragma once

#include <string>

// Built-in slot 243: the wavefront report.
int report_wavefront();
// Built-in slot 244: the ray trace report.
int report_ray_trace();
// Built-in slot 245: the spot diagram report.
int report_spot_diagram();
// Built-in slot 246: the MTF report, against frequency or (rows 833, 834) through focus.
int report_mtf();
// Built-in slot 247: the PSF report.
int report_psf();
// The hidden-line view of the h x h patch about the centre of an n x n point-spread grid of
// spacing dx, heights against the peak scale; 0, -217, or status_prepared after a resampling failure.
int plot_psf_perspective(double** grid, double dx, double peak, bool polychromatic, int wavelength, int n, int h);
// Built-in slot 248: runs a report-graphics procedure by name.
int report_graphics();

// The line report_graphics runs for a procedure name, the values it needs asked for through
// ask (descriptor number, value to fill; false when cancelled); empty when cancelled.
std::string report_graphics_line(const std::string& name, bool (*ask)(int descriptor, double& value));

// Built-in slot 242: a row of point-spread panels for a one-page report, per field point the
// diffraction spread function (FFT or ray phasor sums) as a colour map or perspective; the
// normaliser, patch width, largest peak and per panel the peak, its position and the
// centroid come back through the arguments.
int report_psf_maps();

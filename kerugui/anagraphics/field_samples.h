// What the field plots share: the rows of samples per wavelength, the wavelengths a
// selection covers, the chief ray aimed at a field fraction, and the common frame of a
// field plot from its samples to its stored redraw command.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

constexpr int status_ray_analysis_failed = -2280;

struct wavelength_span {
  int first;
  int last;
};
// 0 the current wavelength, 1 wavelengths 1 to 3 (fewer when the lens has fewer), else all.
wavelength_span wavelengths_of(int selection);
// FANR raised to at least 6.
int field_sample_count();

// The chief ray of field fraction fby (FBX 0) aimed at the reference surface and traced to
// the image in the ray mode, wavelength w; 0 or the failure. Leaves chief_ray holding it.
int aim_field_chief_ray(double fby, int w, int mode);

struct field_plot {
  int code = 0;
  int analysis = 0;          // the analysis number of command 816
  int selection = 0;         // wavelength selection (-1: none stored, lateral colour)
  double scale = 0;          // the scale argument
  double least_largest = 0;  // the largest value is raised to this before the automatic scale
  std::vector<std::vector<double>> rows;
  bool failed = false;
  std::function<void()> finish;  // runs after the curves, before the redraw command is stored
  double largest = 0;
  void add(std::vector<double>& row, int k, double v) {
    row[static_cast<size_t>(k)] = v;
    largest = std::fmax(largest, std::fabs(v));
  }
};

// Draws the frame and lets draw_curves plot the rows (returning the last curve status);
// then the result rule and the redraw command. compute fills the rows before anything is
// drawn and may return a status that ends the plot at once.
int run_field_plot(field_plot& plot, const std::function<int(field_plot&)>& compute,
                   const std::function<int(const field_plot&, double)>& draw_curves);

// Each row of a selection's wavelengths in the next pen colour with its wavelength's marker.
int draw_wavelength_rows(const field_plot& plot, double scale);

// The samples of each plot, row by row (field curves: tangential and sagittal of each
// wavelength; distortion and longitudinal aberration: one row per wavelength; lateral
// colour: primary, then secondary). The longitudinal samples leave plot.finish to put the
// reference ray back.
int compute_field_curves(field_plot& plot);
int compute_distortion(field_plot& plot);
int compute_lateral_colour(field_plot& plot);
int compute_longitudinal(field_plot& plot);

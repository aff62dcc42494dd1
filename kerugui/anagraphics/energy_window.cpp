// The energy distribution window: how much of the current spot's light falls inside a
// growing circle or square about its centroid, from the rays' positions or (circles only)
// from ray phasor sums; and its settings form.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/energy_windows.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/spread_request.h"
#include "analysis/analysis.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "textout/textout.h"

namespace {

constexpr int radial_row = 807, ensquared_row = 808, transfer_row = 809, settings_row = 846;
constexpr int encircled_listing_row = 781, ensquared_listing_row = 782;
constexpr int default_points = 12, default_rings = 24, smallest_rings = 4;
constexpr char title[] = "Geometrical Energy Distribution";

// The rays' enclosed energy: a smooth curve through equal steps of energy, or the exact
// step curve through every ray.
int draw_geometric(bool radial, double shift, int points, int style, int marker, double given_scale) {
  std::vector<double> values, distances, energies;
  const int status = energy_curve_from_spots(points, radial, shift, values, &distances, &energies);
  const double extent = status == 0 ? distances[static_cast<std::size_t>(spot_ray_count)] : 0;
  const double scale = given_or_nice_scale(given_scale, extent, 1);
  draw_energy_plot_frame(shift);
  if (status != 0) return status;
  gfx_colour(-1);
  if (style == 0) {
    const int drawn = plot_curves(points + 1, 0.0, 1.0 / points, 5, scale, 1, marker, values.data(), nullptr);
    return drawn == 1 ? 0 : drawn;
  }
  const double total = spot_moments[mom_weight_sum] < 1e-40 ? 1 : spot_moments[mom_weight_sum];
  distances[0] = energies[0] = 0;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    if (std::fabs(scale) > 1e-40) distances[i] /= scale;
    energies[i] /= total;
  }
  gfx_polyline_points(distances.data(), energies.data(), spot_ray_count + 1, 0);
  return 0;
}

// The phasor-sum encircled energy in rings out to the plot's radius.
int draw_diffraction(double shift, double diameter, int samples) {
  spread_wavelength w;
  const int status = read_spread_wavelength(3, 4, w);
  const double airy = spot_wavelength_slot(spot_wavelength) ? airy_radius[spot_wavelength] : 0;
  const double scale = axis_nice_scale(0.5 * (diameter > 0 ? diameter : 5 * airy), 1);
  draw_energy_plot_frame(shift);
  if (status != 0) return status;
  const int centre = argument_int(2);
  spot_diffraction_lattice lattice(w.index, {shift}, diffraction_energy_reach(centre, 2 * scale, w.index, shift));
  if (lattice.status() != 0) return lattice.status();
  double xc = 0, yc = 0;
  diffraction_energy_centre(centre, w.index, shift, xc, yc);
  int n = samples < smallest_rings ? default_rings : samples;
  n += n % 2;
  const std::vector<double> rings = diffraction_energy_rings(centre, 2 * scale, n, w.index, xc, yc, shift);
  gfx_colour(-1);
  const int drawn = plot_curves(n / 2 + 1, 0.0, 2.0 / n, 5, 1.0, 0, 1, rings.data(), nullptr);
  lattice.finish();
  return drawn != 1 ? drawn : 0;
}

int energy_window() {
  const bool radial = ccl_command == radial_row;
  const int method = radial ? argument_int(0) : 0;
  const int style = argument_int(radial ? 1 : 0);
  const double shift = argument_double(radial ? 5 : 1);
  const int points_given = argument_int(radial ? 6 : 2);
  const double scale_given = argument_double(radial ? 7 : 3);
  compose_every_argument();
  const redraw_plan plan = plan_redraw();
  const int points = std::max(1, points_given);
  int status = 0;
  if (method == 0) {
    const int marker = radial && argument_int(9) != 0 ? argument_int(9) : 1;
    status = draw_geometric(radial, shift, points, style, marker, scale_given);
    store_redraw(plan, settings_row, 6,
                 {stored_int(1, radial ? 2 : 3), stored_int(3, style), stored_int(4, points_given),
                  stored_double(5, shift), stored_double(6, scale_given)},
                 title);
  } else if (method == 1) {
    status = draw_diffraction(shift, argument_double(7), argument_int(8));
  } else {
    draw_energy_plot_frame(shift);
  }
  return status;
}

ccl_value int_value(int v, int mark) {
  ccl_value out;
  out.type = ccl_type_int;
  out.value.i = v;
  out.origin = static_cast<std::int16_t>(mark);
  return out;
}

ccl_value double_value(double v, int mark) {
  ccl_value out;
  out.type = ccl_type_double;
  out.value.d = v;
  out.origin = static_cast<std::int16_t>(mark);
  return out;
}

// A copy of argument i (from 0), or an unset integer when the call has fewer.
ccl_value argument_copy(int i) {
  const ccl_value* v = builtin_argument(i);
  return v ? *v : int_value(0, 0);
}

// Runs the window body as the plain command of the given values, flag 89 set around it.
int run_as(int row, std::vector<ccl_value>& values, int (*body)()) {
  const nested_drawing_scope scope;
  std::vector<ccl_value*> args;
  for (ccl_value& v : values) args.push_back(&v);
  return run_as_command(row, args, body);
}

}  // namespace

double given_or_nice_scale(double given, double extent, int mode) {
  if (given >= 1e-40) {
    set_pref_real(pref_graphics_current_scale, given);
    return given;
  }
  return axis_nice_scale(extent, mode);
}

int plot_energy_distribution() {
  if (const int window = open_analysis_window(); window != 0) return window;
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  return ccl_command == transfer_row ? plot_transfer_function() : energy_window();
}

int plot_energy_settings() {
  const int kind = argument_int(0);
  if (kind == 0 || kind == 1) {
    // The form asks for a number of rows; the listing takes the energy step between them.
    const int rows = argument_int(1);
    std::vector<ccl_value> values = {double_value(rows > 0 ? 1.0 / rows : 0.0, 0), argument_copy(4)};
    const nested_drawing_scope scope(false);
    std::vector<ccl_value*> args = {&values[0], &values[1]};
    return run_as_command(kind == 0 ? encircled_listing_row : ensquared_listing_row, args, geometric_energy_command);
  }
  const ccl_value* points = builtin_argument(3);
  if (kind == 2) {
    const int n = argument_int(3) < 6 ? default_points : argument_int(3);
    // The diffraction-only values stay in the composed line as zeros: it is read back by
    // position.
    std::vector<ccl_value> values = {int_value(0, 0), int_value(argument_int(2), 0),
                                     int_value(0, 0), int_value(0, 0),
                                     int_value(0, 0), double_value(argument_double(4), 0),
                                     int_value(n, 0), double_value(argument_double(5), 0),
                                     int_value(0, 0), int_value(0, 0)};
    return run_as(radial_row, values, &plot_energy_distribution);
  }
  if (kind == 3) {
    ccl_value n = argument_copy(3);
    if (!points || points->origin < 0) n = int_value(default_points, 0);
    std::vector<ccl_value> values = {argument_copy(2), argument_copy(4), n, argument_copy(5)};
    return run_as(ensquared_row, values, &plot_energy_distribution);
  }
  return 0;
}

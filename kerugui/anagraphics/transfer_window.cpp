// The transfer function window: the x and y modulation of the current spot against spatial
// frequency or through focus, diffraction while the wavefront's peak-to-valley error is
// within the spot settings' limit and geometric beyond it, with the aberration-free curve
// beside them; and its settings form.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/energy_windows.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/spread_request.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int transfer_row = 809, settings_row = 819, listing_row = 784;
constexpr int msg_one_wavelength_spot = -2337, msg_afocal_focus = -2370;
constexpr int reference_marker = 7;
constexpr int default_frequencies = 21, default_focus_samples = 7;
constexpr char title[] = "Transfer Function";

enum argument : int {
  mode_arg,
  all_arg,
  number_arg,
  shift_arg,
  frequency_arg,
  frequency_scale_arg,
  focus_range_arg,
  marker_arg,
  frequency_samples_arg,
  focus_samples_arg,
  reference_arg
};

bool diffraction_regime() { return !(std::fabs(spot_opd_pv) > spot_settings_in_force().mtf_pv_limit); }

// The spline's sub-steps between samples: finer for fewer samples.
int sub_steps(int n) { return n > 20 ? 5 : static_cast<int>(100.0 / (n - 1) + 0.5); }

// Whether the y curve is the x curve turned: half the pupil traced through surfaces
// without special apertures or lens groups.
bool y_mirrors_x() {
  if (!spot_half_pupil) return false;
  for (int s = 1; s <= image_surface; ++s)
    if (surface_array[s].special_aperture_count > 0 || surface_array[s].group_kind == 1) return false;
  return true;
}

struct curve_request {
  bool all = false;
  int index = 0;  // wavelength index (past the slots for all)
  int n = 0;
  double step = 0;
  int steps = 0;
};

// One curve in the next pen: n samples over the unit abscissa, with a start slope when
// given.
int draw_curve(const curve_request& r, int marker, std::vector<double>& values, const double* slope) {
  gfx_colour(-1);
  double out[1] = {slope ? *slope : 0};
  const int drawn = plot_curves(r.n, 0.0, r.step, r.steps, 1.0, 0, marker, values.data(), slope ? out : nullptr);
  return drawn == 1 ? 0 : drawn;
}

// Diffraction modulus of one direction at the frequencies 0, d, .. f about (y, x); slope
// gets its derivative at zero frequency.
int diffraction_modulus(const curve_request& r, int direction, double f, double d, double y, double x, double shift,
                        std::vector<double>& values, double& slope) {
  std::vector<double> second(values.size(), 0.0);
  double cutoff = 0;
  const int status = r.all ? diffraction_otf_polychromatic(otf_modulus, direction, f, d, y, x, shift, values.data(),
                                                           second.data(), cutoff)
                           : diffraction_otf_wavelength(otf_modulus, direction, r.index, f, d, y, x, shift,
                                                        values.data(), second.data(), cutoff);
  slope = second[0];
  return status;
}

// The y and x markers: c and c + 1 (0 counts as 1); a negative c draws x alone with 1.
struct curve_markers {
  bool y = true;
  int y_marker = 1, x_marker = 2;
};
curve_markers markers() {
  const int c = argument_int(marker_arg);
  if (c < 0) return {false, 0, 1};
  const int first = c == 0 ? 1 : c;
  return {true, first, first + 1};
}

int against_frequency(const curve_request& r, double scale, double shift) {
  const double d = scale / (r.n - 1);
  const bool diffraction = diffraction_regime();
  double ry = 0, rx = 0;
  if (diffraction) spot_centroid(r.index, ry, rx, shift);
  const bool entrance = pref_bool(pref_entrance_pup_wvfrnt_coords) != 0;
  const curve_markers m = markers();
  if (argument_int(reference_arg) != 0) {
    std::vector<double> x(static_cast<std::size_t>(r.n + 1)), y(x.size());
    double sx = 0, sy = 0;
    otf_ideal_pupil = true;
    int status = diffraction_modulus(r, 0, scale, d, 0, 0, shift, x, sx);
    if (y_mirrors_x()) y = x, sy = sx;
    else if (status == 0) status = diffraction_modulus(r, 1, scale, d, 0, 0, shift, y, sy);
    otf_ideal_pupil = false;
    if (status == 0) {
      const bool take_y = y[3] > x[3];
      const double slope = (take_y ? sy : sx) * scale;
      draw_curve(r, reference_marker, take_y ? y : x, &slope);
      if (entrance && m.y) gfx_mark();
    }
  }
  std::vector<double> curves[2];
  double slopes[2] = {0, 0};
  for (int direction : {1, 0}) {
    std::vector<double>& v = curves[direction];
    v.assign(static_cast<std::size_t>(r.n + 1), 0.0);
    std::vector<double> second(v.size(), 0.0);
    const int status = diffraction ? diffraction_modulus(r, direction, scale, d, ry, rx, shift, v, slopes[direction])
                                   : geometric_otf(otf_modulus, direction, r.all ? -1 : r.index, scale, d, shift,
                                                   v.data(), second.data());
    if (status != 0) return status;
    slopes[direction] *= scale;
  }
  if (m.y) {
    if (entrance) gfx_undo_to_mark();
    if (const int s = draw_curve(r, m.y_marker, curves[1], &slopes[1]); s != 0) return s;
  }
  return draw_curve(r, m.x_marker, curves[0], &slopes[0]);
}

int through_focus(const curve_request& r, double range, double frequency) {
  if (afocal_mode) return msg_afocal_focus;
  const double step = 2 * range / (r.n - 1);
  const int k = r.all ? spot_wavelength : r.index;
  if (argument_int(reference_arg) != 0) {
    otf_ideal_pupil = true;
    std::vector<double> at(3, 0.0);
    double ignored = 0, x = 0, y = 0;
    curve_request one = r;
    int status = diffraction_modulus(one, 0, frequency, frequency, 0, 0, 0, at, ignored);
    x = y = at[1];
    if (status == 0 && !y_mirrors_x()) {
      status = diffraction_modulus(one, 1, frequency, frequency, 0, 0, 0, at, ignored);
      y = at[1];
    }
    std::vector<double> v(static_cast<std::size_t>(r.n + 1), 0.0);
    if (status == 0) status = through_focus_otf(false, r.all, true, x < y ? 1 : 0, k, frequency, range, step, v.data());
    otf_ideal_pupil = false;
    if (status == 0) draw_curve(r, reference_marker, v, nullptr);
  }
  const bool diffraction = diffraction_regime();
  std::vector<double> curves[2];
  for (int direction : {1, 0}) {
    curves[direction].assign(static_cast<std::size_t>(r.n + 1), 0.0);
    const int status =
        through_focus_otf(false, r.all, diffraction, direction, k, frequency, range, step, curves[direction].data());
    if (status != 0) return status;
  }
  const curve_markers m = markers();
  if (m.y)
    if (const int s = draw_curve(r, m.y_marker, curves[1], nullptr); s != 0) return s;
  return draw_curve(r, m.x_marker, curves[0], nullptr);
}

// The frequency scale of a plot against frequency: the cut-off, or a few cycles per spot
// width when the spot is wider than the diffraction limit.
double frequency_extent(double shift) {
  const double u = lens_unit_mm, s = shift * chief_frame_cz();
  const double* m = spot_moments;
  const double vy =
      afocal_mode ? m[mom_var_dy_slope] : (m[mom_var_dy] + 2 * m[mom_cov_dy] * s + m[mom_var_dy_slope] * s * s) * u * u;
  const double vx =
      afocal_mode ? m[mom_var_dx_slope] : (m[mom_var_dx] + 2 * m[mom_cov_dx] * s + m[mom_var_dx_slope] * s * s) * u * u;
  double fy = spot_cutoff_y[spot_wavelength], fx = spot_cutoff_x[spot_wavelength];
  for (auto [v, f] : {std::pair<double, double*>{vy, &fy}, {vx, &fx}}) {
    if (!(v > 1e-40)) continue;
    const double g = 0.4501581580785531 / std::sqrt(v);
    if (g <= *f) *f = std::max(10.0, g);
  }
  return std::max(fx, fy);
}

}  // namespace

int plot_transfer_function() {
  const int mode = argument_int(mode_arg);
  if (const int status = refuse_sample_count(argument_int(mode == 1 ? focus_samples_arg : frequency_samples_arg),
                                             mode == 1 ? "focus steps" : "frequencies"))
    return status;
  const int all_given = argument_int(all_arg);
  std::vector<stored_value> stored = {stored_int(1, mode), stored_int(2, all_given), stored_int(4, 1),
                                      stored_int(14, argument_int(reference_arg))};
  if (all_given == 0) stored.push_back(stored_int(3, argument_int(number_arg)));
  if (mode == 1) {
    stored.push_back(stored_double(9, argument_double(frequency_arg)));
    stored.push_back(stored_double(10, argument_double(focus_range_arg)));
    stored.push_back(stored_int(13, argument_int(focus_samples_arg)));
  } else {
    stored.push_back(stored_double(6, argument_double(shift_arg)));
    stored.push_back(stored_double(7, argument_double(frequency_scale_arg)));
    stored.push_back(stored_int(12, argument_int(frequency_samples_arg)));
  }
  // Every argument stays in the redraw line, unused ones too: the line is read back by
  // position, so a left-out value would move the ones after it into the wrong places.
  compose_every_argument();
  const redraw_plan plan = plan_redraw();

  // Other modes, and other wavelength switches against frequency, draw the frame alone.
  const bool draws = mode == 1 || (mode == 0 && (all_given == 0 || all_given == 1));
  spread_wavelength w;
  const int wavelength_status = draws ? read_spread_wavelength(all_arg, number_arg, w) : 0;
  curve_request r{w.all, w.index};
  double scale = 0, at = 0;
  if (mode == 1) {
    double f = argument_double(frequency_arg);
    if (std::fabs(f) < 1e-40) f = spot_settings_in_force().mtf_frequency;
    if (f < 1e-40) {
      f = 0.1 * axis_nice_scale(std::min(spot_cutoff_x[spot_wavelength], spot_cutoff_y[spot_wavelength]), 10);
    }
    const double given = argument_double(focus_range_arg);
    if (given > 1e-40) set_pref_real(pref_graphics_current_scale, given);
    scale = given > 1e-40 ? given : default_half_range(f);
    at = f;
    const int n = argument_int(focus_samples_arg);
    r.n = n < 2 ? default_focus_samples : n;
  } else {
    at = argument_double(shift_arg);
    const double given = argument_double(frequency_scale_arg);
    scale = given > 1e-40 ? given_or_nice_scale(given, 0, 2) : axis_nice_scale(frequency_extent(at), 2);
    const int n = argument_int(frequency_samples_arg);
    r.n = n < 2 ? default_frequencies : n;
  }
  r.step = 1.0 / (r.n - 1);
  r.steps = sub_steps(r.n);
  draw_energy_plot_frame(at);

  int status = wavelength_status;
  // The diffraction curves are worked out on a lattice that samples the wavefront at every
  // focus they take: the shift, or each step of the scan.
  std::optional<spot_diffraction_lattice> lattice;
  if (status == 0 && draws && diffraction_regime() && (mode == 0 || !afocal_mode)) {
    std::vector<double> foci{at};
    if (mode != 0) {
      foci.clear();
      for (int j = 0; j < r.n; ++j) foci.push_back(-scale + j * (2 * scale / (r.n - 1)));
    }
    lattice.emplace(r.index, foci, 0.0, transfer_step_limit, fewest_transfer_divisions);
    status = lattice->status();
  }
  if (status == 0 && draws && mode == 0)
    status = r.all && !spot_all_wavelengths ? msg_one_wavelength_spot : against_frequency(r, scale, at);
  else if (status == 0 && draws) status = through_focus(r, scale, at);
  if (lattice && lattice->status() == 0) lattice->finish();
  otf_ideal_pupil = false;
  store_redraw(plan, settings_row, 14, stored, title);
  return status;
}

int plot_energy_distribution_ext() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int mode = argument_int(0);
  if (mode == 1 && afocal_mode) return msg_afocal_focus;
  ccl_value* all = builtin_argument_mut(1);
  ccl_value* number = builtin_argument_mut(2);
  if (argument_int(1) == 1 && !spot_all_wavelengths) {
    if (is_scalar(all)) all->type = ccl_type_int, all->value.i = 0;
    if (is_scalar(number)) number->type = ccl_type_int, number->value.i = spot_wavelength + 1, number->origin = 0;
  }
  if (argument_int(1) == 0) {
    const int n = argument_int(2);
    if (n != 0 && (n < 0 || n > num_wavelengths || !spot_wavelength_slot(n - 1) || spot_counts[n - 1] < 1)) {
      sink::msg_format(msg_no_spot_rays, {n});
      return status_prepared;
    }
  }
  if (mode == 1 && argument_double(8) > 0) spot_settings_in_force().mtf_frequency = argument_double(8);

  const auto copy = [](int i) {
    const ccl_value* v = builtin_argument(i);
    return v ? *v : ccl_value{};
  };
  const auto marked = [](ccl_value v, int mark) {
    v.origin = static_cast<std::int16_t>(mark);
    return v;
  };
  const auto as_double = [&](int i) {
    ccl_value v = copy(i);
    const double x = argument_double(i);
    v.type = ccl_type_double;
    v.value.d = x;
    return v;
  };
  // The values the other abscissa uses count as not given; they stay in the line the
  // history keeps, which is read back by position.
  const int first_out = mode == 1 ? -1 : 1, second_out = -first_out;
  const auto keep_or_leave = [&](ccl_value v, int out) { return out < 0 ? marked(v, 0) : v; };
  std::vector<ccl_value> values;
  int row = 0;
  if (argument_int(3) == 0) {
    ccl_value listing = copy(3);
    listing.type = ccl_type_int;
    listing.value.i = argument_int(4) == 0 ? 1 : 0;
    listing.origin = 0;
    // The listing's frequency columns (5 to 7) serve mode 0, its focus columns (8 to 10) mode 1.
    values = {copy(0),
              copy(1),
              copy(2),
              listing,
              keep_or_leave(copy(6), first_out),
              keep_or_leave(copy(7), first_out),
              keep_or_leave(copy(5), first_out),
              keep_or_leave(copy(8), second_out),
              keep_or_leave(copy(9), second_out),
              keep_or_leave(copy(10), second_out)};
    row = listing_row;
  } else {
    ccl_value pens = copy(7);
    pens.type = ccl_type_int;
    pens.value.i = 0;
    pens.origin = 0;
    values = {copy(0),
              copy(1),
              copy(2),
              keep_or_leave(as_double(5), first_out),
              keep_or_leave(as_double(8), second_out),
              keep_or_leave(as_double(6), first_out),
              keep_or_leave(as_double(9), second_out),
              pens,
              keep_or_leave(copy(11), first_out),
              keep_or_leave(copy(12), second_out),
              marked(copy(13), 0)};
    row = transfer_row;
  }
  const nested_drawing_scope scope(row == transfer_row);
  std::vector<ccl_value*> args;
  for (ccl_value& v : values) args.push_back(&v);
  return run_as_command(row, args, row == transfer_row ? plot_energy_distribution : transfer_function_command);
}

#include "analysis/transfer_function.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "graphics/graphics.h"
#include "analysis/diffraction_otf.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_print.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "analysis/wavefront_sampling.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

constexpr double two_pi = 6.283185307179586, degrees_per_radian = 57.29577951308232;
constexpr int msg_columns = -2509;
constexpr int msg_diffraction = -2584, msg_diffraction_all = -2585;
constexpr int msg_geometric_x = -2506, msg_geometric_x_all = -2508, msg_geometric_y = -2507,
              msg_geometric_y_all = -2586;
constexpr int msg_focus_diffraction = -2597, msg_focus_diffraction_all = -2596, msg_focus_geometric = -2599;
constexpr int msg_focus_geometric_all = -2598, msg_frequency = -2601, msg_focus_columns = -2600;
constexpr int direction_descriptor = 802;

int all_wavelengths_index() { return pref_int(pref_max_wavelengths) + 1; }

int geometric_transform(int mode, int direction, int k, double f, double d, double dz, double* values,
                        double* values2) {
  const int first = k >= 0 ? spot_run_start(k) : 0;
  const int count = k >= 0 ? spot_counts[k] : spot_ray_count;
  std::vector<double> position(count);
  const double z = dz * (chief_frame_active() ? chief_frame_cz() : 1.0);
  const double* m = spot_moments;
  for (int i = 0; i < count; ++i) {
    const spot_ray& r = spot_rays[first + i];
    double v = 0;
    if (direction == 0)
      v = afocal_mode ? r.dx_slope - m[mom_mean_dx_slope]
                      : (r.dx + z * r.dx_slope) - (m[mom_mean_dx] + z * m[mom_mean_dx_slope]);
    else
      v = afocal_mode ? r.dy_slope - m[mom_mean_dy_slope]
                      : (r.dy + z * r.dy_slope) - (m[mom_mean_dy] + z * m[mom_mean_dy_slope]);
    if (direction == 0 && spot_half_pupil && v > 0) v = -v;
    position[i] = v;
  }
  const int n = otf_frequency_count(f, d);
  std::vector<double> reference;
  double cutoff = 0;
  if (mode == otf_printed) {
    reference.assign(n, 0.0);
    std::vector<double> slope(n);
    otf_ideal_pupil = true;
    const int status = k < 0 ? diffraction_otf_polychromatic(otf_modulus, direction, f, d, 0, 0, dz, reference.data(),
                                                             slope.data(), cutoff)
                             : diffraction_otf_wavelength(otf_modulus, direction, k, f, d, 0, 0, dz, reference.data(),
                                                          slope.data(), cutoff);
    otf_ideal_pupil = false;
    if (status != 0) return status;
    sink::print_int3(1);
    sink::print_blanks(1);
    print_real_field(0);
    print_real_field(1);
    print_real_field(0);
    sink::print_blanks(12);
    print_real_line(1);
  } else {
    values[0] = 1;
  }
  const bool sine_terms = direction == 1 || !spot_half_pupil;
  for (int i = 1; i < n; ++i) {
    const double v = i * d;
    double c = 0, s = 0, w = 0;
    for (int j = 0; j < count; ++j) {
      const double wt = spot_rays[first + j].weight * spot_rays[first + j].weight;
      const double angle = two_pi * lens_unit_mm * v * position[j];
      c += wt * std::cos(angle);
      if (sine_terms) s += wt * std::sin(angle);
      w += wt;
    }
    // Without light there is no transfer: the modulus is 0.
    const double modulus = w > 0 ? std::sqrt(c * c + s * s) / w : 0.0;
    const double phase = c == 0 && s == 0 ? 0.0 : std::atan2(s, c) * degrees_per_radian;
    if (mode == otf_printed) {
      sink::print_int3(i + 1);
      sink::print_blanks(1);
      print_real_field(v);
      print_real_field(modulus);
      print_real_field(phase);
      sink::print_blanks(12);
      print_real_line(reference[i]);
    } else {
      values[i] = modulus;
      if (mode == otf_modulus_phase) values2[i] = phase;
    }
  }
  if (mode == otf_printed) {
    sink::msg_print(msg_cutoff, {});
    print_real_line(cutoff);
  }
  return 0;
}

// The default largest frequency of a table: the cutoff, or a few cycles per spot width when
// the spot is wider than the diffraction limit.
double default_frequency(int direction, int cutoff_k, double dz) {
  const double c = direction == 0 ? spot_cutoff_x[cutoff_k] : spot_cutoff_y[cutoff_k];
  const double* m = spot_moments;
  const double var = direction == 0 ? m[mom_var_dx] : m[mom_var_dy];
  const double cov = direction == 0 ? m[mom_cov_dx] : m[mom_cov_dy];
  const double slope = direction == 0 ? m[mom_var_dx_slope] : m[mom_var_dy_slope];
  const double extent = afocal_mode ? slope : (var + 2 * dz * cov + dz * dz * slope) * lens_unit_mm * lens_unit_mm;
  double f = c;
  if (extent > 1e-40) {
    const double g = 2 / (std::sqrt(extent) * 1.4142135623730951 * 3.141592653589793);
    f = g <= c ? std::max(10.0, g) : c;
  }
  return f > 1 ? std::floor(f + 0.5) : f;
}

void print_direction(int direction) {
  const std::string text = choice_word_upper(direction_descriptor, direction);
  if (!text.empty()) sink::print_formatted("%s\n", text.c_str());
}

// The notes above every table: the wavelength unless all are mixed, the configuration, the
// column headings.
// "%3d" and a blank, then real fields (a blank and eleven characters): the frequency, the
// modulus, the phase and, after twelve blanks, the reference curve; through focus the focus
// shift, the modulus and the phase.
const column_layout frequency_rows{
    "transfer function",
    {{0, msg_columns}},
    " {0,2}\\d{1,3} ",
    {{"#", 4}, {"FREQUENCY", 12}, {"MODULUS", 12}, {"PHASE", 12}, {"", 12}, {"REFERENCE", 12}}};
const column_layout focus_rows{"through-focus transfer function",
                               {{0, msg_focus_columns}},
                               " {0,2}\\d{1,3} ",
                               {{"#", 4}, {"FOCUS SHIFT", 12}, {"MODULUS", 12}, {"PHASE", 12}}};

void print_table_notes(bool all, int k, const column_layout& columns) {
  if (!all) {
    print_int_note(k + 1);
    sink::print_newline();
  }
  print_config_note();
  print_column_headings(columns);
  sink::print_newline();
}

int report(int status, int number) {
  if (status == msg_no_spot_rays) sink::msg_format(status, number);
  else sink::msg_format(status, {});
  return status_prepared;
}

}  // namespace

double default_half_range(double frequency) {
  double k = std::fabs((differential_ray_data[3] + differential_ray_data[10]) / 2);
  if (k < 1e-40 || k > 1e40) k = std::fabs(axial_ray_slope);
  if (k < 1e-40 || k > 1e40) k = 1;
  return axis_nice_scale(1 / (k * frequency * lens_unit_mm), 3);
}

int geometric_otf(int mode, int direction, int k, double f, double d, double dz, double* values, double* values2) {
  try {
    return geometric_transform(mode, direction, k, f, d, dz, values, values2);
  } catch (const std::bad_alloc&) {
    otf_ideal_pupil = false;
    return status_no_room;
  }
}

int through_focus_otf(bool print, bool all_wavelengths, bool diffraction, int direction, int k, double frequency,
                      double half_range, double step, double* values) {
  if (!(std::fabs(step) > 1e-40)) return 0;
  const double count = std::floor(2 * half_range / step + 0.5);
  if (count < 0 || count > 100000) return 0;
  int status = 0;
  for (int j = 0; j <= static_cast<int>(count); ++j) {
    // From the index, not summed: the focus in the middle of the range is exactly 0.
    const double z = -half_range + j * step;
    double modulus[2] = {0, 0}, phase[2] = {0, 0}, cutoff = 0;
    if (diffraction) {
      double ry = 0, rx = 0;
      spot_centroid(all_wavelengths ? all_wavelengths_index() : k, ry, rx, z);
      status = all_wavelengths ? diffraction_otf_polychromatic(otf_modulus_phase, direction, frequency, frequency, ry,
                                                               rx, z, modulus, phase, cutoff)
                               : diffraction_otf_wavelength(otf_modulus_phase, direction, k, frequency, frequency, ry,
                                                            rx, z, modulus, phase, cutoff);
    } else {
      status = geometric_otf(otf_modulus_phase, direction, all_wavelengths ? -1 : k, frequency, frequency, z, modulus,
                             phase);
    }
    if (!print) {
      values[j] = modulus[1];
      continue;
    }
    sink::print_int3(j + 1);
    sink::print_blanks(1);
    print_real_field(z);
    print_real_field(modulus[1]);
    print_real_line(phase[1]);
  }
  return status;
}

namespace {

bool given(int i) { return std::fabs(argument_double(i)) >= 1e-40; }

// The through-focus table's frequency, half-range and step: the arguments or their defaults.
struct focus_scan {
  double frequency, half_range, step;
};
focus_scan through_focus_scan(int k, int direction) {
  double frequency = argument_double(7);
  if (!given(7)) {
    const double sdtf = spot_settings_in_force().mtf_frequency;
    const double c = direction == 0 ? spot_cutoff_x[k] : spot_cutoff_y[k];
    frequency = sdtf >= 1e-40 ? sdtf : 0.1 * axis_nice_scale(c, 1);
  }
  const double half_range = given(8) ? argument_double(8) : default_half_range(frequency);
  return {frequency, half_range, given(9) ? argument_double(9) : 0.2 * half_range};
}

// The focus shifts a table is worked out at: its own, or each step of the scan.
std::vector<double> table_foci(int kind, int k, int direction) {
  if (kind == 0) return {argument_double(6)};
  const focus_scan scan = through_focus_scan(k, direction);
  std::vector<double> foci;
  if (!(std::fabs(scan.step) > 1e-40)) return foci;
  const double count = std::floor(2 * scan.half_range / scan.step + 0.5);
  if (count < 0 || count > 100000) return foci;
  for (int j = 0; j <= static_cast<int>(count); ++j) foci.push_back(-scan.half_range + j * scan.step);
  return foci;
}

// The command's table (kind 0 against frequency, 1 through focus) from the spot diagram as
// it stands: 0, or the status reported.
int table(int kind, bool all, bool diffraction, int k, int direction, int number) {
  int status = 0;
  if (kind == 0) {
    const double dz = argument_double(6);
    const int cutoff_k = diffraction && all ? 0 : k;
    const double f = given(4) ? argument_double(4) : default_frequency(direction, cutoff_k, dz);
    const double d = given(5) ? argument_double(5) : 0.1 * f;
    std::vector<double> none;
    if (diffraction) {
      sink::msg_print(all ? msg_diffraction_all : msg_diffraction, {});
      sink::print_newline();
      print_direction(direction);
      double ry = 0, rx = 0, cutoff = 0;
      spot_centroid(all ? all_wavelengths_index() : k, ry, rx, dz);
      print_table_notes(all, k, frequency_rows);
      status = all ? diffraction_otf_polychromatic(otf_printed, direction, f, d, ry, rx, dz, nullptr, nullptr, cutoff)
                   : diffraction_otf_wavelength(otf_printed, direction, k, f, d, ry, rx, dz, nullptr, nullptr, cutoff);
      otf_ideal_pupil = false;
      if (status == status_prepared) return status;
    } else {
      const int heading = direction == 0 ? (all ? msg_geometric_x_all : msg_geometric_x)
                                         : (all ? msg_geometric_y_all : msg_geometric_y);
      sink::msg_print(heading, {});
      sink::print_newline();
      print_table_notes(all, k, frequency_rows);
      status = geometric_otf(otf_printed, direction, all ? -1 : k, f, d, dz, nullptr, nullptr);
      if (status == 0 && dz != 0) {
        sink::msg_print(msg_focus_shift_label, {});
        sink::print_blanks(11);
        print_real_line(dz);
      }
    }
  } else {
    const int heading = diffraction ? (all ? msg_focus_diffraction_all : msg_focus_diffraction)
                                    : (all ? msg_focus_geometric_all : msg_focus_geometric);
    sink::msg_print(heading, {});
    sink::print_newline();
    print_direction(direction);
    const focus_scan scan = through_focus_scan(k, direction);
    const double frequency = scan.frequency, half_range = scan.half_range, step = scan.step;
    sink::msg_print(msg_frequency, {});
    sink::print_formatted("%s\n", sink::format_number(frequency, 6, 0).c_str());
    print_table_notes(all, k, focus_rows);
    status = through_focus_otf(true, all, diffraction, direction, k, frequency, half_range, step, nullptr);
    otf_ideal_pupil = false;
    if (status == status_prepared) return status;
  }
  return status == 0 ? 0 : report(status, number);
}

}  // namespace

int transfer_function_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int kind = argument_int(0);
  if (argument_int(1) == 1 && spot_single_wavelength()) {
    for (int i : {1, 2})
      if (ccl_value* v = builtin_argument_mut(i); v != nullptr && v->type == ccl_type_int) v->value.i = 0;
  }
  const bool all = argument_int(1) == 1;
  if (kind != 0 && kind != 1) return 0;
  if (kind == 0 && argument_int(1) != 0 && !all) return 0;
  const int number = argument_int(2);
  // The mix weighs each wavelength by its weight: with none to weigh, a table of zeros would
  // read as a lens that transfers nothing, even at frequency 0.
  if (all && !spot_rays_weighed()) return report(msg_spot_rays_unweighed, number);
  int k = spot_wavelength;
  if (!all && number > 0) {
    k = number - 1;
    if (!spot_wavelength_slot(k) || spot_counts[k] <= 0) return report(msg_no_spot_rays, number);
  }
  const int direction = argument_int(3) == 0 ? 0 : 1;
  const bool diffraction = !(std::fabs(spot_opd_pv) > spot_settings_in_force().mtf_pv_limit);
  // The geometric transform weighs the rays: a wavelength of weight 0 has nothing to weigh.
  if (!diffraction && !all && !spot_rays_weighed(k)) return report(msg_spot_rays_unweighed, number);
  // The diffraction table is worked out on a lattice that samples the wavefront at every
  // focus shift it takes; the geometric one takes the rays as they are.
  std::optional<spot_diffraction_lattice> lattice;
  if (diffraction) {
    lattice.emplace(all ? spot_wavelength_slots : k, table_foci(kind, k, direction), 0.0, transfer_step_limit,
                    fewest_transfer_divisions);
    if (lattice->status() != 0) return lattice->status();
  }
  const int status = table(kind, all, diffraction, k, direction, number);
  if (status == 0 && lattice) lattice->finish();
  return status;
}

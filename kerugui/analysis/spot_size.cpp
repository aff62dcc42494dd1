#include "analysis/spot_size.h"

#include <cmath>

#include "analysis/spot_compute.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int msg_title = -2478;
constexpr int msg_columns = -2483, msg_columns_afocal = -2482;

// A real field (a blank and eleven characters) per value.
constexpr std::string_view size_row_start = " *(--|-?\\d)";
const column_layout size_rows{
    "spot size",
    {{0, msg_columns}},
    size_row_start,
    equal_columns(12, {"RMS Y", "RMS X", "RMS R", "AIRY RADIUS", "CENTROID Y", "CENTROID X"})};
const column_layout afocal_size_rows{
    "spot size, afocal",
    {{0, msg_columns_afocal}},
    size_row_start,
    equal_columns(12, {"RMS Y (RAD)", "RMS X (RAD)", "RMS R (RAD)", "AIRY RADIUS", "CENTROID Y", "CENTROID X"})};
constexpr int msg_kind[4] = {0, -2479, -2480, -2481};
constexpr int spot_size_command_number = 777;

double snap(double v) { return std::fabs(v) <= 1e-10 ? 0.0 : v; }

// The shift minimising the RMS size; a spot without slope spread has none (0).
double best_focus(int kind) {
  const double* m = spot_moments;
  double num = 0, den = 0;
  if (kind == 1) {
    num = m[mom_cov_dx] + m[mom_cov_dy];
    den = m[mom_var_dx_slope] + m[mom_var_dy_slope];
  } else if (kind == 2) {
    num = m[mom_cov_dx];
    den = m[mom_var_dx_slope];
  } else {
    num = m[mom_cov_dy];
    den = m[mom_var_dy_slope];
  }
  return std::fabs(den) > 1e-40 ? -num / den : 0.0;
}

double rms_at(double var, double cov, double var_slope, double f) {
  const double v = var + 2.0 * f * cov + f * f * var_slope;
  return v > 0.0 ? std::sqrt(v) : 0.0;
}

}  // namespace

spot_size_figures spot_size_at(int kind, double focus) {
  const double* m = spot_moments;
  spot_size_figures out{};
  if (afocal_mode) {
    out.rms_y = m[mom_var_dy_slope] > 0.0 ? std::sqrt(m[mom_var_dy_slope]) : 0.0;
    out.rms_x = m[mom_var_dx_slope] > 0.0 ? std::sqrt(m[mom_var_dx_slope]) : 0.0;
    out.centroid_y = m[mom_mean_dy_slope];
    out.centroid_x = m[mom_mean_dx_slope];
  } else {
    const bool best = kind >= 1 && kind <= 3;
    double f = best ? best_focus(kind) : focus;
    out.focus = f;
    if (chief_frame_active()) {
      const double cz = chief_frame_cz();
      if (!best) f *= cz;
      else if (std::fabs(cz) >= 1e-40) out.focus = f / cz;
    }
    out.rms_y = rms_at(m[mom_var_dy], m[mom_cov_dy], m[mom_var_dy_slope], f);
    out.rms_x = rms_at(m[mom_var_dx], m[mom_cov_dx], m[mom_var_dx_slope], f);
    const double* c = chief_ray.dir;
    const bool slope = std::fabs(c[2]) >= 1e-40;
    out.centroid_y = m[mom_mean_dy] + f * (m[mom_mean_dy_slope] + (slope ? c[1] / c[2] : 0.0));
    out.centroid_x = m[mom_mean_dx] + f * (m[mom_mean_dx_slope] + (slope ? c[0] / c[2] : 0.0));
  }
  out.rms_r = std::sqrt(out.rms_y * out.rms_y + out.rms_x * out.rms_x);
  return out;
}

void print_spot_size_report(int kind, double focus) {
  const spot_size_figures f = spot_size_at(kind, focus);
  sink::msg_print(msg_title, {});
  if (!afocal_mode && kind >= 1 && kind <= 3) {
    sink::print_blanks(2);
    sink::msg_print(msg_kind[kind], {});
  }
  sink::print_newline();
  print_config_line();
  if (!afocal_mode && std::fabs(f.focus) > 1e-40) {
    sink::msg_print(msg_focus_shift_line, {});
    print_real_line(f.focus);
  }
  print_column_headings(afocal_mode ? afocal_size_rows : size_rows);
  sink::print_newline();
  print_real_field(snap(f.rms_y));
  print_real_field(snap(f.rms_x));
  print_real_field(snap(f.rms_r));
  print_real_field(spot_wavelength_slot(spot_wavelength) ? airy_radius[spot_wavelength] : 0.0);
  print_real_field(snap(f.centroid_y));
  print_real_line(snap(f.centroid_x));
}

int spot_size_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  print_spot_size_report(argument_int(0), argument_double(1));
  return 0;
}

int spot_diagram_and_size_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const bool best = argument_int(0) != 0;
  const int direction = argument_int(1);
  const double focus = argument_double(2);
  if (best && (direction < 0 || direction > 2)) return status_cancelled;
  const int kind = best ? 3 - direction : 0;
  ccl_value* first = builtin_argument_mut(0);
  ccl_value* second = builtin_argument_mut(1);
  if (first == nullptr || second == nullptr) return status_cancelled;
  first->type = ccl_type_int;
  first->value.i = kind;
  first->origin = 0;
  second->type = ccl_type_double;
  second->value.d = focus;
  second->origin = 0;
  ccl_nargs = best ? 1 : 2;
  ccl_command = spot_size_command_number;
  submit_current_command();
  print_spot_size_report(kind, focus);
  return 0;
}

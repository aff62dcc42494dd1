#include "analysis/spot_command.h"

#include <algorithm>
#include <cmath>

#include "analysis/focus_reports.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_print.h"
#include "analysis/spot_size.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int spd_command_number = 776;
constexpr int list_apodisation_words = 1223, list_wavelength_words = 1224;

bool given(int i) { return typed_in_call(builtin_argument(i)); }

void write_int(int i, int value) {
  if (ccl_value* v = builtin_argument_mut(i); v != nullptr && v->type == ccl_type_int) v->value.i = value;
}

void write_double(int i, double value) {
  if (ccl_value* v = builtin_argument_mut(i); v != nullptr && v->type == ccl_type_double) v->value.d = value;
}

}  // namespace

int spot_diagram_command() {
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  // Only the spot-diagram command generates rays here: no other command number reaching
  // this slot may leave an empty store marked valid.
  if (ccl_command != spd_command_number) return status_cancelled;
  const spot_settings_record& s = spot_settings_in_force();
  const double divisions = given(2) && argument_double(2) != 0.0 ? argument_double(2) : s.grid_divisions;
  if (const int status = check_grid_divisions(divisions); status != 0) return status;
  prepare_spot_store(divisions);
  int poly = argument_int(0);
  if (!given(0)) {
    spot_wavelength = chief_ray.wavelength;
    poly = s.polychromatic && num_wavelengths >= 2;
  } else if (poly == 0) {
    // A typed wavelength number counts from 1; 0 or none is the chief ray's own.
    const int number = given(3) ? argument_int(3) : 0;
    spot_wavelength = number == 0 ? chief_ray.wavelength : number - 1;
  } else {
    spot_wavelength = chief_ray.wavelength;
  }
  if (poly != 0 && num_wavelengths < 2) poly = 0;
  if (poly != 0) spot_wavelength = chief_ray.wavelength;
  spot_all_wavelengths = poly != 0;
  write_int(0, poly);

  sink::msg_print(msg_object_point, chief_ray.fby, chief_ray.fbx, chief_ray.fbz);
  sink::print_formatted(" %s ", choice_word_upper(list_wavelength_words, poly != 0 ? 1 : 0).c_str());
  const bool apod_given = given(1);
  spot_apodised = !(argument_int(1) == 0 && (apod_given || s.apod_kind == 0));
  double size_y = s.apod_size_y, size_x = s.apod_size_x;
  if (!spot_apodised) {
    sink::print_newline();
  } else {
    if (s.apod_kind != 0) write_int(1, 1);
    sink::print_formatted("%s\n", choice_word_upper(list_apodisation_words, 1).c_str());
    if (apod_given && given(4)) size_y = argument_double(4);
    if (apod_given && given(5)) size_x = argument_double(5);
    write_double(4, size_y);
    write_double(5, size_x);
    if (spot_apodisation_scale(size_y, size_x, s.apod_kind, apodization_scale) != 0) {
      invalidate_spot_diagram();
      sink::msg_format(msg_zero_apodisation, {});
      return status_prepared;
    }
  }
  sink::msg_print(msg_spot_grid, {});
  print_real_line(divisions);
  if (poly == 0) {
    print_int_note(spot_wavelength + 1);
    sink::print_newline();
  }
  sink::msg_print(msg_spot_weights, {});
  sink::print_newline();
  const int count = std::min<int>(num_wavelengths, spot_wavelength_slots);
  print_wavelength_columns(spot_weight_rows, count, [](int k) { print_real_field(wavelength_table[k].weight); });
  if (spot_apodised) {
    sink::msg_print(s.apod_kind == 2 ? msg_apod_na : msg_apod_sizes, {});
    print_real_field(size_y);
    print_real_line(size_x);
  }

  spot_ray_sums sums;
  const int status = generate_spot_rays(sums);
  if (status != 0) {
    invalidate_spot_diagram();
    return report_generator_failure(status);
  }
  ccl_flag_clear(flag_spot_results_valid);
  ccl_flag_clear(flag_spot_store_valid);
  spot_statistics(sums);
  ccl_flag_set(flag_spot_diagram_valid);

  sink::msg_print(msg_rays, {});
  sink::print_newline();
  print_wavelength_columns(spot_ray_count_rows, count, [](int k) {
    const int n = spot_half_pupil ? 2 * spot_counts[k] : spot_counts[k];
    if (n < 1000) sink::print_blanks(1);
    sink::print_int3(n);
    sink::print_blanks(8);
  });
  const double energy = spot_moments[mom_weight_sum];
  sink::msg_print(msg_percent, {});
  print_real_line(spot_total_weight > 0.0 ? 100.0 * energy / spot_total_weight : 0.0);
  print_spot_size_report(0, 0.0);
  if (spot_wavelength_slot(spot_wavelength) && spot_counts[spot_wavelength] > 0)
    print_spot_focus_report(1, spot_wavelength, 0.0, 0.0, 0.0);
  return 0;
}

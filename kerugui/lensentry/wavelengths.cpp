// The wavelengths command: the whole set, the weights, or one wavelength or weight.

#include <cmath>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sub_sheets.h"

namespace {

constexpr int cmd_wv = 494, cmd_ww = 495, cmd_wavelength = 496, cmd_weight = 497;
constexpr int msg_wavelength_capacity = -501;
constexpr int msg_wavelengths = -542, msg_weights = -543;
constexpr int msg_wavelength_set = -544, msg_weight_set = -545;
constexpr int max_arguments = 24;

}  // namespace

// The set-up marks a table glass it has resolved as kind 6.
bool wavelengths_held_by_table_glass() {
  for (int s = 1; s <= image_surface; ++s) {
    const surface_record& r = surface_at(s);
    if (r.medium_kind != medium_table_unresolved && r.medium_kind != medium_table_resolved) continue;
    const int k = find_glass_table_entry(r.glass_name);
    if (k < 0) continue;
    const std::vector<double>& values = glass_table[static_cast<std::size_t>(k)].model_values;
    if (!values.empty() && std::fabs(values[0]) != 1.0) return true;
  }
  return false;
}

double default_wavelength() {
  const double w = std::fabs(pref_real(pref_wavelength_default, 0));
  return w > 0 && w <= 100 ? w : 0.58756;
}

namespace {

void print_column(int message, bool weights) {
  sink::msg_print(message, {});
  for (int k = 0; k < num_wavelengths; ++k) {
    if (k > 0) sink::print_blanks(12);
    sink::print_number(weights ? wavelength_table[k].weight : wavelength_table[k].wavelength);
    sink::print_newline();
  }
}

int replace_set() {
  if (!flag(flag_lens_entry_open) && !flag(flag_setup_suspended) && wavelengths_held_by_table_glass()) {
    sink::msg_box(msg_table_glass_indices, {});
    return 1;
  }
  if (!arg_supplied(0)) return 0;
  current_wavelength = 0;
  int stored = 0;
  bool over = false;
  for (int i = 0; i < max_arguments && arg_supplied(i); ++i) {
    if (i >= wavelength_capacity) {
      over = true;
      break;
    }
    // A wavelength that cannot be takes the default; the others stand as given.
    double w = argument_double(i);
    if (!(w > 0)) {
      sink::msg_box(msg_default_wavelength, {});
      w = default_wavelength();
    }
    wavelength_table[i] = {w, 1.0};
    stored = i + 1;
  }
  num_wavelengths = stored;
  print_column(msg_wavelengths, false);
  if (over) sink::msg_box(msg_wavelength_capacity, {wavelength_capacity});
  return 0;
}

void set_weights() {
  if (arg_supplied(0)) {
    // A negative weight leaves that weight as it was; the others are set.
    for (int i = 0; i < num_wavelengths && i < max_arguments; ++i) {
      if (!arg_supplied(i)) continue;
      const double v = argument_double(i);
      if (v >= 0) wavelength_table[i].weight = v;
      else sink::msg_box(msg_negative_wavelength_weight, {v});
    }
  }
  print_column(msg_weights, true);
}

// 0, 1 (nothing given), or status_prepared for a number outside the table.
int set_one(bool weight) {
  if (!arg_is_int(0) || !(arg_is_real(1) || arg_is_int(1))) return 1;
  const int n = argument_int(0);
  const double v = argument_double(1);
  if (const int refusal = refuse_outside(n, 1, wavelength_capacity)) return refusal;
  if (weight ? v < 0 : v <= 0) {
    sink::msg_format(weight ? msg_negative_wavelength_weight : msg_default_wavelength, {v});
    return status_prepared;
  }
  const int p = n - 1;
  if (p < num_wavelengths) {
    (weight ? wavelength_table[p].weight : wavelength_table[p].wavelength) = v;
  } else {
    const double first = wavelength_table[0].wavelength;
    for (int k = num_wavelengths; k < p; ++k) wavelength_table[k] = {first, 0.0};
    wavelength_table[p] = weight ? wavelength_entry{first, v} : wavelength_entry{v, 1.0};
    num_wavelengths = n;
  }
  sink::msg_print(weight ? msg_weight_set : msg_wavelength_set, {n});
  sink::print_blanks(1);
  sink::print_number(v);
  sink::print_newline();
  return 0;
}

}  // namespace

int wavelengths_command() {
  int status = 0;
  {
    quiet_when_generated quiet;
    switch (ccl_command) {
      case cmd_wv: status = replace_set(); break;
      case cmd_ww: set_weights(); break;
      case cmd_wavelength: status = set_one(false); break;
      case cmd_weight: status = set_one(true); break;
      default: break;
    }
  }
  if (status == 1 && ccl_command == cmd_wv) return 0;
  if (status != 0) return status;
  glass_table_changed = 1;
  item_dimensions_stale = 1;
  tolerance_tables_stale = 1;
  // Inside typed entry END re-fits the gradient media once the wavelengths are settled.
  const bool wait = typed_entry_open();
  if (!wait) refit_gradient_media(false);
  return setup_or_wait(wait);
}

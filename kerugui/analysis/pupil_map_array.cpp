#include "analysis/pupil_map_array.h"

#include <algorithm>

#include "analysis/output_arguments.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "analysis/wavefront_grid.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "numerics/memory.h"

namespace {

constexpr int msg_afocal_best_focus = -2310;
constexpr double empty_cell = 1e20;

struct map_results {
  double low = 0, high = 0, rms = 0, x = 0, y = 0, focus = 0;
};

// The map size: odd sizes take the next even one, and the map must fit the array both ways.
int map_size(int requested, const ccl_value* array) {
  int n = requested + (requested & 1);
  if (!array || array->type != ccl_type_double || array->dim1 <= 0 || !array->value.p) return 0;
  const int rows = array->dim1, columns = array->dim2 > 0 ? array->dim2 : 1;
  return std::min({n, rows - rows % 2, columns - columns % 2});
}

int formatted(int status) {
  if (status != 0 && status != status_prepared) {
    sink::msg_format(status);
    return status_prepared;
  }
  return status;
}

// The map of wavelength w on the n-division lattice the spot diagram now holds.
int fill_map(int number, int n, int kind, map_results& r, ccl_value* array) {
  const int w = spot_wavelength_of(number);
  if (number < 0 || !spot_wavelength_slot(w) || spot_counts[w] <= 0) {
    sink::msg_format(msg_no_spot_rays, number == 0 ? w + 1 : number);
    return status_prepared;
  }
  double** grid = alloc_matrix<double>(n, n);
  if (!grid) return formatted(status_no_room);
  for (int i = 0; i < n; ++i) std::fill(grid[i], grid[i] + n, empty_cell);
  double pv = 0, aspect = 1;
  int status = fill_wavefront_grid(w, n, kind, 0, grid, r.low, r.high, r.x, r.y, r.focus, pv, aspect, r.rms);
  if (status == 0) {
    auto* cells = static_cast<double*>(array->value.p);
    const int columns = array->dim2 > 0 ? array->dim2 : 1;
    for (int i = 0; i < n; ++i) std::copy(grid[i], grid[i] + n, cells + static_cast<std::ptrdiff_t>(i) * columns);
  }
  free_matrix(grid);
  const double waves = opd_in_waves ? 1000 * lens_unit_mm / wavelength_table[w].wavelength : 1.0;
  r.low *= waves;
  r.high *= waves;
  return formatted(status);
}

}  // namespace

int pupil_map_array_command() {
  const int kind = argument_int(0), number = argument_int(1);
  ccl_value* array = builtin_argument_mut(9);
  const int n = map_size(argument_int(2), array);
  map_results r;
  if (kind == wavefront_ref_given) r.x = argument_double(6), r.y = argument_double(7);
  if (kind != wavefront_ref_best_focus) r.focus = argument_double(8);
  int status = 0;
  if (afocal_mode && kind == wavefront_ref_best_focus) {
    sink::msg_format(msg_afocal_best_focus);
    status = status_prepared;
  } else {
    spot_settings_record& settings = spot_settings_in_force();
    const double divisions = settings.grid_divisions;
    const bool changed = divisions != n;
    settings.grid_divisions = n;
    if (changed) ccl_flag_clear(flag_spot_diagram_valid);
    status = formatted(ensure_spot_diagram());
    if (status == 0) status = fill_map(number, n, kind, r, array);
    settings.grid_divisions = divisions;
    // A lattice of the map's own size is not the one the settings ask for.
    if (changed) ccl_flag_clear(flag_spot_diagram_valid);
  }
  set_output_double(3, r.low);
  set_output_double(4, r.high);
  set_output_double(5, r.rms);
  set_output_double(6, r.x);
  set_output_double(7, r.y);
  set_output_double(8, r.focus);
  return status;
}

#include "lens/preference_bounds.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/base.h"
#include "lens/lens_constants.h"
#include "lens/spot_ray_capacity.h"
#include "lens/surface_array.h"
#include "numerics/numerics.h"

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();
constexpr int msg_outside_bounds = -3903;
constexpr int msg_below_bound = -3902;

struct pref_bounds {
  double lowest;
  double highest;  // infinity: no upper bound
};

struct bounded_preference {
  int index;
  pref_bounds bounds;
};

// Capacities are sized so that count times element size fits a 32-bit block; a lens needs
// an object surface, one surface and the image surface. Wavelengths run from soft X-rays to
// the far infrared, in micrometres. Scales are positive sizes (0: chosen by the plot), the
// smallest scale above what the program takes for zero. The next tip is an index saved
// as the index after it, which must still be a whole number of the file.
constexpr bounded_preference bounded_preferences[] = {
    {pref_graphics_scale, {0, unbounded}},
    {pref_graphics_current_scale, {0, unbounded}},
    {pref_graphics_minimum_scale, {1e-40, unbounded}},
    {pref_max_variables, {0, 10000}},
    {pref_max_operands, {0, 10000}},
    {pref_startup_tip_number, {0, 2147483646}},
    {pref_wavelength_default, {shortest_wavelength, longest_wavelength}},
    {pref_weight_default, {0, largest_weight}},
    {pref_ray_arrow_length, {0, unbounded}},
    {pref_oprd_maxconops, {1, 10000}},
    {pref_max_surfaces, {2, 32766}},
    {pref_max_wavelengths, {1, 10000}},
    {pref_max_spd_rays, {1, max_spot_ray_capacity}},
    {pref_graphics_pen_width, {0, unbounded}},
    {pref_matrix_sizes, {1, largest_work_matrix}},
};

// The bounds of a numeric preference; none for one without bounds.
std::optional<pref_bounds> pref_value_bounds(int index) {
  for (const bounded_preference& b : bounded_preferences)
    if (b.index == index) return b.bounds;
  return std::nullopt;
}

}  // namespace

std::string refused_value_text(double value) {
  value = shown_number(value);
  char text[64];
  // Whole numbers as typed (a million, not 1e+06); others in the shortest text of the value
  // to twelve significant digits, as many as a typed number keeps and fewer than the rounding
  // of a product shows.
  const bool whole = value == std::trunc(value) && std::fabs(value) < 1e15;
  const auto written = whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                             : std::to_chars(text, text + sizeof text, round_significant(value, 12));
  return std::string(text, written.ptr);
}

bool pref_value_allowed(int index, double value) {
  const std::optional<pref_bounds> bounds = pref_value_bounds(index);
  return !bounds || (value >= bounds->lowest && value <= bounds->highest);
}

int refuse_pref_value(int index, const std::string& name, double value) {
  if (pref_value_allowed(index, value)) return 0;
  const pref_bounds bounds = *pref_value_bounds(index);
  return refuse_value_outside(name, value, bounds.lowest, bounds.highest);
}

int refuse_value_outside(const std::string& name, double value, double lowest, double highest) {
  if (value >= lowest && value <= highest && std::isfinite(value)) return 0;
  const std::string value_text = refused_value_text(value), lowest_text = refused_value_text(lowest);
  if (std::isinf(highest)) sink::msg_format(msg_below_bound, {name, lowest_text, value_text});
  else sink::msg_format(msg_outside_bounds, {name, lowest_text, refused_value_text(highest), value_text});
  return status_prepared;
}

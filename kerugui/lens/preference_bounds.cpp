#include "lens/preference_bounds.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/base.h"
#include "lens/lens_constants.h"
#include "lens/spot_ray_capacity.h"
#include "lens/surface_array.h"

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
// the far infrared, in micrometres.
constexpr bounded_preference bounded_preferences[] = {
    {pref_wavelength_default, {0.001, 1000}},
    {pref_weight_default, {0, unbounded}},
    {pref_ray_arrow_length, {0, unbounded}},
    {pref_oprd_maxconops, {1, 10000}},
    {pref_max_surfaces, {2, 32766}},
    {pref_max_wavelengths, {1, 10000}},
    {pref_max_spd_rays, {1, max_spot_ray_capacity}},
    {pref_graphics_pen_width, {0, unbounded}},
    {pref_matrix_sizes, {1, largest_work_matrix}},
};

// Numbers as typed: whole numbers without a fraction or an exponent.
std::string shortest_text(double value) {
  char text[64];
  const bool whole = value == std::trunc(value) && std::fabs(value) < 1e15;
  const auto written = whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                             : std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// The bounds of a numeric preference; none for one without bounds.
std::optional<pref_bounds> pref_value_bounds(int index) {
  for (const bounded_preference& b : bounded_preferences)
    if (b.index == index) return b.bounds;
  return std::nullopt;
}

}  // namespace

bool pref_value_allowed(int index, double value) {
  const std::optional<pref_bounds> bounds = pref_value_bounds(index);
  return !bounds || (value >= bounds->lowest && value <= bounds->highest);
}

int refuse_pref_value(int index, const std::string& name, double value) {
  if (pref_value_allowed(index, value)) return 0;
  const pref_bounds bounds = *pref_value_bounds(index);
  const std::string value_text = shortest_text(value), lowest = shortest_text(bounds.lowest);
  if (std::isinf(bounds.highest)) sink::msg_format(msg_below_bound, {name, lowest, value_text});
  else sink::msg_format(msg_outside_bounds, {name, lowest, shortest_text(bounds.highest), value_text});
  return status_prepared;
}

#include "analysis/geometric_energy.h"

#include <algorithm>
#include <cmath>

#include "analysis/spot_compute.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "numerics/memory.h"

namespace {

constexpr int command_encircled = 781;
constexpr int msg_circle_title = -2511, msg_circle_columns = -2512;
constexpr int msg_square_title = -2624, msg_square_columns = -2625;
constexpr int msg_energy_step_too_small = -2573;
// The most rows a table lists: a step of 1e-4 in the fraction, finer than any spot diagram's
// rays resolve.
constexpr double most_energy_rows = 10000;

// The fraction and the radius or side, each a real field (a blank and eleven characters).
const column_layout circle_rows{
    "geometric encircled energy", {{0, msg_circle_columns}}, " *(--|-?\\d)", {{"FRACTION", 12}, {"RADIUS", 12}}};
const column_layout square_rows{
    "geometric ensquared energy", {{0, msg_square_columns}}, " *(--|-?\\d)", {{"FRACTION", 12}, {"SIDE", 12}}};

// Distances of the rays from the centroid at focus z, sorted, and their cumulative energy:
// d[0] = E[0] = 0, entries 1 .. n, then the last repeated. The arrays hold max(n, 1) + 2.
struct sorted_energy {
  int n = spot_ray_count;
  double* d = static_cast<double*>(mem_alloc(std::max(n, 1) + 2, sizeof(double)));
  double* e = static_cast<double*>(mem_alloc(std::max(n, 1) + 2, sizeof(double)));
  sorted_energy() = default;
  sorted_energy(const sorted_energy&) = delete;
  sorted_energy& operator=(const sorted_energy&) = delete;
  ~sorted_energy() {
    mem_free(d);
    mem_free(e);
  }
  bool ok() const { return d != nullptr && e != nullptr; }

  void fill(bool encircled, double z) {
    std::int32_t* order = spot_sort_index + 1;
    for (int i = 0; i < n; ++i) {
      double x = 0, y = 0;
      spot_ray_position(0, i, x, y, z);
      e[i] = encircled ? std::hypot(x, y) : std::max(std::fabs(x), std::fabs(y));
      order[i] = i;
    }
    std::sort(order, order + n, [&](int a, int b) { return e[a] < e[b]; });
    for (int k = 1; k <= n; ++k) d[k] = e[order[k - 1]];
    d[0] = e[0] = 0;
    for (int k = 1; k <= n; ++k) {
      const double w = spot_rays[order[k - 1]].weight;
      e[k] = e[k - 1] + w * w;
    }
    for (int k = n + 1; k < std::max(n, 1) + 2; ++k) {
      d[k] = d[k - 1];
      e[k] = e[k - 1];
    }
  }

  // Distance holding the energy t: interpolated between the midpoints around the group of
  // equal distances that the search index k has reached, never past the last ray.
  double distance(double t, int& k) const {
    const int last = std::max(n, 1);
    for (;;) {
      const int start = std::max(k, 1);
      int l = start;
      while (l != 1 && l != n && d[l] - d[l - 1] <= 1e-40) --l;
      int m = start;
      while (m < n && d[m + 1] - d[m] <= 1e-40) ++m;
      const double a = (d[l] + d[l - 1]) / 2, b = (d[m] + d[m + 1]) / 2;
      const double low = e[l - 1], high = e[std::min(m, last)];
      if (high - t < -1e-6 && k < last) {
        ++k;
        continue;
      }
      return std::fabs(low - high) >= 1e-40 ? a + (b - a) * (t - low) / (high - low) : a;
    }
  }
};

}  // namespace

int energy_curve_from_spots(int steps, bool encircled, double z, std::vector<double>& values,
                            std::vector<double>* distances, std::vector<double>* cumulative) {
  sorted_energy curve;
  if (!curve.ok()) return status_no_room;
  curve.fill(encircled, z);
  const double scale = encircled ? 1.0 : 2.0;
  values.assign(std::max(steps, 0) + 1, 0.0);
  int k = 1;
  double f = 0;
  for (int j = 1; j <= steps; ++j) {
    f += 1.0 / steps;
    values[j] = scale * curve.distance(spot_moments[mom_weight_sum] * f, k);
  }
  if (distances != nullptr) distances->assign(curve.d, curve.d + curve.n + 2);
  if (distances != nullptr && !encircled)
    for (double& v : *distances) v *= 2;
  if (cumulative != nullptr) cumulative->assign(curve.e, curve.e + curve.n + 2);
  return 0;
}

int geometric_energy_command() {
  const bool encircled = ccl_command == command_encircled;
  const ccl_value* fraction = builtin_argument(0);
  const double step = argument_double(0), z = argument_double(1);
  // Any positive step is the user's: one too fine to list (1e-300 too) is refused, not
  // taken as none; 0 and negative steps give the ten tenths.
  const bool step_given = fraction != nullptr && typed_in_call(fraction) && step > 0;
  const double rows = step_given ? std::floor(1.0 / step + 0.5) : 10;
  if (rows > most_energy_rows) {
    sink::msg_format(msg_energy_step_too_small, {step, 1 / most_energy_rows, most_energy_rows});
    return status_prepared;
  }
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  // Each ray's energy is its weight squared: with every weight 0 each fraction would lie at
  // the same radius.
  if (!spot_rays_weighed()) {
    sink::msg_format(msg_spot_rays_unweighed, {});
    return status_prepared;
  }
  sink::msg_print(encircled ? msg_circle_title : msg_square_title, {});
  sink::print_newline();
  print_config_note();
  print_column_headings(encircled ? circle_rows : square_rows);
  sink::print_newline();
  const int steps = static_cast<int>(rows);
  std::vector<double> values;
  if (energy_curve_from_spots(steps, encircled, z, values) != 0) {
    sink::msg_format(status_no_room, {});
    return status_prepared;
  }
  double f = 0;
  for (int j = 1; j <= steps; ++j) {
    f += 1.0 / steps;
    print_real_field(f);
    print_real_line(values[j]);
  }
  if (std::fabs(z) > 1e-40 && !afocal_mode) {
    sink::msg_print(msg_focus_shift_line, {});
    print_real_line(z);
  }
  return 0;
}

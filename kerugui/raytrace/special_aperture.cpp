#include <cmath>
#include <numbers>

#include "raytrace/ray_trace.h"

namespace {

bool inside_shape(const special_aperture& a, double x, double y) {
  if (a.sa_kind <= 2) {
    // Half widths carry a relative margin of 1e-6 so a point on the edge counts as inside.
    const double hx = (a.sa_x[1] - a.sa_x[0]) * 0.5000005;
    const double hy = (a.sa_y[1] - a.sa_y[0]) * 0.5000005;
    double dx = x - (a.sa_x[0] + a.sa_x[1]) / 2.0;
    double dy = y - (a.sa_y[0] + a.sa_y[1]) / 2.0;
    if (a.sa_rotation != 0.0) {
      const double t = a.sa_rotation * std::numbers::pi / 180.0;
      const double c = std::cos(t), s = std::sin(t);
      const double rx = dx * c + dy * s;
      dy = dy * c - dx * s;
      dx = rx;
    }
    if (a.sa_kind == 2) return -hy <= dy && dy <= hy && -hx <= dx && dx <= hx;
    if (std::fabs(hx) < 1e-40 || std::fabs(hy) < 1e-40) return false;
    return (dx / hx) * (dx / hx) + (dy / hy) * (dy / hy) <= 1.0;
  }
  const int count = a.sa_kind == 3 ? 3 : 4;
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    const double c = (a.sa_y[j] - a.sa_y[i]) * (x - a.sa_x[i]) - (a.sa_x[j] - a.sa_x[i]) * (y - a.sa_y[i]);
    if (a.sa_turn ? c < 0.0 : c > 0.0) return false;
  }
  return true;
}

}  // namespace

int special_aperture_test(const surface_record& surface, double x, double y) {
  const special_aperture* entries = surface.special_apertures;
  const int count = entries != nullptr ? surface.special_aperture_count : 0;
  int result = 0;
  bool more = count > 0;
  int group = 0;
  while (more) {
    int state = -1;
    bool have_next = false;
    int next = 0;
    for (int i = 0; i < count; ++i) {
      const special_aperture& a = entries[i];
      if (a.sa_group != group) {
        if (a.sa_group > group && (!have_next || a.sa_group < next)) {
          next = a.sa_group;
          have_next = true;
        }
        continue;
      }
      if (state == 2 || (state == 4 && a.sa_option == 4)) continue;
      const bool inside = inside_shape(a, x, y);
      if (inside && a.sa_option == 1) return 1;
      if (inside && a.sa_option == 2) state = 2;
      else if (!inside && a.sa_option == 4) state = 4;
      else if (state < 1) state = 0;
    }
    if (state == 0) return 0;
    if (state == 2 || state == 4)
      if (!(result == 2 && state == 4)) result = state;
    group = next;
    more = have_next;
  }
  return result;
}

// One section line of the surface being drawn: up to two half-profiles from the centre of its
// outline to its edge, sampled finely enough to look smooth, broken by a central obstruction,
// hatched on the back of a marked mirror, each ended by the element edge.

#include <algorithm>
#include <cmath>

#include "drawing/drawing_state.h"
#include "drawing/iges_writer.h"
#include "lens/lens.h"

namespace {

constexpr double step_angle = 0.0349065850399;  // a little over 2 degrees
constexpr double tick_across = 0.3321611318837033, tick_along = 0.943222657947601;

struct obstruction_box {
  bool present = false;
  double top = 0, bottom = 0, right = 0, left = 0;
  bool inside(double x, double y) const { return present && bottom < y && y < top && left < x && x < right; }
};

obstruction_box box_for(double x0, double y0) {
  obstruction_box b;
  const surface_outline& o = current_outline;
  if (!o.obstruction) return b;
  b.present = true;
  const double(*p)[3] = o.obstruction_points;
  b.top = p[1][1];
  b.bottom = p[3][1];
  b.right = p[2][0];
  b.left = p[4][0];
  if (o.obstruction->sa_kind != 2) {
    const double ox = p[0][0], oy = p[0][1];
    const double a = (b.right - b.left) / 2, bb = (b.top - b.bottom) / 2;
    const double k = std::fabs(ox - x0), l = std::fabs(oy - y0);
    if (k < a && k > 1e-40) {
      const double h = bb * std::sqrt(1 - (k / a) * (k / a));
      b.top = oy + h;
      b.bottom = oy - h;
    }
    if (l < bb && l > 1e-40) {
      const double h = a * std::sqrt(1 - (l / bb) * (l / bb));
      b.right = ox + h;
      b.left = ox - h;
    }
  }
  return b;
}

struct hatch_offset {
  double across = 0, along = 0;
};

class half_profile {
 public:
  half_profile(int axis, int end_index, int steps, const hatch_offset* hatch)
      : axis_(axis), end_(end_index), steps_(steps), hatch_(hatch) {}

  void draw() {
    const surface_outline& o = current_outline;
    const double x0 = o.points[0][0], y0 = o.points[0][1];
    const double t = axis_ == 1 ? y0 : x0;
    const double end = axis_ == 1 ? o.points[end_][1] : o.points[end_][0];
    const obstruction_box box = box_for(x0, y0);
    bool was_inside = box.inside(x0, y0);
    if (!was_inside) {
      start(x0, y0);
      tick(x0, y0, 0);
    }
    for (int j = 1; j <= steps_; ++j) {
      const double c = t + (static_cast<double>(j) / steps_) * (end - t);
      const double x = axis_ == 1 ? x0 : c, y = axis_ == 1 ? c : y0;
      const bool inside = box.inside(x, y);
      if (inside && !was_inside) {
        const double bx = axis_ == 1 ? x0 : (end > t ? box.left : box.right);
        const double by = axis_ == 1 ? (end > t ? box.bottom : box.top) : y0;
        vertex(bx, by);
        tick(bx, by, j);
      } else if (!inside && was_inside) {
        const double bx = axis_ == 1 ? x0 : (end > t ? box.right : box.left);
        const double by = axis_ == 1 ? (end > t ? box.top : box.bottom) : y0;
        start(bx, by);
      }
      if (!inside) {
        vertex(x, y);
        tick(x, y, j);
      }
      was_inside = inside;
    }
    cad_polyline_end();
    draw_element_edge(end_);
  }

 private:
  void start(double x, double y) {
    cad_polyline_start(local_to_global(drawing_surface, x, y, surface_sag(drawing_surface, x, y)));
  }
  void vertex(double x, double y) {
    cad_polyline_vertex(local_to_global(drawing_surface, x, y, surface_sag(drawing_surface, x, y)));
  }
  // A hatch tick from a drawn point, after which the line goes on from the point itself.
  void tick(double x, double y, int j) {
    if (!hatch_ || !(steps_ < 22 || j % 3 == 0)) return;
    const double z = surface_sag(drawing_surface, x, y);
    const double tx = x + (axis_ == 1 ? 0 : hatch_->across), ty = y + (axis_ == 1 ? hatch_->across : 0);
    cad_polyline_vertex(local_to_global(drawing_surface, tx, ty, z + hatch_->along));
    cad_polyline_start(local_to_global(drawing_surface, x, y, z));
  }

  int axis_, end_, steps_;
  const hatch_offset* hatch_;
};

}  // namespace

int profile_steps(double h, double curvature, bool sampled_shape, bool hatched, int points_per_profile) {
  int n;
  if (sampled_shape) {
    n = points_per_profile > 2 ? points_per_profile : 2;
  } else {
    double x = std::fabs(h * curvature);
    if (x > 1) x = x / (1.01 * x);
    const double j = 2 * std::asin(x);
    n = j <= step_angle ? 1 : static_cast<int>(std::floor(j / step_angle));
  }
  if (hatched && n < 21) n = 21;
  return n;
}

namespace {

// In IGES output a sphere, conic or table profile is stored as its exact curve; the element
// edges are drawn from the ends of the halves as usual. False when the profile is sampled.
bool store_exact_profile(int axis) {
  const surface_outline& o = current_outline;
  const surface_record& r = surface_array[drawing_surface];
  if (cad_output_mode != cad_iges || pref_bool(pref_debug_mode) || o.obstruction) return false;
  const int shape = r.surface_type;
  const bool table = shape == 9 && r.table_data && r.table_data->point_count >= 2;
  if (shape != 1 && shape != 4 && !table) return false;
  iges_writer(12);
  const int c = axis == 1 ? 1 : 0;
  const int plus = axis == 1 ? 1 : 2, minus = axis == 1 ? 3 : 4;
  const bool named_half = profile_halves[(axis == 1 ? plus : minus) - 1] != 0;
  const int tag = shape == 1 ? 100 : shape == 4 ? 104 : static_cast<int>(r.table_data->point_count);
  const int code = (shape == 1 ? -2 : shape == 4 ? -4 : -6) + (axis == 1 ? 1 : 0);
  iges_store_profile(tag, code, drawing_surface, o.points[plus][c], o.points[minus][c], named_half ? 1 : -1);
  for (const int end : {plus, minus})
    if (profile_halves[end - 1]) draw_element_edge(end);
  return true;
}

}  // namespace

void draw_surface_profile(int axis, double curvature, int side) {
  if (store_exact_profile(axis)) return;
  const surface_outline& o = current_outline;
  const surface_record& r = surface_array[drawing_surface];
  const int c = axis == 1 ? 1 : 0;  // coordinate along the profile
  const int plus = axis == 1 ? 1 : 2, minus = axis == 1 ? 3 : 4;
  hatch_offset offset;
  if (side != 0) {
    const double span = o.points[plus][c] - o.points[minus][c];
    const double h = std::fabs(0.03 * span);
    offset = std::fabs(span * curvature) > 1 ? hatch_offset{0, h} : hatch_offset{tick_across * h, tick_along * h};
    if (side == -1) offset = {-offset.across, -offset.along};
  }
  const bool sampled = r.surface_type >= 3 || r.FRN;
  for (const int end : {plus, minus}) {
    if (!profile_halves[end - 1]) continue;
    const int points = current_drawing_conditions().dlpp;
    int n = profile_steps(o.points[end][c], curvature, sampled, side != 0, points);
    // A CAD file is looked at under any zoom: a curved profile there is never coarser than
    // the drawing conditions' points per profile, though two-degree steps look smooth on screen.
    if (cad_output_mode != cad_screen && !sampled && curvature != 0)
      n = std::max(n, profile_steps(o.points[end][c], curvature, true, side != 0, points));
    half_profile(axis, end, n, side != 0 ? &offset : nullptr).draw();
  }
}

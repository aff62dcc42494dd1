// The aperture-stop symbol of the plan and elevation sections: ticks at the stop's vertex and
// the iris at the edge of its aperture, in the stop surface's own frame.

#include <cmath>

#include "drawing/drawing_state.h"
#include "graphics/graphics.h"
#include "lens/lens.h"

namespace {

// A quarter turn about the axis: the stop's x and y axes trade places.
bool turned(const surface_record& r) {
  const double* g = r.global_frame;
  const auto near = [](double v, double w) { return std::fabs(v - w) < 1e-10; };
  return near(g[0], 0) && near(g[2], 0) && near(g[5], 0) && near(g[6], 0) && near(g[8], 0) && near(g[9], 0) &&
         near(g[10], 1) && ((near(g[1], -1) && near(g[4], 1)) || (near(g[1], 1) && near(g[4], -1)));
}

void mark(int s, const point3& p, const point3& q) {
  cad_polyline_start(local_to_global(s, p[0], p[1], p[2]));
  cad_polyline_vertex(local_to_global(s, q[0], q[1], q[2]));
}

}  // namespace

void draw_aperture_stop_marker() {
  arrows_suppressed = true;
  const int s = stop_surface;
  if (s < 0 || s > image_surface) return;
  const double r = surface_array[s].AP;
  if (r <= 0) {
    if (cad_output_mode != cad_screen) return;
    const point3 v = apply_lens_view(local_to_global(s, 0, 0, 0));
    gfx_move(v[0], v[1]);
    gfx_marker(1, 1.0);
    gfx_flush(0);
    return;
  }
  const double d = 0.05 * r;
  const bool quarter = turned(surface_array[s]);
  const bool y_marks = !(drawing.view_kind == 1 && !quarter);
  const bool x_marks = !(drawing.view_kind == 2 && !quarter);
  if (y_marks) mark(s, {0, d, 0}, {0, -d, 0});
  if (x_marks) mark(s, {d, 0, 0}, {-d, 0, 0});
  mark(s, {0, 0, -d}, {0, 0, d});
  for (const bool on_y : {true, false}) {
    if (on_y ? !y_marks : !x_marks) continue;
    const auto at = [on_y](double along, double z) { return on_y ? point3{0, along, z} : point3{along, 0, z}; };
    mark(s, at(1.15 * r, 0), at(r, 0));
    mark(s, at(r, -d), at(r, d));
    mark(s, at(-1.15 * r, 0), at(-r, 0));
    mark(s, at(-r, -d), at(-r, d));
  }
  cad_polyline_end();
}

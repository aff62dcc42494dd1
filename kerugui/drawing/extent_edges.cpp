// The extent of a drawing in its two view axes, measured before anything is drawn so that
// the window can be fitted, and the edge lines that join the surfaces of a lens element.

#include <algorithm>
#include <cmath>

#include "drawing/drawing_state.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/beam_apertures.h"
#include "raytrace/raytrace.h"

namespace {

struct extent_box {
  double h_min = 1e20, h_max = -1e20, v_min = 1e20, v_max = -1e20;
  void add(int surface, double x, double y, double z) {
    const point3 v = apply_lens_view(local_to_global(surface, x, y, z));
    h_min = std::min(h_min, v[static_cast<std::size_t>(drawing.axis_h)]);
    h_max = std::max(h_max, v[static_cast<std::size_t>(drawing.axis_h)]);
    v_min = std::min(v_min, v[static_cast<std::size_t>(drawing.axis_v)]);
    v_max = std::max(v_max, v[static_cast<std::size_t>(drawing.axis_v)]);
  }
};

bool taken(int s) {
  const byte_t drw = surface_array[s].DRW;
  if (s == drawing.first_surface || s == drawing.last_surface) return true;
  if (s == image_surface && drw == 3) return true;
  if (drw == 1 || (drawing.view_kind >= 5 && drw == 2)) return false;
  return !drawing_surface_skippable();
}

const special_aperture* single_rectangle(const surface_record& r) {
  const special_aperture* found = nullptr;
  int count = 0;
  for (int k = 0; k < r.special_aperture_count; ++k)
    if (r.special_apertures[k].sa_kind == 2) {
      ++count;
      found = &r.special_apertures[k];
    }
  return count == 1 ? found : nullptr;
}

// The radius a 3D view measures an element surface with: the element's larger one.
double measured_radius(int s) {
  double v = beam_aperture(s);
  if (drawing.view_kind < 4) return v;
  if (index_after(s, current_wavelength) > 1 && s < image_surface) return std::max(v, beam_aperture(s + 1));
  if (s > 0 && index_after(s, current_wavelength) < 1.0001 && index_after(s - 1, current_wavelength) > 1.0001) {
    const double previous = beam_aperture(s - 1);
    if (previous > 0 && previous >= v) v = previous;
  }
  return v;
}

}  // namespace

int lens_drawing_extent() {
  extent_box box;
  bool first_contribution = true;
  int last_taken = drawing.first_surface;
  double last_centre[2] = {0, 0};
  drawing_surface = drawing.first_surface - 1;
  while (next_drawing_surface()) {
    const int s = drawing_surface;
    if (!taken(s)) continue;
    last_taken = s;
    const surface_record& r = surface_array[s];
    if (const special_aperture* rect = single_rectangle(r)) {
      const double x1 = rect->sa_x[0], x2 = rect->sa_x[1], y1 = rect->sa_y[0], y2 = rect->sa_y[1];
      const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
      const double pts[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
      for (const auto& p : pts) box.add(s, p[0], p[1], surface_sag(s, p[0], p[1]));
      const double sag = surface_sag(s, cx, cy);
      double z = sag;
      if (first_contribution)
        z = std::fabs(sag + drawing.initial_distance) < 1e-10 ? -(std::fabs(y2 - y1) / 4 + drawing.initial_distance)
                                                              : -(sag + drawing.initial_distance);
      box.add(s, cx, cy, z);
      last_centre[0] = cx;
      last_centre[1] = cy;
    } else {
      const double v = measured_radius(s);
      const double pts[4][2] = {{-v, 0}, {v, 0}, {0, -v}, {0, v}};
      for (const auto& p : pts) box.add(s, p[0], p[1], surface_sag(s, p[0], p[1]));
      box.add(s, 0, 0, first_contribution ? -drawing.initial_distance : 0.0);
      last_centre[0] = last_centre[1] = 0;
    }
    if (const drawing_polygon_record* polygon = r.drawing_polygon)
      for (int k = 0; k < polygon->vertex_count; ++k) {
        const polygon_vertex& v = polygon->vertices[k];
        const long long owner = static_cast<long long>(s) + v.surface_offset;
        if (v.surface_offset >= 0 && owner <= image_surface) box.add(static_cast<int>(owner), v.x, v.y, v.z);
      }
    first_contribution = false;
    if (s >= drawing.last_surface) break;
  }
  const int l = drawing.last_surface;
  if (l >= 0 && l <= image_surface) {
    box.add(l, last_centre[0], last_centre[1], drawing.final_distance);
    if (l == drawing.first_surface) box.add(l, 0, 0, 0);
  }
  if (box.h_max < box.h_min) box = {0, 0, 0, 0};
  if (box.h_max - box.h_min < 1e-10) {
    box.h_min -= std::fabs(drawing.initial_distance) / 2;
    box.h_max += std::fabs(drawing.final_distance) / 2;
  }
  if (box.v_max - box.v_min < 1e-10) {
    box.v_min -= std::fabs(ebr_setting) / 2;
    box.v_max += std::fabs(ebr_setting) / 2;
  }
  drawing.extent_left = box.h_min;
  drawing.extent_right = box.h_max;
  drawing.extent_bottom = box.v_min;
  drawing.extent_top = box.v_max;
  const double width = box.h_max - box.h_min;
  drawing.extent_aspect = width == 0 ? 1e40 : (box.v_max - box.v_min) / width;
  if (drawing.extent_aspect == 0) drawing.extent_aspect = 1e-40;
  return last_taken;
}

void draw_element_edge(int a) {
  if (!previous_outline.joins_next || !drawing.element_edges) return;
  current_outline.edge_to_previous = true;
  if (highlight && cad_output_mode == cad_screen) gfx_line_style(0);
  const int cur = current_outline.number, prev = previous_outline.number;
  const double* c = current_outline.points[a];
  const double* p = previous_outline.points[a];
  cad_polyline_start(local_to_global(cur, c[0], c[1], c[2]));
  const bool prev_rod = previous_outline.surface && previous_outline.surface->ROD;
  const bool cur_rod = current_outline.surface && current_outline.surface->ROD;
  if (!prev_rod || cur_rod) {
    if (p[0] * p[0] + p[1] * p[1] > c[0] * c[0] + c[1] * c[1])
      cad_polyline_vertex(local_to_global(cur, p[0], p[1], c[2]));
    else cad_polyline_vertex(local_to_global(prev, c[0], c[1], p[2]));
  } else {
    double q[3] = {c[0], c[1], c[2]};
    surface_to_surface_frame(q, cur, cur - 1, true);
    cad_polyline_vertex(local_to_global(prev, p[0], p[1], q[2]));
  }
  cad_polyline_vertex(local_to_global(prev, p[0], p[1], p[2]));
  cad_polyline_end();
  if (highlight && cad_output_mode == cad_screen) gfx_line_style(2);
}

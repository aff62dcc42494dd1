// Sections and wireframes: the surfaces in ray order, each with its outline, its profiles
// and element edges, the rims of the 3D views and the hatching of marked mirrors, and the
// users' drawing polygons over them.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawing/drawing_state.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "raytrace/beam_apertures.h"
#include "raytrace/raytrace.h"

surface_outline current_outline, previous_outline;
int profile_halves[4] = {0, 0, 0, 0};
int highlight = 0;

namespace {

// The five points of an ellipse or rectangle entry: centre, +y, +x, -y and -x middles.
void aperture_points(int s, const special_aperture& a, double points[5][3], bool with_sag) {
  const double x1 = a.sa_x[0], x2 = a.sa_x[1], y1 = a.sa_y[0], y2 = a.sa_y[1];
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double xy[5][2] = {{cx, cy}, {cx, y2}, {x2, cy}, {cx, y1}, {x1, cy}};
  for (int k = 0; k < 5; ++k) {
    points[k][0] = xy[k][0];
    points[k][1] = xy[k][1];
    points[k][2] = with_sag ? surface_sag(s, xy[k][0], xy[k][1]) : 0.0;
  }
}

}  // namespace

void build_outline(int s) {
  surface_outline& o = current_outline;
  const surface_record& r = surface_array[s];
  const bool edge = previous_outline.joins_next && drawing.element_edges;
  o = surface_outline{};
  o.surface = &r;
  o.number = s;
  o.edge_to_previous = edge;
  const special_aperture* clear = nullptr;
  const special_aperture* obstruction = nullptr;
  int clear_count = 0, obstruction_count = 0;
  for (int k = 0; k < r.special_aperture_count; ++k) {
    const special_aperture& a = r.special_apertures[k];
    if (a.sa_kind >= 3) continue;
    if (a.sa_option == 4) {
      ++clear_count;
      clear = &a;
    } else if (a.sa_option == 1 || a.sa_option == 2) {
      ++obstruction_count;
      obstruction = &a;
    }
  }
  if (obstruction_count == 1) {
    const bool sized = std::fabs(obstruction->sa_x[1] - obstruction->sa_x[0]) > 1e-40 &&
                       std::fabs(obstruction->sa_y[1] - obstruction->sa_y[0]) > 1e-40;
    aperture_points(s, *obstruction, o.obstruction_points, sized);
    if (sized) o.obstruction = obstruction;
  }
  if (clear_count == 1) {
    o.clear_aperture = clear;
    aperture_points(s, *clear, o.points, true);
  } else {
    const double ap = beam_aperture(s);
    const double xy[5][2] = {{0, 0}, {0, ap}, {ap, 0}, {0, -ap}, {-ap, 0}};
    for (int k = 0; k < 5; ++k) {
      o.points[k][0] = xy[k][0];
      o.points[k][1] = xy[k][1];
      o.points[k][2] = surface_sag(s, xy[k][0], xy[k][1]);
    }
  }
  o.joins_next = surface_joins_next(s);
}

namespace {

void copy_rim(const double points[5][3]) {
  for (int k = 0; k < 5; ++k) std::memcpy(rim_points[k], points[k], sizeof rim_points[k]);
}

void draw_rims() {
  const int first = drawing.full_aperture_rims ? 0 : drawing.arc_first_step;
  const int last = drawing.full_aperture_rims ? 36 : drawing.arc_last_step;
  const surface_outline& o = current_outline;
  if (o.obstruction) {
    copy_rim(o.obstruction_points);
    draw_aperture_rim(o.obstruction->sa_kind, first, last);
  }
  if (o.clear_aperture) {
    copy_rim(o.points);
    draw_aperture_rim(o.clear_aperture->sa_kind, first, last);
    return;
  }
  // The outline's +y edge point holds the radius the profiles end at.
  const double r = o.points[1][1];
  for (int k = drawing.arc_first_step; k <= drawing.arc_last_step; ++k) {
    const angle_pair a = angle_table[static_cast<std::size_t>(k)];
    const double x = r * a.s, y = r * a.c;
    const point3 p = local_to_global(drawing_surface, x, y, surface_sag(drawing_surface, x, y));
    k == drawing.arc_first_step ? cad_polyline_start(p) : cad_polyline_vertex(p);
  }
  cad_polyline_end();
}

// +1 or -1: the side of a marked mirror away from the light; 0 for no hatching.
int hatch_side(const ray_record& axial) {
  const surface_record& r = surface_array[drawing_surface];
  if (!drawing.hatch_mirrors || !reflects(drawing_surface) || r.group_kind == 1) return 0;
  if (std::strncmp(r.glass_name, "REFL_HATCH", 10) != 0) return 0;
  ray_record ray = axial;
  while (ray.error == 0 && ray.surface < drawing_surface) step_ray_surface(ray);
  if (ray.error == 0 && ray.surface == drawing_surface) return ray.dir[2] < 0 ? 1 : -1;
  int side = direction_reversed ? 1 : -1;
  return r.ASI ? -side : side;
}

bool rotated_quarter_turn(const surface_record& r) {
  const double* g = r.global_frame;  // rows of (rotation row, position)
  const auto near = [](double v, double w) { return std::fabs(v - w) < 1e-10; };
  return near(g[10], 1) && near(g[0], 0) && near(g[5], 0) && near(g[2], 0) && near(g[6], 0) && near(g[8], 0) &&
         near(g[9], 0) && ((near(g[1], -1) && near(g[4], 1)) || (near(g[1], 1) && near(g[4], -1)));
}

// Profile halves, in the order +y, +x, -y, -x: a profile's own two, less the one that the arc
// mode leaves out of the section (arc mode 2 the half towards global +y, arc mode 1 the half
// towards global -x).
void set_profile_halves(int axis, int left_out) {
  for (int k = 0; k < 4; ++k) profile_halves[k] = k % 2 == (axis == 1 ? 0 : 1) && k != left_out ? 1 : 0;
}

void draw_profiles(int side) {
  const surface_record& r = surface_array[drawing_surface];
  const bool plan = drawing.view_kind == 1, elevation = drawing.view_kind == 2;
  const double x_curvature = r.surface_type == 8 || r.toric_axis != 0 ? r.CVX : r.CV;
  if (!drawing.both_profiles && (plan || elevation) && rotated_quarter_turn(r)) {
    // A surface turned a quarter about the axis lies in the section with its other profile,
    // local x along global y (elevation) or local y along global x (plan).
    const double* g = r.global_frame;  // rows of (rotation row, position)
    if (elevation) {
      set_profile_halves(0, drawing.arc_mode == 2 ? (g[4] > 0 ? 1 : 3) : -1);
      draw_surface_profile(0, x_curvature, side);
    } else {
      set_profile_halves(1, drawing.arc_mode == 1 ? (g[1] > 0 ? 2 : 0) : -1);
      draw_surface_profile(1, r.CV, side);
    }
    return;
  }
  if (!(plan && !drawing.both_profiles)) {
    set_profile_halves(1, drawing.arc_mode == 2 ? 0 : -1);
    draw_surface_profile(1, r.CV, side);
  }
  if (!(elevation && !drawing.both_profiles)) {
    set_profile_halves(0, drawing.arc_mode == 1 ? 3 : -1);
    draw_surface_profile(0, x_curvature, side);
  }
}

// The next surface in ray order, or -1 at the end of the walk.
int next_walk_surface(int s) {
  if (s < drawing.last_surface) {
    int next = s + 1;
    while (next <= image_surface && surface_array[next].SKP != 0) {
      const int target = surface_array[next].SKP;
      if (target > drawing.last_surface || target <= next) return -1;
      next = target;
    }
    return next;
  }
  if (s == drawing.last_surface && s == image_surface - 1) {
    const drawing_conditions_view dc = current_drawing_conditions();
    const bool to_image =
        dc.dlrs == 3 && surface_array[image_surface].DRW == 3 && (dc.dlls <= 0 || dc.dlls >= image_surface);
    return to_image ? image_surface : -1;
  }
  return -1;
}

// Rows picked in the lens spreadsheet stand out in the lens drawing of window 33 while the
// operating condition CBK is odd.
bool surface_highlighted(int s) {
  return drawing.view_kind != 4 && cad_output_mode != cad_dxf && (cond_cbk & 1) != 0 && s >= sheet_selection_first &&
         s <= sheet_selection_last && sheet_selection_last > 0 && gfx_cur == &gfx_windows[33];
}

// The users' drawing polygons of one pass, each face as one closed path. A face is left for
// the other pass when its highlight differs; true when one was.
bool draw_polygons(int pass, int saved_colour) {
  bool left = false;
  for (int n = drawing.first_surface; n <= drawing.last_surface; ++n) {
    const drawing_polygon_record* p = surface_array[n].drawing_polygon;
    if (!p) continue;
    if (cad_output_mode == cad_screen) gfx_colour(surface_array[n].LDP != 0 ? surface_array[n].LDP : saved_colour);
    for (int f = 0; f < p->face_count; ++f) {
      const polygon_face& face = p->faces[f];
      if (face.vertex[0] == 0) continue;
      int surfaces[4];
      bool placed = true, in_range = false;
      for (int k = 0; k < 4; ++k) {
        surfaces[k] = polygon_vertex_surface(*p, n, std::abs(face.vertex[k]));
        placed = placed && surfaces[k] >= 0;
        in_range = in_range || (surfaces[k] >= drawing.first_surface && surfaces[k] <= drawing.last_surface);
      }
      if (!placed || !in_range) continue;
      const bool shared = surfaces[1] == surfaces[0] && surfaces[2] == surfaces[0] && surfaces[3] == surfaces[0];
      const int lit = shared && surface_highlighted(surfaces[0]) ? 1 : 0;
      if (lit != pass) {
        left = true;
        continue;
      }
      if (lit && cad_output_mode == cad_screen) gfx_line_style(2);
      for (int k = 0; k <= 4; ++k) {
        const int w = face.vertex[k % 4];
        if (k > 0 && std::abs(w) == std::abs(face.vertex[k - 1])) continue;
        const polygon_vertex& v = p->vertices[std::abs(w) - 1];
        const point3 g = local_to_global(surfaces[k % 4], v.x, v.y, v.z);
        k == 0 || w < 0 ? cad_polyline_start(g) : cad_polyline_vertex(g);
      }
      cad_polyline_end();
      if (lit && cad_output_mode == cad_screen) gfx_line_style(0);
    }
  }
  return left;
}

}  // namespace

void draw_lens_surfaces() {
  cad_layer = 0;
  const int saved_colour = gfx_cur ? gfx_cur->colour : 1;
  if (drawing.last_surface < 0) return;
  // Surfaces picked in the lens spreadsheet are drawn dashed in a second pass, so that they
  // lie over the others.
  bool left_for_highlight = false;
  for (int pass = 0; pass < 2; ++pass) {
    ray_record axial{};
    axial.mode = 0;
    start_ray(axial, nullptr);
    direction_reversed = 0;
    previous_outline = surface_outline{};
    bool first_drawn = true;
    for (int s = 0; s >= 0;) {
      drawing_surface = s;
      update_direction_parity();
      if (!surface_not_drawn()) {
        if (cad_output_mode == cad_dxf) dxf_comment("Surface: " + cad_int_text(s));
        build_outline(s);
        highlight = surface_highlighted(s) ? 1 : 0;
        if (highlight != pass) {
          left_for_highlight = true;
        } else {
          const surface_record& r = surface_array[s];
          if (cad_output_mode == cad_screen) {
            gfx_colour(r.LDP != 0 ? r.LDP : saved_colour);
            if (highlight) gfx_line_style(2);
          }
          if (first_drawn) {
            // The first surface is its own previous one: nothing to join it to.
            previous_outline = current_outline;
            previous_outline.joins_next = false;
          }
          if ((drawing.view_kind == 3 || drawing.view_kind == 4) && drawing.arc_mode != 4) draw_rims();
          draw_profiles(hatch_side(axial));
          cad_layer = (cad_layer + 1) % cad_layer_count;
          if (highlight && cad_output_mode == cad_screen) gfx_line_style(0);
          previous_outline = current_outline;
          first_drawn = false;
        }
      }
      s = next_walk_surface(s);
    }
    if (draw_polygons(pass, saved_colour)) left_for_highlight = true;
    if (!left_for_highlight) break;
  }
  highlight = 0;
  if (cad_output_mode == cad_screen) {
    if (gfx_cur && gfx_cur->colour != saved_colour) gfx_colour(saved_colour);
    gfx_flush(0);
  }
}

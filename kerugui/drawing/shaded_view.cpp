// The shaded solid view: the solid mesh turned into view coordinates and rendered as lit,
// smooth-shaded triangles into an OpenGL list of the graphics window, framed by the extent of
// the drawn surfaces.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "drawing/point_math.h"
#include "drawing/solid_model.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/beam_apertures.h"

namespace {

constexpr int pref_current_scale = pref_graphics_current_scale;

// The limits start inverted, so the first point widened sets both ends of each axis.
struct view_extent {
  double x0 = 1e20, x1 = -1e20, y0 = 1e20, y1 = -1e20, z0 = 1e20, z1 = -1e20;
  void widen(const point3& v) {
    x0 = std::min(x0, v[0]), x1 = std::max(x1, v[0]);
    y0 = std::min(y0, v[1]), y1 = std::max(y1, v[1]);
    z0 = std::min(z0, v[2]), z1 = std::max(z1, v[2]);
  }
};

// Turns a global point or a direction into view axes, with no shift. Element 1 of the matrix is
// not read, so view x takes nothing from global y and the matrix must hold zero there.
point3 rotate(const point3& p) {
  const double* m = lens_view_matrix;
  return {m[0] * p[0] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2], m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
}

// The drawn surfaces' edges (or their corners) and the distances before and after them.
void widen_by_surfaces(view_extent& e) {
  for (int s = drawing.first_surface; s <= drawing.last_surface; ++s) {
    const surface_record& r = surface_array[s];
    if (r.DRW == 1 || r.DRW == 2) continue;
    const auto add = [&](double x, double y) { e.widen(rotate(local_to_global(s, x, y, surface_sag(s, x, y)))); };
    // A lone aperture of kind 2 is measured by its four corners. Other surfaces are measured at
    // four points on the beam aperture radius, each lifted to the surface by its sag.
    if (r.special_aperture_count == 1 && r.special_apertures && r.special_apertures[0].sa_kind == 2) {
      const special_aperture& a = r.special_apertures[0];
      for (const double x : {a.sa_x[0], a.sa_x[1]})
        for (const double y : {a.sa_y[0], a.sa_y[1]}) add(x, y);
    } else {
      const double ap = beam_aperture(s);
      for (const auto& [x, y] : {std::pair{ap, 0.0}, {-ap, 0.0}, {0.0, ap}, {0.0, -ap}}) add(x, y);
    }
  }
  // These two points on the local axes of the end surfaces keep room for the ray pieces drawn
  // before and after the lens.
  e.widen(rotate(local_to_global(drawing.first_surface, 0, 0, -drawing.initial_distance)));
  e.widen(rotate(local_to_global(drawing.last_surface, 0, 0, drawing.final_distance)));
}

struct model_colour {
  int r = 175, g = 185, b = 250;
};

model_colour conditions_colour() {
  model_colour c;
  if (drawing_conditions) {
    c.r = drawing_conditions->more_flags[0];
    c.g = drawing_conditions->more_flags[1];
    c.b = drawing_conditions->more_flags[2];
  }
  return c;
}

// A component of a unit normal cannot exceed 1, so a z of 2 or more marks a vertex without a
// normal.
bool normal_set(const point3& n) { return n[2] < 2.0; }

// The picture's shift, which the lines drawn over the model take too.
double offset_x = 0, offset_y = 0;

}  // namespace

// Turns the mesh in place, so the mesh must be in global coordinates on entry; a second call on
// the same buffers would turn it twice. It also sets the offsets that shaded_view_line uses later.
int draw_shaded_solid_model() {
  solid_mesh_buffers& m = solid_mesh;
  view_extent drawn;
  widen_by_surfaces(drawn);
  offset_x = std::fabs(drawing.shift_h) > 1e-10 ? drawing.shift_h : 0;
  offset_y = std::fabs(drawing.shift_v) > 1e-10 ? drawing.shift_v : 0;
  view_extent e = drawn;
  for (int i = 0; i < m.vertices_in_use; ++i) {
    point3& v = m.vertices[static_cast<std::size_t>(i)];
    v = rotate(v);
    // The extent is widened before the shift is added. Otherwise the centring below would cancel
    // the shift.
    e.widen(v);
    v[0] += offset_x;
    v[1] += offset_y;
    // Normals are directions, so they are turned but not shifted. Unset ones are left alone to
    // keep their mark.
    if (m.with_normals && normal_set(m.normals[static_cast<std::size_t>(i)]))
      m.normals[static_cast<std::size_t>(i)] = rotate(m.normals[static_cast<std::size_t>(i)]);
  }
  const double depth = e.z1 - e.z0;
  const int window = gfx_output_window;
  gfx_gl_list(2, window, 0, 0, 0, 0, 0, 0, 0);
  // Without a rendering context (reported once by the window) there is nothing to draw into.
  if (window < 1 || window >= gfx_window_count || !gfx_windows[static_cast<std::size_t>(window)].gl_context) return 0;
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glTranslated(-(e.x0 + e.x1) / 2, -(e.y0 + e.y1) / 2, -100 * depth);
  // With colour material enabled, the glColor3ub calls below set the ambient and diffuse material;
  // lighting would otherwise ignore them.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_CULL_FACE);
  const model_colour base = conditions_colour();
  glBegin(GL_TRIANGLES);
  glColor3ub(static_cast<GLubyte>(base.r), static_cast<GLubyte>(base.g), static_cast<GLubyte>(base.b));
  // Zero stands for the base colour just sent, so leading vertices of colour 0 need no further
  // colour call.
  int last_colour = 0;
  const auto triangle = [&](int i, int j, int k) {
    const auto& v = m.vertices;
    const point3 &p = v[static_cast<std::size_t>(i)], &q = v[static_cast<std::size_t>(j)],
                 &r = v[static_cast<std::size_t>(k)];
    // The corner order gives the facing: (0,0), (1,0), (0,1) yields z = +1 and is drawn, while the
    // reverse order yields -1 and is dropped. The negated test also drops a NaN normal.
    const point3 plane = unit(cross(sub(q, p), sub(r, p)));
    // Turned away from the viewer: hidden behind the front of the solid.
    if (!(plane[2] > 0)) return;
    const int corners[3] = {i, j, k};
    // Smooth shading needs a normal at all three corners; if one is missing, the whole triangle is
    // shaded flat with its plane normal.
    bool own = m.with_normals;
    for (const int c : corners) own = own && normal_set(m.normals[static_cast<std::size_t>(c)]);
    const point3 first = own ? m.normals[static_cast<std::size_t>(i)] : plane;
    // Stored normals may point into the solid. The first corner decides for all three: with plane
    // (0,0,1) and a normal of z = -0.9, the sign is -1 and the light sees +0.9.
    const double sign = own && dot(plane, first) < 0 ? -1 : 1;
    for (const int c : corners) {
      const int byte = m.colours[static_cast<std::size_t>(c)];
      if (byte != last_colour) {
        const platform::Colour rgb =
            byte == 0 ? platform::rgb(base.r, base.g, base.b) : gfx_colour_table[static_cast<std::size_t>(byte)];
        glColor3ub(static_cast<GLubyte>(platform::red_of(rgb)), static_cast<GLubyte>(platform::green_of(rgb)),
                   static_cast<GLubyte>(platform::blue_of(rgb)));
        last_colour = byte;
      }
      const point3& n = own ? m.normals[static_cast<std::size_t>(c)] : plane;
      glNormal3d(sign * n[0], sign * n[1], sign * n[2]);
      const point3& w = v[static_cast<std::size_t>(c)];
      glVertex3d(w[0], w[1], w[2]);
    }
  };
  for (int f = 0; f < m.faces_in_use; ++f) {
    const mesh_face& face = m.faces[static_cast<std::size_t>(f)];
    // Face entries can be negative; only their size is the vertex index.
    const int i = std::abs(face[0]), j = std::abs(face[1]), k = std::abs(face[2]), l = std::abs(face[3]);
    triangle(i, j, k);
    // A repeated last corner means a triangle. A quad 0,1,2,3 is split into 0,1,2 and 2,3,0, which
    // keeps the same winding.
    if (l != k) triangle(k, l, i);
  }
  glEnd();
  // Lighting is switched off again so that lines drawn afterwards show their plain colour.
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  // A fixed scale applies to this drawing: the window then spans ten times it.
  const double fixed = std::fabs(pref_real(pref_graphics_scale));
  if (fixed != 0) {
    set_pref_real(pref_current_scale, fixed);
    const double width = e.x1 - e.x0;
    if (width > 1e-40) {
      // With a fixed scale of 2 and a width of 50, f is 0.4 and the new width is 20. Height takes
      // the same factor to keep proportions, and both grow or shrink about the centre used in the
      // translation above.
      const double f = fixed * 10 / width;
      const double cx = (e.x0 + e.x1) / 2, cy = (e.y0 + e.y1) / 2;
      e.x0 = cx + (e.x0 - cx) * f, e.x1 = cx + (e.x1 - cx) * f;
      e.y0 = cy + (e.y0 - cy) * f, e.y1 = cy + (e.y1 - cy) * f;
    }
    // Clearing the preference makes the fixed scale serve one drawing only; its value stays in the
    // current scale.
    set_pref_real(pref_graphics_scale, 0);
  }
  return gfx_gl_list(0, window, 0, e.x0, e.x1, e.y0, e.y1, e.z0, e.z1);
}

// Runs the callback between glBegin and glEnd, so it may issue only vertex data such as that of
// shaded_view_line. Without a rendering context the callback is not run at all.
void draw_shaded_lines(const std::function<void()>& draw) {
  gfx_colour(-1);
  const int window = gfx_output_window;
  gfx_gl_list(1, window, 0, 0, 0, 0, 0, 0, 0);
  if (window < 1 || window >= gfx_window_count || !gfx_windows[static_cast<std::size_t>(window)].gl_context) return;
  const platform::Colour rgb = gfx_colour_table[static_cast<std::size_t>(gfx_cur ? gfx_cur->colour : 1)];
  // The line width has to be set here because OpenGL rejects it inside glBegin.
  glLineWidth(1.25f);

  glColor3ub(static_cast<GLubyte>(platform::red_of(rgb)), static_cast<GLubyte>(platform::green_of(rgb)),
             static_cast<GLubyte>(platform::blue_of(rgb)));
  glBegin(GL_LINES);
  draw();
  glEnd();
  gfx_gl_list(-1, window, 0, 0, 0, 0, 0, 0, 0);
}

// Must be called inside a GL_LINES block, where its two vertices form one segment. Global points
// get the same turn and shift as the mesh, so lines stay in register with the last model drawn.
void shaded_view_line(const point3& a, const point3& b) {
  for (const point3& p : {a, b}) {
    const point3 v = rotate(p);
    glVertex3d(v[0] + offset_x, v[1] + offset_y, v[2]);
  }
}

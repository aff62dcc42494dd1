// The solid model of the lens drawing: a mesh of the drawn surfaces as closed pieces, built
// for the hidden-line and shaded views and for the 3DFACE entities of a DXF file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "drawing/drawing_state.h"

// A face is four signed vertex indices (a triangle repeats its third); a negative index
// hides, in the hidden-line view, the edge that ends at that vertex.
using mesh_face = std::array<int, 4>;
constexpr double unset_normal = 1e40;

struct solid_mesh_buffers {
  std::vector<point3> vertices;              // global lens coordinates
  std::vector<std::array<double, 2>> local;  // (x, y) in the frame of the vertex's surface
  std::vector<mesh_face> faces;
  std::vector<std::uint8_t> colours;  // the surface's pen; 0 the default one
  std::vector<point3> normals;        // shaded view only
  int capacity = 0, vertices_in_use = 0, faces_in_use = 0;
  bool with_normals = false;
};
extern solid_mesh_buffers solid_mesh;

// Sizes the mesh for the current lens and drawing conditions; 0, or -2210 when the counts
// cannot be held in memory (the mesh is then left empty).
int size_solid_mesh(bool with_normals);
// Fills the mesh from the drawn range and renders it on screen.
void build_solid_model();
// The drawing polygons of the drawn range, each face twice (one seen from each side); in
// DXF output written after a "Surface Range: 0 to 0" comment per surface.
void build_drawing_polygons();
// The faces of all drawing polygons of the lens, for the sizing of the mesh.
long long drawing_polygon_faces();
// One piece: a pair of joined surfaces closed by a band, or a surface alone (a == b).
void build_solid_pair(int a, int b, bool joined);
// Clears the mark that the capacity message of this build was shown.
void reset_mesh_full_report();
// The hidden-line view of the mesh (which it turns into view coordinates); the number of
// edges drawn.
int draw_hidden_line_view();
// The shaded view of the mesh (which it turns into view coordinates) as lit triangles in an
// OpenGL list of the current graphics window, framed by the drawn surfaces' extent.
int draw_shaded_solid_model();
// Lines over the shaded model: draw runs between the opening and the closing of their own
// OpenGL list, in the next pen colour, and gives its segments to shaded_view_line, which
// places them as the model's vertices.
void draw_shaded_lines(const std::function<void()>& draw);
void shaded_view_line(const point3& a, const point3& b);
// Lines over the mesh in the solid views, from points in lens coordinates: a move, and a
// segment drawn where no face hides it.
void solid_view_move(const point3& a);
void solid_view_line(const point3& a, const point3& b);
// The depth added to every view depth, which puts the viewer far in front of the mesh.
double hidden_line_depth_offset();
// The outline of a special-aperture entry in the surface's plane, drawn over the solid.
void draw_solid_aperture_outline(int surface, const special_aperture& entry);
// Writes faces first..end-1 as 3DFACE entities after a "Surface Range: " comment.
void dxf_write_faces(int first, int end, int s1, int s2);

// The hidden-line view, its strokes caught as DXF polylines in view coordinates: which edges
// of a mesh it draws, and how lines over the mesh are cut where faces hide them.
#include <cmath>
#include <string>
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing/solid_model.h"
#include "drawing_fixture.h"

namespace {

class hidden_line_test : public drawing_test {
 protected:
  void SetUp() override {
    drawing_test::SetUp();
    set_cad_coordinate_mode(0);
  }
  // Runs what draws and returns its strokes, each from its first to its last point.
  template <typename Draw>
  static std::vector<dxf_polyline> strokes(Draw draw) {
    std::string text;
    cad_file = &text;
    cad_output_mode = cad_dxf;
    cad_polyline_open = false;
    draw();
    dxf_writer(12);
    cad_file = nullptr;
    cad_output_mode = cad_screen;
    return read_dxf(text).polylines;
  }
  // A small mesh in a view that looks down the z axis from +z: x and y stay, depth is -z.
  static void mesh(const std::vector<point3>& vertices, const std::vector<mesh_face>& faces) {
    static constexpr double look_down_z[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(look_down_z), std::end(look_down_z), lens_view_matrix);
    drawing.view_kind = 5;
    solid_mesh.capacity = 64;
    solid_mesh.vertices.assign(65, point3{});
    solid_mesh.faces.assign(65, mesh_face{});
    solid_mesh.colours.assign(65, 0);
    std::copy(vertices.begin(), vertices.end(), solid_mesh.vertices.begin());
    std::copy(faces.begin(), faces.end(), solid_mesh.faces.begin());
    solid_mesh.vertices_in_use = static_cast<int>(vertices.size());
    solid_mesh.faces_in_use = static_cast<int>(faces.size());
  }
};

// The unit square at z = 0 as two triangles, counter-clockwise seen from +z, and a lone
// vertex at z = -10 that gives the mesh its depth.
const std::vector<point3> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -10}};

TEST_F(hidden_line_test, edges_are_drawn_once_unless_hidden_by_sign_or_turned_away) {
  struct row {
    const char* what;
    std::vector<mesh_face> faces;
    int edges;
  };
  const row rows[] = {
      {"two triangles share their diagonal", {{0, 1, 2, 2}, {0, 2, 3, 3}}, 5},
      {"a quad has four edges", {{0, 1, 2, 3}}, 4},
      {"a negative index hides the edge into its vertex", {{0, 1, -2, -2}, {0, 2, 3, 3}}, 4},
      {"faces turned away give no edges", {{0, 2, 1, 1}, {0, 3, 2, 2}}, 0},
  };
  for (const row& r : rows) {
    mesh(square, r.faces);
    int drawn = -1;
    const auto lines = strokes([&] { drawn = draw_hidden_line_view(); });
    EXPECT_EQ(drawn, r.edges) << r.what;
    EXPECT_EQ(static_cast<int>(lines.size()), r.edges) << r.what;
  }
}

TEST_F(hidden_line_test, empty_mesh_draws_nothing_and_puts_the_viewer_far_away) {
  mesh({}, {});
  EXPECT_TRUE(strokes([] { EXPECT_EQ(draw_hidden_line_view(), 0); }).empty());
  EXPECT_EQ(hidden_line_depth_offset(), 2e23);
}

TEST_F(hidden_line_test, a_line_behind_a_face_is_cut_where_the_face_covers_it) {
  struct row {
    const char* what;
    std::vector<mesh_face> faces;
    double z;
    std::vector<std::pair<double, double>> visible_x;  // pieces of the line y = 0.3
  };
  // Seen from the depth offset (1000 x the mesh depth of 10) the square's edges at x = ±1
  // cover a line 1 behind it up to x = ±1 x (10001 / 10000).
  const double edge = 10001.0 / 10000.0;
  const row rows[] = {
      {"behind the square", {{0, 1, 2, 3}}, -1, {{-3, -edge}, {edge, 3}}},
      {"in front of the square", {{0, 1, 2, 3}}, 1, {{-3, 3}}},
      {"behind the square seen from its back", {{0, 3, 2, 1}}, -1, {{-3, 3}}},
  };
  for (const row& r : rows) {
    mesh(square, r.faces);
    strokes([] { draw_hidden_line_view(); });
    const auto lines = strokes([&] { solid_view_line({-3, 0.3, r.z}, {3, 0.3, r.z}); });
    ASSERT_EQ(lines.size(), r.visible_x.size()) << r.what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].points.front()[0], r.visible_x[i].first, 1e-9) << r.what;
      EXPECT_NEAR(lines[i].points.back()[0], r.visible_x[i].second, 1e-9) << r.what;
    }
  }
}

TEST_F(hidden_line_test, a_ray_passing_behind_the_singlet_disappears_and_reappears) {
  singlet();
  set_cad_coordinate_mode(0);
  draw_dxf("4, 0, 0, 0, 0");
  strokes([] { draw_hidden_line_view(); });
  // The view's screen x direction and its depth direction (away from the viewer) in lens
  // coordinates: a line along x, 20 beyond the lens centre, crosses the lens's picture.
  const double* m = lens_view_matrix;
  const point3 x_dir{m[0], m[1], m[2]}, away{m[6], m[7], m[8]};
  const auto at = [&](double depth, double x) {
    return point3{depth * away[0] + x * x_dir[0], depth * away[1] + x * x_dir[1], 2.5 + depth * away[2] + x * x_dir[2]};
  };
  const auto behind = strokes([&] { solid_view_line(at(20, -30), at(20, 30)); });
  ASSERT_EQ(behind.size(), 2u);
  // The gap is the lens's width across the view: more than its thickness, less than the
  // diagonal of the cylinder that holds it.
  const double radius = std::max(surface(1).AP, surface(2).AP);
  const double gap = behind[1].points.front()[0] - behind[0].points.back()[0];
  EXPECT_GT(gap, 5);
  EXPECT_LT(gap, std::hypot(2 * radius, 5 + 2 * (50 - std::sqrt(2500 - radius * radius))));
  EXPECT_NEAR(behind[0].points.front()[0], -30 + (m[0] * 0 + m[2] * 2.5), 1e-9);
  const auto in_front = strokes([&] { solid_view_line(at(-20, -30), at(-20, 30)); });
  EXPECT_EQ(in_front.size(), 1u);
}

}  // namespace

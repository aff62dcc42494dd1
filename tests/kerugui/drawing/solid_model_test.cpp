// The solid model of the lens drawing as a user reaches it (draw_lens kind 4 into DXF text):
// how finely the surfaces are divided, that every vertex lies on its surface, how pieces
// meet at their rims, and what a full mesh keeps.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing/solid_model.h"
#include "drawing_fixture.h"

namespace {

class solid_model_test : public drawing_test {
 protected:
  // Singlet R +50 / -50, TH 5, with fixed apertures.
  static void fixed_singlet(const std::string& ap1, const std::string& ap2) {
    type({"LEN NEW \"solid\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP " + ap1, "NXT", "RD -50",
          "TH 40", "AP " + ap2, "END 3"});
  }
  static std::string solid_dxf() { return draw_dxf("4, 0, 0, 0, 0"); }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static const point3& vertex(int i) { return solid_mesh.vertices[static_cast<std::size_t>(std::abs(i))]; }
};

// z of a sphere of radius R through (0, 0, z0), at radius r from the axis.
double sphere_z(double z0, double R, double r) { return z0 + R - std::copysign(std::sqrt(R * R - r * r), R); }

TEST_F(solid_model_test, default_singlet_is_one_closed_piece_on_its_two_spheres_written_as_3dfaces) {
  fixed_singlet("10", "10");
  const std::string text = solid_dxf();
  // Three rings on thirteen spokes (0 to 270 degrees in 22.5 degree steps) and a centre on
  // each surface; faces: 36 per surface, 12 band quads, 3 cut faces on each cut plane.
  EXPECT_EQ(solid_mesh.vertices_in_use, 80);
  EXPECT_EQ(solid_mesh.faces_in_use, 90);
  EXPECT_EQ(count(text, "999\nSurface Range: 1 to 2\n"), 1);
  EXPECT_EQ(count(text, "  0\n3DFACE\n"), 90);
  int front = 0, back = 0;
  for (int i = 0; i < solid_mesh.vertices_in_use; ++i) {
    const point3& v = vertex(i);
    const double r = std::hypot(v[0], v[1]);
    EXPECT_LE(r, 10 + 1e-12);
    if (std::fabs(v[2] - sphere_z(0, 50, r)) < 1e-9) ++front;
    else if (std::fabs(v[2] - sphere_z(5, -50, r)) < 1e-9) ++back;
  }
  EXPECT_EQ(front, 40);
  EXPECT_EQ(back, 40);
  // The band quads run from the back rim to the front rim at the same angle (the last cut
  // face joins the rims the other way round).
  int bands = 0;
  for (int f = 0; f < solid_mesh.faces_in_use; ++f) {
    const mesh_face& face = solid_mesh.faces[static_cast<std::size_t>(f)];
    const point3 &b = vertex(face[0]), &a = vertex(face[3]);
    if (std::fabs(std::hypot(b[0], b[1]) - 10) < 1e-9 && std::fabs(std::hypot(a[0], a[1]) - 10) < 1e-9 &&
        std::fabs(b[0] - a[0]) < 1e-9 && std::fabs(b[1] - a[1]) < 1e-9 && b[2] - a[2] > 1)
      ++bands;
  }
  EXPECT_EQ(bands, 12);
}

TEST_F(solid_model_test, subdivision_follows_the_arc_and_the_conditions) {
  struct row {
    std::vector<std::string> conditions;
    std::string rd1, rd2;
    int vertices, faces;
  };
  // Expected counts from the grid: a patch of R rings on S + 1 spokes has 1 + (S + 1) R
  // vertices and S R faces; a pair adds S band quads and, for a cut arc, 2 N cut faces.
  const row rows[] = {
      // Full turn: 16 sectors, the last spoke on the first, no cut faces.
      {{"DLAP 3"}, "RD 50", "RD -50", 2 * (1 + 17 * 3), 2 * 16 * 3 + 16},
      // DLSP 5 is raised to 6 sectors a quarter: 18 sectors over 270 degrees.
      {{"DLSP 5"}, "RD 50", "RD -50", 2 * (1 + 19 * 3), 2 * 18 * 3 + 18 + 6},
      // Automatic: radius 10 and curvature 0.1 give floor(2.1 sqrt(200) 0.1) + 3 = 5 rings,
      // and two 5-ring surfaces 4 sectors a quarter.
      {{"DLRI 0", "DLSP 0"}, "RD 10", "RD -10", 2 * (1 + 13 * 5), 2 * 12 * 5 + 12 + 10},
      // Curvature 0.2 reaches the limit of 7 rings; the pair then has 6 sectors a quarter.
      {{"DLRI 0", "DLSP 0"}, "RD 10", "RD -5", (1 + 19 * 5) + (1 + 19 * 7), 18 * 5 + 18 * 7 + 18 + 14},
  };
  for (const row& r : rows) {
    type({"LEN NEW \"solid\"", "EBR 1", "NXT", r.rd1, "CC -2", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 10", "NXT", r.rd2,
          "CC -2", "TH 40", "AP 10", "END 3"});
    type(r.conditions);
    solid_dxf();
    EXPECT_EQ(solid_mesh.vertices_in_use, r.vertices) << r.conditions.front() << " " << r.rd2;
    EXPECT_EQ(solid_mesh.faces_in_use, r.faces) << r.conditions.front() << " " << r.rd2;
  }
}

TEST_F(solid_model_test, smaller_back_surface_is_carried_out_to_the_common_edge) {
  fixed_singlet("10", "8");
  solid_dxf();
  EXPECT_EQ(solid_mesh.vertices_in_use, 40 + 1 + 13 * 4);
  // Thirteen rim vertices of the front and thirteen outer vertices of the back lie on the
  // cylinder of radius 10; the back ones at the height of the back surface's rim at 8.
  int front_rim = 0, back_outer = 0;
  for (int i = 0; i < solid_mesh.vertices_in_use; ++i) {
    const point3& v = vertex(i);
    const double r = std::hypot(v[0], v[1]);
    EXPECT_LE(r, 10 + 1e-12);
    if (std::fabs(r - 10) > 1e-9) continue;
    if (std::fabs(v[2] - sphere_z(0, 50, 10)) < 1e-9) ++front_rim;
    if (std::fabs(v[2] - sphere_z(5, -50, 8)) < 1e-9) ++back_outer;
  }
  EXPECT_EQ(front_rim, 13);
  EXPECT_EQ(back_outer, 13);
}

TEST_F(solid_model_test, rectangular_aperture_has_its_corners_as_vertices_and_nothing_outside) {
  fixed_singlet("12", "12");
  give_aperture(1, 10, 5, 2, 4);
  give_aperture(2, 10, 5, 2, 4);
  type({"DLAP 3"});
  solid_dxf();
  int corners = 0, on_edge = 0;
  for (int i = 0; i < solid_mesh.vertices_in_use; ++i) {
    const point3& v = vertex(i);
    EXPECT_LE(std::fabs(v[0]), 10 + 1e-12);
    EXPECT_LE(std::fabs(v[1]), 5 + 1e-12);
    const bool x_edge = std::fabs(std::fabs(v[0]) - 10) < 1e-12, y_edge = std::fabs(std::fabs(v[1]) - 5) < 1e-12;
    corners += x_edge && y_edge ? 1 : 0;
    on_edge += x_edge || y_edge ? 1 : 0;
  }
  // Four corners on each surface, the spoke at 360 degrees repeating the one at 0 (on an
  // edge, not a corner); every spoke ends on the rectangle: 17 per surface.
  EXPECT_EQ(corners, 8);
  EXPECT_EQ(on_edge, 34);
}

TEST_F(solid_model_test, obstruction_becomes_two_plates_a_hundredth_apart) {
  fixed_singlet("10", "10");
  give_aperture(1, 2, 2, 1, 2);
  solid_dxf();
  ASSERT_EQ(solid_mesh.vertices_in_use, 80 + 2 * 40);
  EXPECT_EQ(solid_mesh.faces_in_use, 90 + 2 * 36);
  for (int i = 80; i < 120; ++i) {
    const point3 &lower = vertex(i), &upper = vertex(i + 40);
    const double r = std::hypot(lower[0], lower[1]);
    EXPECT_LE(r, 2 + 1e-12);
    EXPECT_NEAR(lower[2], sphere_z(0, 50, r) - 0.005, 1e-12);
    EXPECT_NEAR(upper[2] - lower[2], 0.01, 1e-12);
    EXPECT_EQ(upper[0], lower[0]);
  }
}

TEST_F(solid_model_test, lone_mirror_is_seen_from_both_sides) {
  type({"LEN NEW \"mirror\"", "EBR 5", "NXT", "RD -100", "RFL", "TH -50", "AP 10", "END 2"});
  const std::string text = solid_dxf();
  EXPECT_EQ(count(text, "Surface Range: 1 to 1\n"), 1);
  ASSERT_EQ(solid_mesh.faces_in_use, 72);
  // Each face of the second half is a face of the first turned over: the same corners, the
  // opposite area vector.
  const auto area = [&](const mesh_face& f) {
    point3 s{};
    for (int k = 0; k < 4; ++k) {
      const point3 &p = vertex(f[static_cast<std::size_t>(k)]), &q = vertex(f[static_cast<std::size_t>((k + 1) % 4)]);
      s[0] += p[1] * q[2] - p[2] * q[1];
      s[1] += p[2] * q[0] - p[0] * q[2];
      s[2] += p[0] * q[1] - p[1] * q[0];
    }
    return s;
  };
  for (int f = 0; f < 36; ++f) {
    const point3 a = area(solid_mesh.faces[static_cast<std::size_t>(f)]);
    const point3 b = area(solid_mesh.faces[static_cast<std::size_t>(f + 36)]);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[static_cast<std::size_t>(c)], -b[static_cast<std::size_t>(c)], 1e-9);
    EXPECT_GT(std::fabs(a[2]), 1e-6);
  }
}

TEST_F(solid_model_test, full_mesh_keeps_what_was_built_and_says_which_limit) {
  fixed_singlet("10", "10");
  solid_dxf();
  struct row {
    int capacity, vertices, faces, message;
  };
  const row rows[] = {{50, 50, 0, -2212}, {85, 80, 85, -2213}};
  for (const row& r : rows) {
    printed();
    solid_mesh.capacity = r.capacity;
    cad_output_mode = cad_iges;
    build_solid_model();
    cad_output_mode = cad_screen;
    EXPECT_EQ(solid_mesh.vertices_in_use, r.vertices);
    EXPECT_EQ(solid_mesh.faces_in_use, r.faces);
    EXPECT_TRUE(reported("box", r.message)) << r.capacity;
  }
}

TEST_F(solid_model_test, subdivision_beyond_memory_is_refused_without_a_file) {
  fixed_singlet("10", "10");
  type({"DLRI 2000000000", "DLSP 2000000000"});
  const std::string text = solid_dxf();
  EXPECT_TRUE(reported("formatted", -2210));
  EXPECT_TRUE(drawing.drawing_failed);
  EXPECT_EQ(text.find("3DFACE"), std::string::npos);
}

}  // namespace

// The 3DFACE entities of DXF text after the given comment, up to the next comment: their
// layers and corners.
struct dxf_face {
  int layer = -1;
  std::array<point3, 4> corners{};
};
std::vector<dxf_face> faces_after(const std::string& text, const std::string& comment) {
  std::vector<dxf_face> faces;
  const auto at = text.find("999\n" + comment + "\n");
  if (at == std::string::npos) return faces;
  std::istringstream in(text.substr(at));
  std::string code, value;
  std::getline(in, code);
  std::getline(in, value);
  while (std::getline(in, code) && std::getline(in, value) && code != "999") {
    if (code == "  0" && value == "3DFACE") faces.emplace_back();
    if (faces.empty()) continue;
    if (code == "  8") faces.back().layer = std::stoi(value);
    const int group = std::atoi(code.c_str());
    if (group >= 10 && group <= 33 && group % 10 <= 3)
      faces.back().corners[static_cast<std::size_t>(group % 10)][static_cast<std::size_t>(group / 10 - 1)] =
          std::stod(value);
  }
  return faces;
}

TEST_F(solid_model_test, drawing_polygon_faces_enter_the_mesh_twice_in_global_coordinates) {
  // A polygon owned by surface 1 with vertices on surface 1 itself and on surface 3, which
  // is decentred by 2 in y and tilted by 30 degrees about x, 25 behind surface 1. Face 3
  // reaches a surface beyond the image and is left out; face 4 was never given.
  type({"LEN NEW \"polygon\"",
        "EBR 5",
        "NXT",
        "RD 50",
        "TH 5",
        "GLA N15 1.5 1.5 1.5",
        "AP 10",
        "BDI 4 4",
        "VX 1 1 -3 0 0",
        "VX 2 2 3 0.5 2",
        "VX 3 -1 4 -0.5 2",
        "VX 4 0 0 0 4",
        "PF 1 1 2 3 0",
        "PF 2 2 -3 1 2",
        "PF 3 1 2 4 0",
        "LDP 7",
        "NXT",
        "RD -50",
        "TH 20",
        "AP 10",
        "NXT",
        "DCY 2",
        "TLA 30",
        "TH 10",
        "END 4"});
  // Surface 3's frame: its vertex at (0, 2, 25); its y axis turned towards -z, its z axis
  // towards +y.
  const double c = std::cos(30 * 3.141592653589793 / 180), s = std::sin(30 * 3.141592653589793 / 180);
  const auto on_3 = [&](double x, double y, double z) { return point3{x, 2 + y * c + z * s, 25 - y * s + z * c}; };
  const point3 v1{1, -3, 0}, v2 = on_3(2, 3, 0.5), v3 = on_3(-1, 4, -0.5);
  const std::string text = solid_dxf();
  EXPECT_EQ(count(text, "999\nSurface Range: 0 to 0\n"), 1);
  EXPECT_LT(text.find("Surface Range: 0 to 0"), text.find("Surface Range: 1 to 2"));
  const std::vector<dxf_face> faces = faces_after(text, "Surface Range: 0 to 0");
  struct row {
    std::array<point3, 4> corners;
    std::array<bool, 4> hidden;  // the edge into the corner
  };
  const row rows[] = {{{v1, v2, v3, v1}, {}},
                      {{v1, v3, v2, v1}, {}},
                      {{v2, v3, v1, v2}, {false, true, false, false}},
                      {{v2, v1, v3, v2}, {false, false, true, false}}};
  ASSERT_EQ(faces.size(), std::size(rows));
  for (std::size_t f = 0; f < faces.size(); ++f) {
    EXPECT_EQ(faces[f].layer, 0) << f;
    const mesh_face& mesh = solid_mesh.faces[f];
    for (std::size_t k = 0; k < 4; ++k) {
      for (std::size_t a = 0; a < 3; ++a) {
        EXPECT_NEAR(faces[f].corners[k][a], rows[f].corners[k][a], 1e-9) << "face " << f << " corner " << k;
        EXPECT_NEAR(vertex(mesh[k])[a], rows[f].corners[k][a], 1e-12) << "face " << f << " corner " << k;
      }
      EXPECT_EQ(mesh[k] < 0, rows[f].hidden[k]) << "face " << f << " corner " << k;
    }
  }
  // Each face has four vertices of its own, in the owner's pen; the singlet follows as before.
  EXPECT_EQ(solid_mesh.faces_in_use, 4 + 90);
  EXPECT_EQ(solid_mesh.vertices_in_use, 8 + 80);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(solid_mesh.colours[static_cast<std::size_t>(i)], 7) << i;
  EXPECT_EQ(count(text, "  0\n3DFACE\n"), 4 + 90);
}

// The placement tolerances (axial displacement, surface decentre and tilt, element decentre
// and tilt) checked on the global frames the lens set-up computes while a perturbation is in
// force: the surface or element moves as a rigid body, its pivot stays where it was, the
// surfaces behind it keep their places, and afterwards the lens file text is what it was.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ccl/messages.h"
#include "lens/lens_constants.h"
#include "raytrace/lens_setup.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "lensfiles/lens_writer.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_analysis.h"
#include "optimize/tolerance_perturbation.h"
#include "paraxial/paraxial.h"
#include "raytrace/surface_geometry.h"
#include "textout/textout.h"

namespace {

using point = std::array<double, 3>;

// The set-up and every surface placed in the global frame.
void place() {
  EXPECT_EQ(lens_setup(), 0);
  update_global_coordinates(-1);
}

point vertex(int s) {
  const double* g = surface_array[s].global_frame;
  return {g[3], g[7], g[11]};
}
point axis(int s) {
  const double* g = surface_array[s].global_frame;
  return {g[2], g[6], g[10]};
}
// A point given in the local frame of surface s, in global coordinates.
point global_point(int s, point local) {
  const double* g = surface_array[s].global_frame;
  point out{};
  for (int r = 0; r < 3; ++r)
    out[r] = g[4 * r + 3] + g[4 * r] * local[0] + g[4 * r + 1] * local[1] + g[4 * r + 2] * local[2];
  return out;
}
point centre_of_curvature(int s) {
  const point v = vertex(s), a = axis(s);
  const double r = 1 / surface_array[s].CV;
  return {v[0] + r * a[0], v[1] + r * a[1], v[2] + r * a[2]};
}

void expect_point(const point& got, const point& want, const std::string& what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << what << " coordinate " << k;
}

class tolerance_placement_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_paraxial_builtins();
    register_optimize_builtins();
    ASSERT_EQ(amo_load_messages(), 0);
  }
  void TearDown() override {
    tilt_tolerance_units = 0;
    lens_entry_test::TearDown();
  }

  // A meniscus of radii 50 and 45 about one centre 50 behind its first vertex, then two
  // plane surfaces; tolerances typed as given on surfaces 1 and 2.
  static void meniscus(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    std::vector<std::string> lines = {"LEN NEW \"meniscus\"", "EBR 5", "NXT", "RD 50", "TH 5",
                                      "GLA N15 1.5 1.5 1.5",  "AP 8"};
    lines.insert(lines.end(), first.begin(), first.end());
    lines.insert(lines.end(), {"NXT", "RD 45", "TH 30", "AP 8"});
    lines.insert(lines.end(), second.begin(), second.end());
    lines.insert(lines.end(), {"NXT", "TH 10", "NXT", "TH 5", "END 5"});
    type(lines);
    place();
  }

  // Vertices and axes of every surface before a perturbation.
  struct frames {
    std::vector<point> vertices, axes;
  };
  static frames take_frames() {
    frames f;
    for (int s = 0; s <= image_surface; ++s) {
      f.vertices.push_back(vertex(s));
      f.axes.push_back(axis(s));
    }
    return f;
  }
};

// The plus perturbation of item on surface s set up; the lens text afterwards is the text
// before once the perturbation is undone.
struct applied {
  tolerance_perturbation p;
  std::string before;
  applied(int item, int s) : before(lens_file_text(nullptr)) {
    EXPECT_EQ(prepare_perturbation(item, s, 29, p), 0);
    p.set(false);
    place();
  }
  ~applied() {
    p.edits.undo();
    EXPECT_EQ(lens_setup(), 0);
    EXPECT_EQ(lens_file_text(nullptr), before);
  }
};

TEST_F(tolerance_placement_test, DisplacementMovesTheSurfaceAlone) {
  meniscus({}, {"DZT 0.3"});
  const frames nominal = take_frames();
  applied a(7, 2);
  // The surface is now behind a dummy at 2; everything else stays.
  expect_point(vertex(3), {0, 0, nominal.vertices[2][2] + 0.3}, "toleranced vertex");
  for (int s : {4, 5, 6}) expect_point(vertex(s), nominal.vertices[static_cast<std::size_t>(s - 1)], "behind");
  expect_point(vertex(1), nominal.vertices[1], "in front");
}

TEST_F(tolerance_placement_test, SurfaceDecentreAndTiltActOnTheSurfaceAlone) {
  const double degree = std::numbers::pi / 180;
  const struct {
    int item;
    const char* line;
    point vertex_shift;
    point tilted_axis;
  } cases[] = {
      {10, "DCT 0.2", {0, 0.2, 0}, {0, 0, 1}},
      {11, "DXT 0.15", {0.15, 0, 0}, {0, 0, 1}},
      {12, "TLT 1", {0, 0, 0}, {0, std::sin(degree), std::cos(degree)}},
      {13, "TBT 2", {0, 0, 0}, {std::sin(2 * degree), 0, std::cos(2 * degree)}},
  };
  for (const auto& c : cases) {
    meniscus({}, {c.line});
    const frames nominal = take_frames();
    {
      applied a(c.item, 2);
      const point v = vertex(2), n = nominal.vertices[2];
      expect_point(v, {n[0] + c.vertex_shift[0], n[1] + c.vertex_shift[1], n[2] + c.vertex_shift[2]}, c.line);
      const point ax = axis(2);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::fabs(ax[k]), std::fabs(c.tilted_axis[k]), 1e-12) << c.line << k;
      for (int s : {3, 4, 5}) {
        expect_point(vertex(s), nominal.vertices[static_cast<std::size_t>(s)], c.line);
        expect_point(axis(s), {0, 0, 1}, c.line);
      }
    }
  }
}

// A decentred surface with a return to surface 1 further on: the perturbation goes on a
// fresh record behind a dummy that keeps the surface's own decentre, and the return still
// lands on surface 1's frame.
TEST_F(tolerance_placement_test, ASurfaceWithItsOwnDecentreKeepsIt) {
  meniscus({}, {"DCY 0.5", "DCT 0.1"});
  type({"LEN", "SURFACE 4", "RCO 1", "END"});
  place();
  const frames nominal = take_frames();
  applied a(10, 2);
  expect_point(vertex(3), {0, 0.6, nominal.vertices[2][2]}, "toleranced surface");
  expect_point(vertex(4), nominal.vertices[3], "behind, still decentred by 0.5");
  expect_point(vertex(6), nominal.vertices[5], "behind the return");
}

TEST_F(tolerance_placement_test, ElementDecentreMovesTheElementAlone) {
  meniscus({"CDY 0.1"}, {});
  const frames nominal = take_frames();
  applied a(15, 1);
  for (int s : {1, 2}) {
    const point n = nominal.vertices[static_cast<std::size_t>(s)];
    expect_point(vertex(s), {0, n[1] + 0.1, n[2]}, "element");
  }
  // Surface 3 is the dummy that carries the air space; 4.. are the old 3..
  for (int s : {4, 5, 6}) expect_point(vertex(s), nominal.vertices[static_cast<std::size_t>(s - 1)], "behind");
}

// Tilts about the common centre of curvature leave both spheres of the concentric meniscus
// where they were (same centre, same radius), whichever surface carries them; tilts about
// the aperture edge keep that edge point in place. Surfaces behind the element never move.
TEST_F(tolerance_placement_test, ElementTiltTurnsAboutItsPivot) {
  const double theta = 0.5 * std::numbers::pi / 180;
  const struct {
    int item, surface;
    const char* line;
  } cases[] = {{19, 1, "CCA 30"}, {20, 1, "CCB 30"}, {19, 2, "CCA 30"},
               {17, 1, "CAA 30"}, {18, 1, "CAB 30"}, {17, 2, "CAA 30"}};
  tilt_tolerance_units = 2;
  for (const auto& c : cases) {
    const std::string at = c.line + std::string(" on ") + std::to_string(c.surface);
    if (c.surface == 1) meniscus({c.line}, {});
    else meniscus({}, {c.line});
    tilt_tolerance_units = 2;
    const frames nominal = take_frames();
    const int carrier = c.surface;
    const double ap = surface_array[carrier].AP;
    const bool about_a = c.item == 17 || c.item == 19;
    sag_normal edge{};
    surface_sag_normal(surface_array[carrier], about_a ? 0 : ap, about_a ? ap : 0, edge);
    const point edge_local{about_a ? 0 : ap, about_a ? ap : 0, edge.sag};
    const point edge_before = global_point(carrier, edge_local);
    const int dummies = c.item >= 19 ? 3 : 4;  // the tilt dummies and the one in front of surface 1
    {
      applied a(c.item, c.surface);
      const int f = 1 + dummies, b = 2 + dummies;
      const point ax = axis(f);
      EXPECT_NEAR(std::hypot(ax[0], ax[1]), std::sin(theta), 1e-12) << at;
      if (c.item >= 19) {
        for (int s : {f, b}) expect_point(centre_of_curvature(s), {0, 0, 50}, at);
      } else {
        expect_point(global_point(carrier + dummies, edge_local), edge_before, at);
      }
      for (int s = b + 1; s <= image_surface; ++s) {
        expect_point(vertex(s), nominal.vertices[static_cast<std::size_t>(s - dummies)], at);
        expect_point(axis(s), {0, 0, 1}, at);
      }
    }
  }
}

// A Mangin mirror: glass in front of a reflecting back, light going back through the
// glass. An axial displacement of the mirror, or of the surface behind it, moves that
// surface alone by t along its axis; the dummy in front of it lies in the glass, whose
// index it carries, so the trace sees no extra surface.
TEST_F(tolerance_placement_test, DisplacementAroundAMirrorMovesTheSurfaceAlone) {
  const double t = 0.3;
  for (int s : {2, 3}) {
    type({"LEN NEW \"mangin\"",
          "EBR 5",
          "NXT",
          "RD 100",
          "TH 5",
          "GLA N15 1.5 1.5 1.5",
          "AP 8",
          "NXT",
          "RD 200",
          "GLA RFL",
          "TH -5",
          "AP 8",
          "DZT 0.3",
          "NXT",
          "RD 100",
          "TH -40",
          "AP 8",
          "DZT 0.3",
          "NXT",
          "END 4"});
    place();
    const frames nominal = take_frames();
    const double medium_index = surface_array[s - 1].index_after[0];
    applied a(7, s);
    EXPECT_EQ(surface_array[s].index_after[0], medium_index) << s;
    const point n = nominal.vertices[static_cast<std::size_t>(s)], ax = nominal.axes[static_cast<std::size_t>(s)];
    expect_point(vertex(s + 1), {n[0] + t * ax[0], n[1] + t * ax[1], n[2] + t * ax[2]}, "displaced");
    for (int k = 1; k < s; ++k) expect_point(vertex(k), nominal.vertices[static_cast<std::size_t>(k)], "in front");
    for (int k = s + 2; k <= image_surface; ++k)
      expect_point(vertex(k), nominal.vertices[static_cast<std::size_t>(k - 1)], "behind");
  }
}

point column(int s, int c) {
  const double* g = surface_array[s].global_frame;
  return {g[c], g[4 + c], g[8 + c]};
}
double dot(const point& a, const point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A fold mirror bent by 45 degrees (the axis behind it turned by 90) between a singlet and
// two plane surfaces. A tolerance on the mirror turns or shifts the mirror alone: the bent
// axis and every surface behind it stay where they were. The dummy in front of the mirror
// keeps its placement, the one behind it its bend.
TEST_F(tolerance_placement_test, ABentMirrorKeepsItsBendBehindIt) {
  const double t = 0.5, radians = t * std::numbers::pi / 180;
  const struct {
    int item;
    const char* line;
  } cases[] = {{12, "TLT 0.5"}, {13, "TBT 0.5"}, {14, "TCT 0.5"}, {10, "DCT 0.5"}, {11, "DXT 0.5"}};
  for (const auto& c : cases) {
    type({"LEN NEW \"fold\"",
          "EBR 5",
          "NXT",
          "RD 50",
          "TH 5",
          "GLA N15 1.5 1.5 1.5",
          "AP 8",
          "NXT",
          "RD -50",
          "TH 20",
          "AP 8",
          "NXT",
          "TLA 45",
          "BEN",
          "GLA RFL",
          "AP 12",
          c.line,
          "TH -30",
          "NXT",
          "TH -10",
          "END 5"});
    place();
    ASSERT_EQ(surface_array[3].BEN, 1);
    // The bend: the axis behind the mirror is at right angles to the one in front of it.
    EXPECT_NEAR(dot(axis(4), axis(2)), 0, 1e-12);
    const frames nominal = take_frames();
    const point x0 = column(3, 0), y0 = column(3, 1), z0 = axis(3), v0 = vertex(3);
    {
      applied a(c.item, 3);
      const int mirror = 4;
      const point x = column(mirror, 0), y = column(mirror, 1), z = axis(mirror), v = vertex(mirror);
      const bool shifted = c.item <= 11;
      const point along = c.item == 10 ? y0 : x0;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], v0[k] + (shifted ? t * along[k] : 0), 1e-9) << c.line << k;
      // Turned about its own x (TLT), y (TBT) or z (TCT) axis by t, or not at all.
      const double turn = std::cos(shifted ? 0 : radians);
      EXPECT_NEAR(dot(x, x0), c.item == 12 ? 1 : turn, 1e-12) << c.line;
      EXPECT_NEAR(dot(y, y0), c.item == 13 ? 1 : turn, 1e-12) << c.line;
      EXPECT_NEAR(dot(z, z0), c.item == 14 ? 1 : turn, 1e-12) << c.line;
      for (int s = mirror + 2; s <= image_surface; ++s) {
        expect_point(vertex(s), nominal.vertices[static_cast<std::size_t>(s - 2)], c.line);
        expect_point(axis(s), nominal.axes[static_cast<std::size_t>(s - 2)], c.line);
      }
      EXPECT_EQ(surface_array[mirror].BEN, 0);
    }
    EXPECT_EQ(surface_array[3].BEN, 1);
  }
  // Room for the dummy in front of the mirror only: nothing changes.
  const std::string before = lens_file_text(nullptr);
  const int capacity = pref_int(pref_max_surfaces);
  set_pref_int(pref_max_surfaces, image_surface + 1);
  tolerance_perturbation p;
  EXPECT_EQ(prepare_perturbation(11, 3, 29, p), perturbation_no_room);
  EXPECT_EQ(lens_file_text(nullptr), before);
  set_pref_int(pref_max_surfaces, capacity);
}

// With the lens at the most surfaces allowed, or with room for the first dummy only, the
// evaluator prepares the no-room message and leaves the lens as it was.
TEST_F(tolerance_placement_test, NoRoomForDummiesLeavesTheLensAsItWas) {
  meniscus({"CAA 0.1"}, {"DZT 0.2"});
  const int capacity = pref_int(pref_max_surfaces);
  const std::string before = lens_file_text(nullptr);
  for (auto [item, s, room] : {std::tuple{7, 2, 0}, std::tuple{17, 1, 0}, std::tuple{17, 1, 1}}) {
    set_pref_int(pref_max_surfaces, image_surface + room);
    tolerance_perturbation p;
    EXPECT_EQ(prepare_perturbation(item, s, 29, p), perturbation_no_room) << item << " " << room;
    EXPECT_EQ(get_string_buffer(),
              "No room for dummy surfaces (at most " + std::to_string(image_surface + room) + " surfaces).");
    EXPECT_EQ(lens_file_text(nullptr), before) << item << " " << room;
  }
  set_pref_int(pref_max_surfaces, capacity);
}

}  // namespace

// Drawn rays read back from DXF against the light they stand for: before the first drawn
// surface a ray follows the incoming light, not the light the surface has already bent.
// From an object at infinity every ray of a fan enters parallel to the others, at the
// fan's field angle; from a near object the drawn entry of every ray, carried back, passes
// through the fan's object point, and starts there when the object surface is drawn.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "drawing/drawing_state.h"
#include "drawing_fixture.h"

namespace {

constexpr double degree = std::numbers::pi / 180;

struct drawn_lens {
  const char* name;
  std::vector<std::string> lines;
  double field_angle = 0;      // degrees, object at infinity
  double object_height = 0;    // near object: its height ...
  double object_distance = 0;  // ... and its distance in front of surface 1
  bool object_drawn = false;   // the object surface drawn "DRW ON"
};

// The singlet of the other drawing tests, a Cooke triplet with its stop inside, and a
// cemented doublet imaging a near object, plain and with its object surface drawn.
const std::vector<drawn_lens> lenses = {
    {"singlet",
     {"LEN NEW \"singlet\"", "EBR 5", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40",
      "PY 0", "END 3"},
     5},
    {"Cooke triplet",
     {"LEN NEW \"Cooke triplet\"",
      "EBR 11.1111",
      "ANG 20",
      "NXT",
      "RD 40.64",
      "TH 6",
      "GLA N16 1.62 1.62 1.62",
      "NXT",
      "RD -229.3",
      "TH 7.9",
      "NXT",
      "RD -41.5",
      "TH 1.5",
      "GLA N17 1.62 1.62 1.62",
      "AST",
      "NXT",
      "RD 38.9",
      "TH 6.9",
      "NXT",
      "RD 181.6",
      "TH 5",
      "GLA N16 1.62 1.62 1.62",
      "NXT",
      "RD -35.2",
      "TH 82",
      "PY 0",
      "END 7"},
     20},
    {"doublet at 200",
     {"LEN NEW \"relay\"", "TH 200", "NAO 0.02", "OBH 10", "NXT", "RD 60", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT",
      "RD -40", "TH 2", "GLA N17 1.7 1.7 1.7", "NXT", "RD -200", "TH 100", "END 4"},
     0,
     10,
     200},
    {"doublet with its object drawn",
     {"LEN NEW \"relay\"", "TH 200", "NAO 0.02", "OBH 10", "DRW ON", "NXT", "RD 60", "TH 5", "GLA N15 1.5 1.5 1.5",
      "NXT", "RD -40", "TH 2", "GLA N17 1.7 1.7 1.7", "NXT", "RD -200", "TH 100", "END 4"},
     0,
     10,
     200,
     true},
};

class drawn_rays_test : public drawing_test {
 protected:
  // The lens drawn as DXF, then one meridional fan of seven rays across the pupil at the
  // field fby: the fan's polylines, from the object side.
  static std::vector<dxf_polyline> fan(double fby) {
    std::string text;
    cad_file = &text;
    cad_output_mode = cad_dxf;
    cad_polyline_open = false;
    EXPECT_EQ(run("draw_lens 1"), 0);
    text.clear();
    draw_ray_fan(fby, 0, 7, -1, 1, 0, 0, false);
    dxf_writer(12);
    cad_file = nullptr;
    cad_output_mode = cad_screen;
    return read_dxf(text).polylines;
  }
};

TEST_F(drawn_rays_test, rays_enter_as_the_light_comes_from_the_object) {
  for (const drawn_lens& lens : lenses) {
    type(lens.lines);
    for (const double fby : {0.0, 0.7, 1.0}) {
      const std::vector<dxf_polyline> rays = fan(fby);
      ASSERT_EQ(rays.size(), 7u) << lens.name << " " << fby;
      EXPECT_EQ(drawing.first_surface, lens.object_drawn ? 0 : 1) << lens.name;
      for (const dxf_polyline& ray : rays) {
        ASSERT_GE(ray.points.size(), 3u) << lens.name;
        // The first segment: from the drawn start to the first point on a surface.
        const auto& a = ray.points[0];
        const auto& b = ray.points[1];
        const double dy = b[1] - a[1], dz = b[2] - a[2];
        ASSERT_GT(dz, 0) << lens.name << " " << fby;
        EXPECT_NEAR(a[0], 0, 1e-12);
        EXPECT_NEAR(b[0], 0, 1e-12);
        if (lens.object_distance == 0) {
          // Parallel light at the fan's field angle: a fraction of the field is that fraction
          // of the tangent of the full field angle, as for an object height far away.
          EXPECT_NEAR(dy / dz, fby * std::tan(lens.field_angle * degree), 1e-12) << lens.name << " " << fby;
          EXPECT_NEAR(a[2], -drawing.initial_distance, 1e-9) << lens.name;
        } else {
          // Carried back to the object plane, the segment meets the object point.
          const double z = -lens.object_distance;
          const double y = a[1] + (z - a[2]) * dy / dz;
          EXPECT_NEAR(y, fby * lens.object_height, 1e-9) << lens.name << " " << fby;
          if (lens.object_drawn) {
            EXPECT_NEAR(a[1], fby * lens.object_height, 1e-9) << lens.name;
            EXPECT_NEAR(a[2], z, 1e-9) << lens.name;
          }
        }
      }
    }
  }
}

}  // namespace

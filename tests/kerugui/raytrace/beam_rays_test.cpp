#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "raytrace/beam_rays.h"
#include "test_lens.h"

namespace {

// Frames about unit vectors: orthonormal, right-handed, z along the vector; a ray running
// back along -z keeps a local x with a positive global x component; along y a fixed frame.
TEST(BeamFrame, OrthonormalAboutTheVector) {
  const double s = std::sqrt(0.75);
  const double vectors[][3] = {{0, 0, 1}, {0.6, 0, 0.8}, {0.6, 0, -0.8}, {0.3, 0.4, -s},
                               {0, 1, 0}, {0, -1, 0},    {0, 0, -1}};
  for (const auto& v : vectors) {
    double f[9];
    beam_frame(v[0], v[1], v[2], 1e-40, f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(f[6 + i], v[i], 1e-15);
      for (int j = 0; j < 3; ++j) {
        const double dot = f[3 * i] * f[3 * j] + f[3 * i + 1] * f[3 * j + 1] + f[3 * i + 2] * f[3 * j + 2];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-15) << v[0] << " " << v[1] << " " << v[2];
      }
    }
    const double det =
        f[0] * (f[4] * f[8] - f[5] * f[7]) - f[1] * (f[3] * f[8] - f[5] * f[6]) + f[2] * (f[3] * f[7] - f[4] * f[6]);
    EXPECT_NEAR(det, 1.0, 1e-15);
    if (v[0] != 0) {
      EXPECT_GT(f[0], 0.0);
    }
  }
}

class BeamRays : public ::testing::Test {
 protected:
  BeamRays() : lens(2), saved_ebr(ebr_setting), saved_height(object_height) {
    ebr_setting = entrance_beam_radius = 5;
    differentials_allowed = 0;
  }
  ~BeamRays() override {
    ebr_setting = saved_ebr;
    object_height = saved_height;
  }
  // The nine rays launched for the field fby and stepped to the image surface.
  void trace(double fby) {
    chief_ray = {};
    chief_ray.fby = fby;
    for (int k = 0; k < 9; ++k) ASSERT_EQ(launch_beam_ray(rays[k], beam_ray_kinds[k]), 0);
    for (ray_record& r : rays)
      while (r.error == 0 && r.surface < image_surface) step_ray_surface(r);
    for (const ray_record& r : rays) ASSERT_EQ(r.error, 0);
  }
  void matrix(int frame, transfer_matrix_4& t) {
    const ray_record* const n[8] = {&rays[1], &rays[2], &rays[3], &rays[4], &rays[5], &rays[6], &rays[7], &rays[8]};
    beam_transfer_matrix(frame, 1.0, rays[0], n, t);
  }
  test_lens lens;
  double saved_ebr, saved_height;
  ray_record rays[9]{};
};

// In air along an oblique chief ray the matrix is that of the free path L along it: A = I,
// B = L I, C = 0, D = I across the ray; on the flat image the footprint is stretched by
// 1 / cos in the plane of the tilt.
TEST_F(BeamRays, FreePathAlongAnObliqueChiefRay) {
  lens[0].TH = 100;
  lens[1].TH = 50;
  object_height = 10;
  trace(1);
  const double cosine = 100 / std::hypot(100.0, 10.0);
  const double path = 150 / cosine;
  transfer_matrix_4 t;
  matrix(1, t);
  const double expected[4][4] = {{1, 0, path, 0}, {0, 1, 0, path}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(t[i][j], expected[i][j], 1e-6 * path) << i << " " << j;
  matrix(0, t);
  EXPECT_NEAR(t[0][0], 1.0, 1e-8);
  EXPECT_NEAR(t[1][1], 1 / cosine, 1e-8);
}

// A rotationally symmetric lens traced on its axis couples neither section to the other:
// those terms are exactly 0, and both sections see the paraxial matrix of the thick lens
// (gaps t / n and surface powers (n' - n) c in reduced slopes).
TEST(BeamRaysOnAxis, ARotationalLensLeavesTheSectionsUncoupled) {
  test_lens lens(3);
  const double saved_ebr = ebr_setting;
  ebr_setting = entrance_beam_radius = 5;
  lens[0].TH = 100;
  lens[1].CV = 0.02;
  lens[1].TH = 5;
  lens.set_glass(1, 1.5);
  lens[2].CV = -0.02;
  lens[2].TH = 40;
  chief_ray = {};
  ray_record rays[9]{};
  for (int k = 0; k < 9; ++k) ASSERT_EQ(launch_beam_ray(rays[k], beam_ray_kinds[k]), 0);
  for (ray_record& r : rays)
    while (r.error == 0 && r.surface < image_surface) step_ray_surface(r);
  ebr_setting = saved_ebr;

  using m2 = std::array<double, 4>;  // a, b, c, d
  const auto times = [](m2 p, m2 q) {
    return m2{p[0] * q[0] + p[1] * q[2], p[0] * q[1] + p[1] * q[3], p[2] * q[0] + p[3] * q[2],
              p[2] * q[1] + p[3] * q[3]};
  };
  const auto gap = [](double t) { return m2{1, t, 0, 1}; };
  const auto power = [](double p) { return m2{1, 0, -p, 1}; };
  const m2 m = times(gap(40), times(power(0.01), times(gap(5 / 1.5), times(power(0.01), gap(100)))));

  const ray_record* const n[8] = {&rays[1], &rays[2], &rays[3], &rays[4], &rays[5], &rays[6], &rays[7], &rays[8]};
  for (int frame = 0; frame < 2; ++frame) {
    transfer_matrix_4 t;
    beam_transfer_matrix(frame, 1.0, rays[0], n, t);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if ((i + j) % 2 == 1) {
          EXPECT_EQ(t[i][j], 0.0) << i << " " << j;
        }
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_NEAR(t[axis][axis], m[0], 1e-7);
      EXPECT_NEAR(t[axis][axis + 2], m[1], 1e-7 * std::fabs(m[1]));
      EXPECT_NEAR(t[axis + 2][axis], m[2], 1e-7);
      EXPECT_NEAR(t[axis + 2][axis + 2], m[3], 1e-7);
    }
  }
}

}  // namespace

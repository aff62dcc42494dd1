#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "raytrace/surface_geometry.h"
#include "test_lens.h"

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// R applied to v with R stored column by column.
void apply(const double s[9], const double v[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = s[i] * v[0] + s[3 + i] * v[1] + s[6 + i] * v[2];
}

TEST(TiltAngles, KindsAndWhatIsWritten) {
  double s[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  double tlc = 0.0;
  EXPECT_EQ(tilt_angles_to_matrix(0, 0, tlc, s, 1), 0);
  for (double v : s) EXPECT_EQ(v, 7.0);

  EXPECT_EQ(tilt_angles_to_matrix(30, 0, tlc, s, 1), 1);
  EXPECT_EQ(s[0], 7.0);
  EXPECT_EQ(s[1], 7.0);
  EXPECT_EQ(s[3], 7.0);
  EXPECT_NEAR(s[4], std::cos(30 * deg), 1e-15);
  EXPECT_NEAR(s[5], -0.5, 1e-15);
  EXPECT_NEAR(s[7], 0.5, 1e-15);
  EXPECT_NEAR(s[8], std::cos(30 * deg), 1e-15);
}

TEST(TiltAngles, BendComputesItsRoll) {
  double s[9] = {};
  double tlc = 99.0;
  EXPECT_EQ(tilt_angles_to_matrix(30, 30, tlc, s, 0), 2);
  EXPECT_DOUBLE_EQ(tlc, -8.213210702);
  // The roll's sine and cosine: -0.25 / 1.75 and 1.7320508 / 1.75.
  EXPECT_NEAR(std::sin(tlc * deg), -0.25 / 1.75, 1e-9);
}

TEST(TiltAngles, GeneralMatrixIsTheProductOfAxisRotations) {
  // DT >= 0: R = Rx(-A) Ry(-B) Rz(C); DT < 0: R = Rz(C) Ry(-B) Rx(-A).
  const double a = 17 * deg, b = -23 * deg, c = 41 * deg;
  auto rx = [](double t, const double v[3], double o[3]) {
    o[0] = v[0];
    o[1] = std::cos(t) * v[1] - std::sin(t) * v[2];
    o[2] = std::sin(t) * v[1] + std::cos(t) * v[2];
  };
  auto ry = [](double t, const double v[3], double o[3]) {
    o[0] = std::cos(t) * v[0] + std::sin(t) * v[2];
    o[1] = v[1];
    o[2] = -std::sin(t) * v[0] + std::cos(t) * v[2];
  };
  auto rz = [](double t, const double v[3], double o[3]) {
    o[0] = std::cos(t) * v[0] - std::sin(t) * v[1];
    o[1] = std::sin(t) * v[0] + std::cos(t) * v[1];
    o[2] = v[2];
  };
  for (int mode : {1, -1}) {
    double s[9] = {};
    double tlc = 41.0;
    ASSERT_EQ(tilt_angles_to_matrix(17, -23, tlc, s, mode), 2);
    const double v[3] = {0.3, -1.2, 2.5};
    double got[3], t1[3], t2[3], want[3];
    apply(s, v, got);
    if (mode > 0) {
      rz(c, v, t1);
      ry(-b, t1, t2);
      rx(-a, t2, want);
    } else {
      rx(-a, v, t1);
      ry(-b, t1, t2);
      rz(c, t2, want);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-14) << "mode " << mode;
  }
}

TEST(DirectionTransforms, TiltAnglesOfDirections) {
  struct {
    double a, b, c, tla, tlb;
  } cases[] = {
      {0, 0, 1, 0, 0},
      {1, 0, 0, 0, -90},
      {-1, 0, 0, 0, 90},
      {0, std::sin(20 * deg), std::cos(20 * deg), 20, 0},
      {0, -std::sin(120 * deg), std::cos(120 * deg), -120, 0},
  };
  for (const auto& c : cases) {
    double tla = -1, tlb = -1;
    direction_to_tilt_angles(c.a, c.b, c.c, tla, tlb);
    EXPECT_DOUBLE_EQ(tla, c.tla);
    EXPECT_DOUBLE_EQ(tlb, c.tlb);
  }
  // A general direction: the tilts rebuild a matrix that turns z into it.
  const double d[3] = {0.3, -0.4, std::sqrt(1 - 0.25)};
  double tla = 0, tlb = 0, tlc = 0, s[9] = {};
  direction_to_tilt_angles(d[0], d[1], d[2], tla, tlb);
  tilt_angles_to_matrix(tla, tlb, tlc, s, 1);
  EXPECT_NEAR(s[6], d[0], 1e-9);
  EXPECT_NEAR(s[7], d[1], 1e-9);
  EXPECT_NEAR(s[8], d[2], 1e-9);
}

TEST(DirectionTransforms, FrameOfADirection) {
  double s[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
  EXPECT_EQ(direction_to_frame(0, 0, -1, s), 0);
  EXPECT_EQ(s[0], 5.0);
  const double dirs[][3] = {{0, 0.6, 0.8}, {1, 0, 0}, {0.36, 0.48, 0.8}};
  for (const auto& d : dirs) {
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    direction_to_frame(d[0], d[1], d[2], r);
    EXPECT_NEAR(r[6], d[0], 1e-15);
    EXPECT_NEAR(r[7], d[1], 1e-15);
    EXPECT_NEAR(r[8], d[2], 1e-15);
    // Orthonormal columns.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double dot = r[3 * i] * r[3 * j] + r[3 * i + 1] * r[3 * j + 1] + r[3 * i + 2] * r[3 * j + 2];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-15);
      }
  }
}

TEST(SurfaceFrames, GlobalDecentreRoundTripsAndVectorsConvert) {
  test_lens lens(4);
  for (int i = 1; i < 4; ++i) lens[i].TH = 5.0;
  decentre_tilt_record* d = lens.record();
  d->DT = 1;
  d->DCX = 0.5;
  d->DCY = 1.25;
  d->TLA = 12;
  d->TLB = -7;
  d->TLC = 3;
  double tlc = d->TLC;
  d->rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(d->TLA, d->TLB, tlc, d->rotation, 1));
  lens[2].coordinate_record = d;
  update_global_coordinates(0);
  double before[12];
  std::copy(lens[2].global_frame, lens[2].global_frame + 12, before);

  global_to_local_decentre_tilt(2, 0);
  EXPECT_NEAR(d->TLA, 12, 1e-9);
  EXPECT_NEAR(d->TLB, -7, 1e-9);
  EXPECT_NEAR(d->TLC, 3, 1e-9);
  EXPECT_NEAR(d->DCX, 0.5, 1e-12);
  EXPECT_NEAR(d->DCY, 1.25, 1e-12);
  EXPECT_NEAR(lens[1].TH, 5.0, 1e-12);
  EXPECT_EQ(d->rotation_kind, 0);
  // Rebuilt from the rewritten tilts the surface lies where it did.
  tlc = d->TLC;
  d->rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(d->TLA, d->TLB, tlc, d->rotation, 1));
  update_global_coordinates(-1);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(lens[2].global_frame[i], before[i], 1e-9);

  double v[3] = {1, 2, 3};
  surface_vector_to_global(v, 7, true);  // beyond the image surface
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[2], 3.0);
  double origin[3] = {0, 0, 0};
  surface_vector_to_global(origin, 3, true);
  // Surface 3 lies 5 along surface 2's tilted axis (-sin B, sin A cos B, cos A cos B).
  EXPECT_NEAR(origin[0], 0.5 + 5 * std::sin(7 * deg), 1e-12);
  EXPECT_NEAR(origin[1], 1.25 + 5 * std::sin(12 * deg) * std::cos(7 * deg), 1e-12);
  EXPECT_NEAR(origin[2], 5 + 5 * std::cos(12 * deg) * std::cos(7 * deg), 1e-12);
  // A point of surface 3 seen from surface 2 and back again.
  double p[3] = {0.1, 0.2, 0.3};
  surface_to_surface_frame(p, 3, 2, true);
  double g1[3], g2[3];
  surface_xyz_to_global(p[0], p[1], p[2], lens[2], g1);
  surface_xyz_to_global(0.1, 0.2, 0.3, lens[3], g2);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(g1[i], g2[i], 1e-12);
}

}  // namespace

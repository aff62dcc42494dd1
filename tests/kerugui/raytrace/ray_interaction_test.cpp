#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "raytrace/ray_trace.h"
#include "test_lens.h"

namespace {

ray_record blank_ray() {
  ray_record r;
  std::memset(&r, 0, sizeof r);
  return r;
}

decentre_tilt_record blank_record() {
  decentre_tilt_record d;
  std::memset(&d, 0, sizeof d);
  return d;
}

TEST(RayFrames, DecentreTiltAndReturn) {
  decentre_tilt_record d = blank_record();
  d.DT = 1;
  d.DCX = 1;
  d.DCY = 2;
  d.DCZ = 3;
  ray_record r = blank_ray();
  r.pos[0] = 5;
  EXPECT_EQ(ray_to_decentred_frame(d, r, 0), 0);
  EXPECT_EQ(r.pos[0], 4.0);
  EXPECT_EQ(r.pos[1], -2.0);
  d.DT = 0;
  ray_to_decentred_frame(d, r, 0);
  EXPECT_EQ(r.pos[0], 4.0);

  // Kind 1 never touches x and K, whatever R holds.
  d.rotation_kind = 1;
  for (double& v : d.rotation) v = 0.3;
  r.dir[0] = 0.6;
  ray_to_decentred_frame(d, r, 0);
  EXPECT_EQ(r.pos[0], 4.0);
  EXPECT_EQ(r.dir[0], 0.6);

  // DT negative, 90 degrees about x: DCY moves the point along the new y axis.
  decentre_tilt_record t = blank_record();
  double tlc = 0;
  t.rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(90, 0, tlc, t.rotation, -1));
  t.DT = -1;
  t.DCY = 1;
  ray_record p = blank_ray();
  p.pos[1] = 1;  // on the old y axis
  ray_to_decentred_frame(t, p, 0);
  // R^T takes the old y axis to the new z axis; the decentre then comes off the new y.
  EXPECT_NEAR(p.pos[0], 0.0, 1e-15);
  EXPECT_NEAR(p.pos[1], -1.0, 1e-15);
  EXPECT_NEAR(p.pos[2], 1.0, 1e-15);

  // Leaving through a record with the same rotation and decentre undoes a DT 1 entry.
  decentre_tilt_record g = blank_record();
  tlc = 11;
  g.rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(25, -40, tlc, g.rotation, 1));
  g.DT = 1;
  g.DCX = 0.7;
  g.DCY = -0.2;
  g.DCZ = 1.5;
  ray_record v = blank_ray();
  const double start[3] = {1.0, -2.0, 3.0};
  std::copy(start, start + 3, v.pos);
  v.dir[2] = 1.0;
  ray_to_decentred_frame(g, v, 0);
  ray_from_record_frame(g, v, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.pos[i], start[i], 1e-14);
  EXPECT_NEAR(v.dir[2], 1.0, 1e-15);

  ray_record q = p;
  ray_bend_rotation(nullptr, q, 1);
  EXPECT_EQ(std::memcmp(&q, &p, sizeof q), 0);
}

TEST(RayFrames, DifferentialVectorsFollowTheFlagAndMode) {
  decentre_tilt_record d = blank_record();
  double tlc = 0;
  d.rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(0, 90, tlc, d.rotation, 1));
  for (int i = 0; i < 24; ++i) differential_ray_data[i] = i % 3 == 0 ? 1.0 : 0.0;  // x unit vectors
  ray_record r = blank_ray();
  r.mode = 0;
  ray_to_decentred_frame(d, r, 0);
  EXPECT_EQ(differential_ray_data[0], 1.0);
  ray_to_decentred_frame(d, r, 1);
  EXPECT_NEAR(differential_ray_data[0], 0.0, 1e-15);  // pupil vectors turned
  EXPECT_EQ(differential_ray_data[12], 1.0);          // field vectors only in mode 6
  r.mode = 6;
  ray_to_decentred_frame(d, r, 1);
  EXPECT_NEAR(differential_ray_data[12], 0.0, 1e-15);
  reset_ray_trace();
}

class Refraction : public ::testing::Test {
 protected:
  Refraction() : lens(3) {}
  ray_record ray_in(double n, double k, double m) {
    ray_record r = blank_ray();
    r.index_prev = lens.medium(n);
    r.index_in = r.index_prev;
    r.dir[0] = k;
    r.dir[2] = m;
    r.normal[2] = 1.0;
    r.normal_len2 = 1.0;
    r.mode = 8;
    r.surface = 1;
    return r;
  }
  test_lens lens;
};

TEST_F(Refraction, SnellCases) {
  lens.set_glass(1, 1.5);
  // Equal indices: bit for bit unchanged.
  lens.set_glass(2, 1.0);
  ray_record same = ray_in(1.0, 0.6, 0.8);
  refract_or_reflect(lens[2], same);
  EXPECT_EQ(same.dir[0], 0.6);
  EXPECT_EQ(same.dir[2], 0.8);
  EXPECT_EQ(same.bend_term, 0.0);

  // Normal incidence into glass: direction kept, gamma = 1 - mu.
  ray_record normal = ray_in(1.0, 0.0, 1.0);
  refract_or_reflect(lens[1], normal);
  EXPECT_EQ(normal.error, 0);
  EXPECT_NEAR(normal.dir[2], 1.0, 1e-15);
  EXPECT_NEAR(normal.bend_term, 1.0 - 1.0 / 1.5, 1e-15);
  EXPECT_EQ(normal.index_in, lens[1].index_after);

  // Oblique: sin t = sin i / n (Snell), and the tangential component scales by mu.
  const double si = std::sin(0.4);
  ray_record oblique = ray_in(1.0, si, std::cos(0.4));
  refract_or_reflect(lens[1], oblique);
  EXPECT_NEAR(oblique.dir[0], si / 1.5, 1e-15);
  EXPECT_NEAR(oblique.dir[2], std::sqrt(1 - si * si / 2.25), 1e-15);

  // Glass to air at 45 degrees: total internal reflection.
  const double h = std::sqrt(0.5);
  ray_record tir = ray_in(1.5, h, h);
  tir.mode = 1;
  tir.result[2] = 7;
  refract_or_reflect(lens[2], tir);
  EXPECT_EQ(tir.error, ray_total_reflection);
  EXPECT_EQ(tir.result[2], 0.0);

  // The same ray at a TIR surface is reflected and changes its sense.
  lens[2].TIR = 1;
  ray_record reflected = ray_in(1.5, h, h);
  refract_or_reflect(lens[2], reflected);
  EXPECT_EQ(reflected.error, 0);
  EXPECT_NEAR(reflected.dir[0], h, 1e-15);
  EXPECT_NEAR(reflected.dir[2], -h, 1e-15);
  EXPECT_EQ(reflected.reversed, 1);
  // At normal incidence a TIR surface refracts, which it must not.
  ray_record through = ray_in(1.5, 0.0, 1.0);
  refract_or_reflect(lens[2], through);
  EXPECT_EQ(through.error, ray_tir_refracted);
}

TEST_F(Refraction, MirrorReflectsWhateverTheIndices) {
  lens[1].medium_kind = medium_reflect;
  lens.set_glass(1, 1.7);
  ray_record r = ray_in(1.0, 0.6, 0.8);
  const double* before = r.index_in;
  refract_or_reflect(lens[1], r);
  EXPECT_NEAR(r.dir[0], 0.6, 1e-15);
  EXPECT_NEAR(r.dir[2], -0.8, 1e-15);
  EXPECT_EQ(r.index_in, before);
  EXPECT_EQ(r.reversed, 1);
}

special_aperture entry(int shape, int action, double x1, double x2, double y1, double y2, int group = 0) {
  special_aperture a;
  std::memset(&a, 0, sizeof a);
  a.sa_kind = static_cast<byte_t>(shape);
  a.sa_option = static_cast<byte_t>(action);
  a.sa_x[0] = x1;
  a.sa_x[1] = x2;
  a.sa_y[0] = y1;
  a.sa_y[1] = y2;
  a.sa_group = static_cast<std::int16_t>(group);
  return a;
}

TEST(SpecialApertures, ShapesGroupsAndActions) {
  surface_record s;
  std::memset(&s, 0, sizeof s);
  auto test = [&s](std::vector<special_aperture>& list, double x, double y) {
    s.special_apertures = list.data();
    s.special_aperture_count = static_cast<std::int16_t>(list.size());
    return special_aperture_test(s, x, y);
  };
  std::vector<special_aperture> rect = {entry(2, 4, -1, 1, -2, 2)};
  EXPECT_EQ(test(rect, 1.0, 2.0), 0);  // the edge counts as inside
  EXPECT_EQ(test(rect, 1.01, 0.0), 4);
  rect[0].sa_rotation = 90;  // turned: now 4 wide in x
  EXPECT_EQ(test(rect, 1.9, 0.0), 0);

  std::vector<special_aperture> ellipse = {entry(1, 4, -3, 3, -1, 1)};
  EXPECT_EQ(test(ellipse, 2.9, 0.0), 0);
  EXPECT_EQ(test(ellipse, 2.0, 0.8), 4);  // (2/3)^2 + 0.8^2 > 1

  std::vector<special_aperture> triangle = {entry(3, 2, 0, 4, 0, 0)};
  triangle[0].sa_x[2] = 0;
  triangle[0].sa_y[2] = 3;
  triangle[0].sa_turn = 0;  // counter-clockwise vertices
  EXPECT_EQ(test(triangle, 1.0, 1.0), 2);
  EXPECT_EQ(test(triangle, 3.0, 3.0), 0);

  // Obscured in group 0, clear in group 1: the later group passes the point.
  std::vector<special_aperture> groups = {entry(2, 2, -1, 1, -1, 1, 0), entry(2, 4, -5, 5, -5, 5, 1)};
  EXPECT_EQ(test(groups, 0.0, 0.0), 0);
  std::vector<special_aperture> outside = {entry(2, 4, -1, 1, -1, 1, 0), entry(2, 4, -2, 2, -2, 2, 1)};
  EXPECT_EQ(test(outside, 3.0, 0.0), 4);
  std::vector<special_aperture> mixed = {entry(2, 2, -5, 5, -5, 5, 0), entry(2, 4, -1, 1, -1, 1, 1)};
  EXPECT_EQ(test(mixed, 3.0, 0.0), 2);

  // A hole wins over a later obscuration, but not over an earlier one.
  std::vector<special_aperture> hole_first = {entry(2, 1, -1, 1, -1, 1), entry(2, 2, -2, 2, -2, 2)};
  EXPECT_EQ(test(hole_first, 0.0, 0.0), 1);
  std::vector<special_aperture> hole_last = {entry(2, 2, -2, 2, -2, 2), entry(2, 1, -1, 1, -1, 1)};
  EXPECT_EQ(test(hole_last, 0.0, 0.0), 2);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "raytrace/ray_trace.h"
#include "test_lens.h"

namespace {

int messages = 0;
void count_message(int, int) { ++messages; }

ray_record explicit_ray(double x, double y, double z, double k, double l, double m, int mode = 1) {
  ray_record r;
  std::memset(&r, 0, sizeof r);
  r.fbx = x;
  r.fby = y;
  r.fbz = z;
  r.fxrf = k;
  r.fyrf = l;
  r.start_m = m;
  r.mode = static_cast<byte_t>(mode);
  start_ray_explicit(r);
  return r;
}

void run(ray_record& r) {
  while (r.error == 0 && r.surface < image_surface) step_ray_surface(r);
}

class Stepping : public ::testing::Test {
 protected:
  Stepping() : lens(2) {
    lens[0].TH = 5.0;
    lens[1].TH = 10.0;
    lens[2].TH = 3.0;  // focus shift of the image surface
    ray_failure_printer = count_message;
    messages = 0;
  }
  test_lens lens;
};

TEST_F(Stepping, PlaneMetAlongItsPlane) {
  // A ray along the plane, or so nearly along it that it meets it nowhere near, fails like
  // any other ray: reported once, with no results of an earlier ray left in its record.
  const double along[][3] = {{1, 0, 0}, {0, 1, 1e-9}};
  for (const auto& d : along) {
    messages = 0;
    ray_record grazing = explicit_ray(0, 0, 0, d[0], d[1], d[2]);
    for (double& r : grazing.result) r = 7.0;
    step_ray_surface(grazing);
    EXPECT_EQ(grazing.error, ray_missed) << d[2];
    EXPECT_EQ(messages, 1) << d[2];
    for (double r : grazing.result) EXPECT_EQ(r, 0.0) << d[2];
  }

  lens[0].TH = 0.0;  // the point already lies in the plane
  ray_record inside = explicit_ray(0, 0, 0, 1, 0, 0);
  step_ray_surface(inside);
  EXPECT_EQ(inside.error, 0);
  EXPECT_EQ(inside.segment, 0.0);
}

TEST_F(Stepping, AStartThatIsNotANumberIsRefusedAtTheStart) {
  const double nan = std::nan("");
  const double inf = INFINITY;
  const double starts[][6] = {{nan, 0, 0, 0, 0, 1}, {0, inf, 0, 0, 0, 1}, {0, 0, -inf, 0, 0, 1},
                              {0, 0, 0, nan, 0, 1}, {0, 0, 0, 0, inf, 1}, {0, 0, 0, 0, 0, nan}};
  for (const auto& s : starts) {
    messages = 0;
    ray_record r = explicit_ray(s[0], s[1], s[2], s[3], s[4], s[5]);
    run(r);
    EXPECT_EQ(r.error, ray_missed);
    EXPECT_EQ(r.surface, 0);
    EXPECT_EQ(messages, 1);
  }
}

TEST_F(Stepping, ImageFocusShiftUnlessAfocal) {
  struct {
    byte_t afocal;
    double segment;
  } cases[] = {{0, 13.0}, {1, 10.0}};
  for (const auto& c : cases) {
    afocal_mode = c.afocal;
    ray_record r = explicit_ray(0, 0, 0, 0, 0, 1);
    run(r);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.surface, 2);
    EXPECT_NEAR(r.segment, c.segment, 1e-12) << "afocal " << int(c.afocal);
  }
  afocal_mode = 0;
}

TEST_F(Stepping, ClearApertureMargin) {
  lens[1].AP = 5.0;
  lens[1].ap_check = 1;
  struct {
    double y;
    int error;
  } cases[] = {{5.0, 0}, {5.0 * 1.0000005, 0}, {5.0 * 1.00001, ray_outside_aperture}};
  for (const auto& c : cases) {
    ray_record r = explicit_ray(0, c.y, 0, 0, 0, 1);
    step_ray_surface(r);
    EXPECT_EQ(r.error, c.error) << c.y;
  }
}

TEST_F(Stepping, MirrorAndReturnSetAndClearReversed) {
  lens[1].medium_kind = medium_reflect;
  decentre_tilt_record* rco = lens.record();
  rco->ref_surface = 1;
  lens[1].return_record = rco;
  ray_record r = explicit_ray(0, 1, 0, 0, 0, 1);
  step_ray_surface(r);
  EXPECT_EQ(r.reversed, 1);
  EXPECT_EQ(r.dir[2], -1.0);
  step_ray_surface(r);
  EXPECT_EQ(r.reversed, 0);  // left through the return toward a surface further along
}

TEST_F(Stepping, StartPathCarriesChromaWithThreeWavelengths) {
  image_surface = 2;
  object_height = 2.0;
  entrance_beam_radius = 1.0;
  lens[0].TH = 20.0;
  double* n = lens.medium(1.0);
  n[1] = 1.001;
  n[2] = 1.003;
  lens[0].index_after = n;
  for (int w : {2, 3}) {
    num_wavelengths = w;
    ray_record r;
    std::memset(&r, 0, sizeof r);
    r.fby = 1.0;
    r.fyrf = 1.0;
    r.mode = 1;
    start_ray(r, nullptr);
    ASSERT_EQ(r.error, 0);
    // Relative path: from (0, 2, -20) to (0, 1, 0) less the distance to the vertex.
    EXPECT_NEAR(r.segment, std::sqrt(401.0) - std::sqrt(404.0), 1e-12);
    EXPECT_EQ(r.chroma_path, w == 3 ? r.segment * (1.001 - 1.003) : 0.0);
  }
}

TEST(LightPipe, BouncesAgreeWithTheUnfoldedPath) {
  test_lens lens(2);
  lens[0].TH = 0.0;
  lens[1].ROD = 1;
  lens[1].AP = 1.0;
  lens[1].TH = 100.0;
  lens.set_glass(1, 1.5);
  const double slope = 0.2;
  const double len = std::sqrt(1 + slope * slope);
  ray_record r = explicit_ray(0, 0.5, 0, 0, slope / len, 1 / len, 8);
  step_ray_surface(r);
  const double opl_in = r.opl;
  const double l_glass = r.dir[1], m_glass = r.dir[2];
  EXPECT_NEAR(l_glass, slope / len / 1.5, 1e-15);
  int steps = 0;
  while (r.error == 0 && r.surface < 2 && steps < 100) {
    step_ray_surface(r);
    ++steps;
  }
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.surface, 2);
  // Unfold the reflections: a straight line folded into the slab -1 <= y <= 1.
  const double unfolded = 0.5 + l_glass / m_glass * 100.0;
  double folded = std::fmod(unfolded + 1.0, 4.0);
  const int bounces = static_cast<int>(std::floor((unfolded + 1.0) / 2.0));
  if (folded > 2.0) folded = 4.0 - folded;
  EXPECT_NEAR(r.pos[1], folded - 1.0, 1e-10);
  EXPECT_EQ(steps, bounces + 1);
  EXPECT_NEAR(r.opl - opl_in, 1.5 * 100.0 / m_glass, 1e-9);

  // With air behind the rod surface there is no pipe.
  lens.set_glass(1, 1.0);
  ray_record free_ray = explicit_ray(0, 0.5, 0, 0, slope / len, 1 / len, 8);
  run(free_ray);
  EXPECT_EQ(free_ray.wall_state, 0);
  EXPECT_NEAR(free_ray.pos[1], 0.5 + slope * 100.0, 1e-10);
}

}  // namespace

namespace {

class StartKinds : public ::testing::Test {
 protected:
  StartKinds() : lens(2) {
    lens[0].TH = 10.0;
    lens[1].TH = 1.0;
  }
  ray_record started(double fyrf, double fxrf = 0.0) {
    ray_record r;
    std::memset(&r, 0, sizeof r);
    r.fyrf = fyrf;
    r.fxrf = fxrf;
    r.mode = 1;
    start_ray(r, nullptr);
    return r;
  }
  test_lens lens;
};

TEST_F(StartKinds, LargeApertureConeMeetsTheDiscRimAndRunsLinearly) {
  entrance_beam_radius = 5.0;  // at least a tenth of the object distance
  const ray_record rim = started(1.0);
  ASSERT_EQ(rim.error, 0);
  EXPECT_NEAR(rim.pos[1], 5.0, 1e-12);
  EXPECT_NEAR(rim.dir[1], 5.0 / std::sqrt(125.0), 1e-15);  // toward (0, 5, 0) from (0, 0, -10)
  const ray_record half = started(0.5);
  EXPECT_NEAR(half.dir[1], rim.dir[1] / 2.0, 1e-15);
  const ray_record corner = started(1.0, -1.0);
  EXPECT_NEAR(corner.dir[0] * corner.dir[0] + corner.dir[1] * corner.dir[1] + corner.dir[2] * corner.dir[2], 1.0,
              1e-15);
}

TEST_F(StartKinds, ExtendedApertureTurnsByTheBeamAngle) {
  extended_aperture_mode = 1;
  extended_aperture_angle = 30.0;
  const ray_record r = started(1.0);
  EXPECT_NEAR(r.dir[1], 0.5, 1e-15);
  EXPECT_NEAR(r.dir[2], std::sqrt(0.75), 1e-15);
  EXPECT_EQ(r.pos[2], -10.0);
  const ray_record side = started(0.0, 1.0);
  EXPECT_NEAR(side.dir[0], 0.5, 1e-15);
  extended_aperture_mode = 0;
}

}  // namespace

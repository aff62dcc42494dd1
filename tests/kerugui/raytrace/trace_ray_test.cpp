#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "raytrace/ray_trace.h"
#include "test_lens.h"

namespace {

using vec = std::array<double, 3>;

vec add(vec a, vec b, double s = 1.0) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }
double dot(vec a, vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(vec a) { return std::sqrt(dot(a, a)); }

// Textbook ray optics for a coaxial stack of spheres and planes in one global frame: the
// ray meets the sphere |P - C| = |R| (C on the axis) and turns by Snell's law in vector form.
struct model_surface {
  double z;   // vertex
  double cv;  // 0 for a plane
  double n_after;
};

struct reference_ray {
  vec p, d;
  double opl;
};

reference_ray reference_trace(vec p, vec d, double n0, const std::vector<model_surface>& surfaces, bool stop_on_last) {
  double n = n0;
  double opl = 0.0;
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    const model_surface& s = surfaces[i];
    double t;
    vec normal;
    if (s.cv == 0.0) {
      t = (s.z - p[2]) / d[2];
    } else {
      const double r = 1.0 / s.cv;
      const vec c = {0, 0, s.z + r};
      const vec oc = add(p, c, -1.0);
      const double b = dot(d, oc);
      const double disc = b * b - (dot(oc, oc) - r * r);
      // The near vertex side of the sphere.
      t = -b - (r > 0 ? 1.0 : -1.0) * std::sqrt(disc) * (d[2] > 0 ? 1.0 : -1.0);
    }
    p = add(p, d, t);
    opl += n * t;
    if (stop_on_last && i + 1 == surfaces.size()) break;
    if (s.cv == 0.0) {
      normal = {0, 0, 1};
    } else {
      const vec c = {0, 0, s.z + 1.0 / s.cv};
      normal = add(c, p, -1.0);
      const double len = length(normal);
      normal = {normal[0] / len, normal[1] / len, normal[2] / len};
    }
    if (dot(normal, d) < 0) normal = {-normal[0], -normal[1], -normal[2]};
    const double mu = n / s.n_after;
    const double ci = dot(normal, d);
    const double ct = std::sqrt(1.0 - mu * mu * (1.0 - ci * ci));
    d = add({mu * d[0], mu * d[1], mu * d[2]}, normal, ct - mu * ci);
    n = s.n_after;
  }
  return {p, d, opl};
}

class SingletTrace : public ::testing::Test {
 protected:
  SingletTrace() : lens(3) {
    object_height = 4.0;  // fractional field 1 at y = 4
    lens[0].TH = 60.0;    // object 60 in front of surface 1
    entrance_beam_radius = 5.0;
    chief_ray_entry_height = -1.0;
    ray_aim_mode = 0;
  }
  void build(double cv1, double cv2, double th1, double th2, double n) {
    lens[1].CV = cv1;
    lens[1].surface_type = cv1 != 0.0 ? 1 : 0;
    lens[2].CV = cv2;
    lens[2].surface_type = cv2 != 0.0 ? 1 : 0;
    lens[1].TH = th1;
    lens[2].TH = th2;
    lens.set_glass(1, n);
  }
  // The same ray in closed form: from the object point through the aim point on the plane
  // of surface 1, then through the surfaces.
  void check(double fby, double fbx, double fyrf, double fxrf, double cv1, double cv2, double th1, double th2,
             double n) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.fbx = fbx;
    ray.fby = fby;
    ray.fxrf = fxrf;
    ray.fyrf = fyrf;
    ray.mode = 1;
    trace_ray(ray);
    ASSERT_EQ(ray.error, 0);
    ASSERT_EQ(ray.surface, 3);

    const vec object = {4.0 * fbx, 4.0 * fby, -60.0};
    const vec aim = {5.0 * fxrf - fbx, 5.0 * fyrf - fby, 0.0};
    vec d = add(aim, object, -1.0);
    const double len = length(d);
    d = {d[0] / len, d[1] / len, d[2] / len};
    const std::vector<model_surface> surfaces = {{0.0, cv1, n}, {th1, cv2, 1.0}, {th1 + th2, 0.0, 1.0}};
    const reference_ray ref = reference_trace(object, d, 1.0, surfaces, true);
    EXPECT_NEAR(ray.pos[0], ref.p[0], 1e-12);
    EXPECT_NEAR(ray.pos[1], ref.p[1], 1e-12);
    EXPECT_NEAR(ray.pos[2], 0.0, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ray.dir[i], ref.d[i], 1e-12) << i;
    // The path is counted from the object point's distance to the vertex of surface 1.
    EXPECT_NEAR(ray.opl, ref.opl - length(object), 1e-10);
  }
  test_lens lens;
};

TEST_F(SingletTrace, PlanoConvexAgreesWithClosedForm) {
  const double cases[][4] = {{0, 0, 0, 1}, {0, 0, 0.7, -0.3}, {1, 0, 1, 0}, {0.5, -0.5, -0.8, 0.4}};
  build(0.02, 0.0, 6.0, 95.0, 1.5168);
  for (const auto& c : cases) check(c[0], c[1], c[2], c[3], 0.02, 0.0, 6.0, 95.0, 1.5168);
}

TEST_F(SingletTrace, BiconvexAgreesWithClosedForm) {
  const double cases[][4] = {{0, 0, 1, 0}, {0.3, 0.2, -0.6, 0.6}, {-1, 0, 0.9, 0}, {0, 1, 0, -1}};
  build(0.025, -0.018, 8.0, 70.0, 1.6204);
  for (const auto& c : cases) check(c[0], c[1], c[2], c[3], 0.025, -0.018, 8.0, 70.0, 1.6204);
}

int printed_code = 0;
int printed_surface = -1;
int printed_count = 0;
void capture(int code, int surface) {
  printed_code = code;
  printed_surface = surface;
  ++printed_count;
}

class FailureReports : public ::testing::Test {
 protected:
  FailureReports() : lens(3) {
    lens[0].TH = 50.0;
    lens[1].CV = 0.2;  // a sphere of radius 5 met at y = 8: no intersection
    lens[1].surface_type = 1;
    lens[1].TH = 5.0;
    lens[2].TH = 20.0;
    lens.set_glass(1, 1.5);
    entrance_beam_radius = 8.0;
    ray_failure_printer = capture;
    printed_count = 0;
  }
  ray_record missing_ray(int mode) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.fyrf = 1.0;
    ray.mode = static_cast<byte_t>(mode);
    for (double& r : ray.result) r = 3.0;
    return ray;
  }
  test_lens lens;
};

TEST_F(FailureReports, ByMode) {
  struct {
    int mode;
    int messages;
    bool results_kept;
  } cases[] = {{1, 1, false}, {4, 0, true}, {3, 0, true}, {8, 0, false}};
  for (const auto& c : cases) {
    printed_count = 0;
    ray_record ray = missing_ray(c.mode);
    trace_ray(ray);
    EXPECT_EQ(ray.error, ray_missed) << "mode " << c.mode;
    EXPECT_EQ(ray.surface, 1);
    EXPECT_EQ(printed_count, c.messages) << "mode " << c.mode;
    EXPECT_EQ(ray.result[4], c.results_kept ? 3.0 : 0.0) << "mode " << c.mode;
  }
  EXPECT_EQ(printed_code, ray_missed);
  EXPECT_EQ(printed_surface, 1);

  printed_count = 0;
  ray_errors_quiet = 1;
  ray_record quiet = missing_ray(1);
  trace_ray(quiet);
  EXPECT_EQ(printed_count, 0);
}

TEST_F(FailureReports, AperturesStopRays) {
  lens[1].CV = 0.02;
  lens[1].AP = 3.0;
  lens[1].ap_check = 1;
  ray_record ray = missing_ray(1);
  trace_ray(ray);
  EXPECT_EQ(ray.error, ray_outside_aperture);
  EXPECT_EQ(printed_surface, 1);
  aperture_check = 0;
  ray_record unchecked = missing_ray(1);
  trace_ray(unchecked);
  EXPECT_EQ(unchecked.error, 0);
  EXPECT_EQ(unchecked.surface, 3);
}

TEST_F(FailureReports, NumbersOutsideTheLensFailTheRay) {
  lens[1].CV = 0.0;
  lens[1].surface_type = 0;
  ray_record ray = missing_ray(8);
  ray.wavelength = 1;  // one wavelength defined
  trace_ray(ray);
  EXPECT_EQ(ray.error, ray_missed);
  ray.wavelength = -1;
  trace_ray(ray);
  EXPECT_EQ(ray.error, ray_missed);

  // A skip beyond the image surface ends the step there, without reading past the lens.
  ray_record skip = missing_ray(8);
  skip.fyrf = 0.1;
  lens[1].SKP = 9;
  trace_ray(skip);
  EXPECT_EQ(skip.error, 0);
  EXPECT_EQ(skip.surface, 9);
  lens[1].SKP = 0;
  // A skip back would never end; it is not followed.
  lens[2].SKP = 1;
  ray_record back = missing_ray(8);
  back.fyrf = 0.1;
  trace_ray(back);
  EXPECT_EQ(back.error, 0);
  EXPECT_EQ(back.surface, 3);
}

TEST(ExplicitStart, PointAndDirection) {
  test_lens lens(2);
  lens[0].TH = 10.0;
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.mode = 1;
  start_ray_explicit(ray);
  EXPECT_EQ(ray.dir[2], 1.0);
  EXPECT_EQ(ray.start_m, 1.0);
  EXPECT_EQ(ray.pos[2], -10.0);

  ray.fbx = 1;
  ray.fby = 2;
  ray.fbz = 0;
  ray.fxrf = 0;
  ray.fyrf = 0;
  ray.start_m = 2;
  start_ray_explicit(ray);
  EXPECT_EQ(ray.start_m, 1.0);
  EXPECT_EQ(ray.pos[0], 1.0);

  // z = 0 on a curved object surface puts the point on the surface; other z are literal.
  lens[0].CV = 0.1;
  lens[0].surface_type = 1;
  ray.fbz = 0;
  start_ray_explicit(ray);
  EXPECT_NEAR(object_point_sag.sag, 10 - std::sqrt(95.0), 1e-12);
  EXPECT_NEAR(ray.pos[2], -(10.0 - object_point_sag.sag), 1e-12);
  ray.fbz = 0.001;
  start_ray_explicit(ray);
  EXPECT_NEAR(ray.pos[2], -9.999, 1e-12);
  ray.fbz = 10.0;
  start_ray_explicit(ray);
  EXPECT_EQ(ray.pos[2], 0.0);
  EXPECT_EQ(inv_object_distance, 0.0);

  // Off the object surface: -3180 at surface 0.
  ray.fbx = 20;
  ray.fbz = 0;
  start_ray_explicit(ray);
  EXPECT_EQ(ray.error, ray_off_object_surface);
  EXPECT_EQ(ray.surface, 0);
}

// The stop is asked between blocks of rays of both passes, never before the first ray nor
// after the last; the first true ends the run without a report.
int stop_questions = 0, stop_at_question = 0;
bool count_stop_questions() { return ++stop_questions == stop_at_question; }

TEST(SpeedTest, StopAskedBetweenBlocksOfRays) {
  const int block = 1 << 16;
  struct row {
    int rays, stop_at, questions;
    bool report;
  };
  for (const row& r : {row{block, 0, 0, true}, row{block + 1, 0, 2, true}, row{4 * block, 0, 6, true},
                       row{4 * block, 1, 1, false}, row{4 * block, 5, 5, false}}) {
    stop_questions = 0;
    stop_at_question = r.stop_at;
    const std::optional<std::string> text = ray_speed_test(r.rays, &count_stop_questions);
    EXPECT_EQ(text.has_value(), r.report) << r.rays << " rays, stop at " << r.stop_at;
    EXPECT_EQ(stop_questions, r.questions) << r.rays << " rays, stop at " << r.stop_at;
  }
}

TEST(SpeedTest, AccuracyRayAndGuards) {
  const std::string first = *ray_speed_test(0);
  EXPECT_NE(first.find("Number of rays is 0"), std::string::npos);
  EXPECT_NE(first.find("Ray-tracing speed is     0.0 surfs/sec"), std::string::npos);

  const std::string text = *ray_speed_test(2000);
  EXPECT_NE(text.find("START...\nLAP...\nSTOP!!!\n"), std::string::npos);
  const speed_test_ray& ray = speed_test_last_ray();
  const double norm = ray.dir[0] * ray.dir[0] + ray.dir[1] * ray.dir[1] + ray.dir[2] * ray.dir[2];
  EXPECT_NEAR(norm, 1.0, 1e-15);
  EXPECT_NEAR(ray.pos[2], 0.0, 1e-12);  // on the final plane
  EXPECT_NE(text.find("error   = "), std::string::npos);

  // The last ray of the full pass: the internal system traced with the general trace of
  // the lens records gives the same ray (to the rounding of two formulations over twelve
  // strongly bending surfaces).
  test_lens lens(14);
  for (int i = 1; i <= 12; ++i) {
    lens[i].CV = i % 2 == 1 ? 0.01 : -0.01;
    lens[i].surface_type = 1;
    lens[i].TH = i % 2 == 1 ? 1.0 : 0.1;
    lens.set_glass(i, i % 2 == 1 ? 1.523 : 1.0);
  }
  ray_record r;
  std::memset(&r, 0, sizeof r);
  r.mode = 8;
  const double len = std::sqrt(100.0 + (10.0 + 1e18) * (10.0 + 1e18) + 1e40);
  r.fbx = 10.0;
  r.fby = 10.0;
  r.fxrf = 10.0 / len;
  r.fyrf = (10.0 + 1e18) / len;
  r.start_m = 1e20 / len;
  lens[0].TH = 0.0;
  start_ray_explicit(r);
  while (r.error == 0 && r.surface < 13) step_ray_surface(r);
  ASSERT_EQ(r.error, 0);
  EXPECT_NEAR(r.pos[0], ray.pos[0], 1e-12);
  EXPECT_NEAR(r.pos[1], ray.pos[1], 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.dir[i], ray.dir[i], 1e-12);
}

}  // namespace

namespace {

TEST(ConicTrace, ParaboloidMirrorFocusesParallelRays) {
  // A concave paraboloid of vertex radius 100 sends every ray parallel to its axis through
  // the focus 50 in front of the vertex.
  test_lens lens(2);
  lens[0].TH = 10.0;
  lens[1].CV = -0.01;
  lens[1].CC = -1.0;
  lens[1].surface_type = 4;
  lens[1].medium_kind = medium_reflect;
  const double heights[][2] = {{0, 5}, {12, 0}, {-20, 15}, {30, -30}};
  for (const auto& h : heights) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.fbx = h[0];
    ray.fby = h[1];
    ray.mode = 8;
    start_ray_explicit(ray);
    step_ray_surface(ray);
    ASSERT_EQ(ray.error, 0);
    EXPECT_NEAR(ray.pos[2], -0.005 * (h[0] * h[0] + h[1] * h[1]), 1e-12);  // on the parabola
    EXPECT_EQ(ray.reversed, 1);
    const double t = (-50.0 - ray.pos[2]) / ray.dir[2];
    EXPECT_NEAR(ray.pos[0] + ray.dir[0] * t, 0.0, 1e-12) << h[0] << "," << h[1];
    EXPECT_NEAR(ray.pos[1] + ray.dir[1] * t, 0.0, 1e-12) << h[0] << "," << h[1];
  }
}

}  // namespace

namespace {

TEST(BatchTrace, ExplicitRaysAndTheirFailures) {
  // A plane into glass and the image plane: each ray follows Snell's law at the plane, and
  // failed or skipped rays are marked.
  test_lens lens(2);
  lens[0].TH = 10.0;
  lens[1].TH = 20.0;
  lens.set_glass(1, 1.5);
  lens[1].AP = 5.0;
  lens[1].ap_check = 1;
  const std::vector<std::int32_t> wl = {1, 0, 7};
  const std::vector<double> x = {0.0, 1.0, 9.0}, y = {0.0, -1.0, 0.0}, z = {0.0, 0.0, 0.0};
  const std::vector<double> k = {0.0, 0.3, 0.0}, l = {0.0, 0.0, 0.0}, m = {1.0, std::sqrt(0.91), 1.0};
  std::vector<double> intensity = {1.0, 0.5, 1.0};
  std::vector<double> ox(3), oy(3), oz(3), ok(3), ol(3), om(3), oi(3);
  batch_trace_arrays a{3, wl, x, y, z, k, l, m, intensity, ox, oy, oz, ok, ol, om, oi};
  ASSERT_EQ(batch_trace(a), 0);
  EXPECT_EQ(ox[0], 0.0);
  EXPECT_NEAR(ok[1], 0.3 / 1.5, 1e-15);
  EXPECT_NEAR(ox[1], 1.0 + 10.0 * 0.3 / std::sqrt(0.91) + 20.0 * 0.2 / std::sqrt(1.0 - 0.04), 1e-12);
  EXPECT_EQ(oi[1], 0.5);
  // The third ray starts outside the checked aperture.
  EXPECT_EQ(ox[2], 1e20);
  EXPECT_EQ(om[2], 1e20);
  intensity[0] = 0.0;
  batch_trace(a);
  EXPECT_EQ(oy[0], 1e20);
  EXPECT_EQ(oi[0], 0.0);

  a.count = 0;
  EXPECT_EQ(batch_trace(a), batch_too_few_rays);
  a.count = 4;
  ox.assign(3, -1.0);
  EXPECT_EQ(batch_trace(a), batch_short_array);
  EXPECT_EQ(ox[0], -1.0);
}

}  // namespace

// Rays traced in batches against the same rays traced one at a time: every mode, through a
// lens that vignettes part of the pupil so that failed rays sit between passing ones.
#include <cstring>
#include <vector>

#include "analysis/ray_batch_trace.h"
#include "raytrace/ray_trace.h"
#include "spot_fixture.h"

namespace {

class ray_batch_trace_test : public spot_test {
 protected:
  // A biconvex singlet, its rim cut by a stop smaller than the beam, seen from the edge of
  // a 10 degree field: the chief ray is traced and aperture checking is on.
  void vignetting_singlet() {
    type({"LEN NEW \"singlet\"", "EBR 6", "ANG 10", "NXT", "RD 50", "TH 5", "GLA G1 1.6", "NXT", "RD -50", "TH 3",
          "AP CHK 4.5", "NXT", "TH 45", "END 3"});
    ref_ray_settings[1] = 1.0;
    aperture_check = 1;
    ccl_flag_clear(flag_chief_ray_valid);
    ASSERT_EQ(trace_chief_ray(), 0);
  }

  // A square grid of pupil points reaching past the rim, in the given mode.
  static std::vector<ray_record> pupil_grid(int mode) {
    std::vector<ray_record> rays;
    for (int i = 0; i < 11; ++i)
      for (int j = 0; j < 11; ++j) {
        ray_record ray = chief_ray;
        ray.mode = static_cast<byte_t>(mode);
        ray.error = 0;
        ray.fxrf = -1.2 + 0.24 * i;
        ray.fyrf = -1.2 + 0.24 * j;
        rays.push_back(ray);
      }
    return rays;
  }
};

// The fields a ray's users read, compared bit for bit.
bool same_ray(const ray_record& a, const ray_record& b) {
  const auto same = [](const void* x, const void* y, std::size_t n) { return std::memcmp(x, y, n) == 0; };
  return a.error == b.error && a.surface == b.surface && same(a.pos, b.pos, sizeof a.pos) &&
         same(a.dir, b.dir, sizeof a.dir) && same(a.result, b.result, sizeof a.result) &&
         same(&a.opd, &b.opd, sizeof a.opd) && same(&a.opl, &b.opl, sizeof a.opl) &&
         same(&a.segment, &b.segment, sizeof a.segment) && same(&a.intensity, &b.intensity, sizeof a.intensity);
}

TEST_F(ray_batch_trace_test, every_mode_leaves_each_ray_as_tracing_it_alone_does) {
  vignetting_singlet();
  // 4 and 5 are measured against the chief ray, 8 is bare; 0 carries differential rays and
  // 1 reports its failures, both traced one by one inside the batch call. Only 1 and 4 test
  // the stop (5 only under the optimizer's aperture switch), so only their grids lose rays.
  const struct {
    int mode;
    bool vignetted;
  } cases[] = {{0, false}, {1, true}, {4, true}, {5, false}, {8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<ray_record> alone = pupil_grid(c.mode), batch = pupil_grid(c.mode);
    for (ray_record& ray : alone) trace_ray(ray);
    trace_ray_batch(batch);
    int failed = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_TRUE(same_ray(alone[i], batch[i])) << "ray " << i;
      failed += alone[i].error != 0;
    }
    if (c.vignetted) {
      EXPECT_GT(failed, 0);
      EXPECT_LT(failed, static_cast<int>(alone.size()));
    } else {
      EXPECT_EQ(failed, 0);
    }
  }
}

}  // namespace

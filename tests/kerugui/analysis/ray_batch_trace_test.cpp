// Rays traced in batches against the same rays traced one at a time: every mode, through a
// lens that vignettes part of the pupil so that failed rays sit between passing ones.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/ray_batch_trace.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_store.h"
#include "raytrace/ray_batch_lanes.h"
#include "raytrace/ray_trace.h"
#include "spot_fixture.h"

namespace {

class ray_batch_trace_test : public spot_test {
 protected:
  // A biconvex singlet, its rim cut by a stop smaller than the beam, seen from the edge of
  // a 10 degree field, in three wavelengths: the chief ray is traced and aperture checking is
  // on. The stop of the given radius cuts into the nominal pupil too where it is below 4.5.
  // The stop surface takes stop_data besides; a shaped image surface (all but flat, of radius
  // 1e9) with image-space data in the chief ray's own frame puts that frame in force.
  void vignetting_singlet(double stop = 4.5, const std::vector<std::string>& stop_data = {}, bool chief_frame = false) {
    std::vector<std::string> lines = {"LEN NEW \"singlet\"", "EBR 6", "ANG 10", "WV 0.58756 0.48613 0.65627"};
    if (chief_frame) lines.push_back("EVZA Rnv");
    lines.insert(lines.end(),
                 {"NXT", "RD 50", "TH 5", "GLA SK16", "NXT", "RD -50", "TH 3", "AP CHK " + std::to_string(stop)});
    lines.insert(lines.end(), stop_data.begin(), stop_data.end());
    lines.insert(lines.end(), {"NXT", "TH 45"});
    if (chief_frame) lines.push_back("RD 1e9");
    lines.push_back("END 3");
    type(lines);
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
        ray.wavelength = (i + j) % 3;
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
         same(&a.segment, &b.segment, sizeof a.segment) && same(&a.intensity, &b.intensity, sizeof a.intensity) &&
         same(&a.chroma_path, &b.chroma_path, sizeof a.chroma_path);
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
  // The singlet's glass spreads the wavelengths: the measure's chromatic path is compared too.
  ASSERT_NE(surface_array[1].index_after[1], surface_array[1].index_after[2]);
  for_each_batch_kernel([&] {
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
  });
}

// The spot diagram traces, measures and stores its rays a batch at a time, in lanes; each
// stored ray must be what tracing its pupil point alone and measuring it on the reference sphere
// give, whichever rays of its batch the stop takes out, whether the batch kernel carries the ray
// to the image (measured from the kernel's lanes) or leaves it to the single-ray step at a
// surface the kernel does not take (measured from the ray's record), and in the chief ray's
// frame. On the sphere (centred on the chief ray's image point) the point lies the sphere's
// radius from the centre; without the sphere the pupil direction vector is the chief ray's
// direction less the ray's.
TEST_F(ray_batch_trace_test, the_spot_diagram_stores_each_ray_as_tracing_and_measuring_it_alone_do) {
  vignetting_singlet();
  ASSERT_EQ(compute(12), 0);
  const int unvignetted = spot_ray_count;
  const struct {
    const char* name;
    std::vector<std::string> stop_data;
    bool chief_frame;
    int sphere;
  } cases[] = {{"reference sphere", {}, false, 1},
               {"no reference sphere", {}, false, 0},
               {"stop decentred, out of the kernel's reach", {"DCY 0.05"}, false, 1},
               {"in the chief ray's frame", {}, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vignetting_singlet(4.0, c.stop_data, c.chief_frame);
    ASSERT_EQ(chief_ray_coordinates != 0, c.chief_frame);
    ASSERT_EQ(batch_surface_table()[2].steppable, c.stop_data.empty());
    for_each_batch_kernel([&] {
      ASSERT_EQ(compute(12), 0);
      ref_sphere_mode = static_cast<byte_t>(c.sphere);
      ccl_flag_clear(flag_spot_diagram_valid);
      ASSERT_EQ(compute_spot_diagram(), 0);
      EXPECT_GT(spot_ray_count, 0);
      EXPECT_LT(spot_ray_count, unvignetted);
      const double radius = chief_ray.ref_sphere_radius;
      // Each ray alone, measured in a lane of its own, against the pinned build's batches.
      for (int i = 0; i < spot_ray_count; ++i) {
        const spot_ray& stored = spot_rays[i];
        ray_record ray = chief_ray;
        ray.mode = 4;
        ray.error = 0;
        ray.wavelength = stored.wavelength_index;
        ray.fxrf = stored.lattice_x * pupil_lattice_unit;
        ray.fyrf = stored.lattice_y * pupil_lattice_unit;
        trace_ray(ray);
        ASSERT_EQ(ray.error, 0) << "ray " << i;
        double pupil[3];
        bool missed = false;
        spot_pupil_point(ray.pos, ray.dir, pupil, missed);
        const double path_before_image = ray.opl - ray.segment * image_space_index(ray.wavelength);
        const double alone[] = {ray.result[0], ray.result[1],     ray.result[3], ray.result[4], ray.opd, ray.result[2],
                                ray.segment,   path_before_image, pupil[0],      pupil[1],      pupil[2]};
        const double batch[] = {stored.dx,
                                stored.dy,
                                stored.dx_slope,
                                stored.dy_slope,
                                stored.opd,
                                spot_ray_image_dz[i],
                                spot_ray_last_segment[i],
                                spot_ray_path_before_image[i],
                                stored.pupil_x,
                                stored.pupil_y,
                                stored.pupil_z};
        EXPECT_EQ(std::memcmp(alone, batch, sizeof alone), 0) << "ray " << i;
        const double on[] = {stored.pupil_x, stored.pupil_y, stored.pupil_z};
        const double dir[] = {stored.dir_x, stored.dir_y, stored.dir_z};
        EXPECT_FALSE(missed);
        if (c.sphere != 0) {
          // The point is given from the chief ray's own point on the sphere.
          double from_centre[3];
          for (int a = 0; a < 3; ++a) from_centre[a] = on[a] - radius * chief_ray.dir[a];
          EXPECT_NEAR(std::hypot(from_centre[0], from_centre[1], from_centre[2]), std::fabs(radius),
                      1e-12 * std::fabs(radius))
              << "ray " << i;
          for (int a = 0; a < 3; ++a) EXPECT_NEAR(dir[a], on[a] / radius, 1e-15) << "ray " << i;
        } else {
          for (int a = 0; a < 3; ++a) EXPECT_EQ(dir[a], chief_ray.dir[a] - ray.dir[a]) << "ray " << i;
        }
        const double weight = wavelength_table[stored.wavelength_index].weight;
        EXPECT_NEAR(stored.weight, std::sqrt(weight * ray.intensity), 1e-15) << "ray " << i;
      }
    });
  }
}

}  // namespace

// The batch kernel of step_rays_to_image against the single-ray step loop, and the batch start
// against start_ray, bit for bit, in both builds of the kernels: on every lens the program ships
// or its tests read or type (the start there), and on
// lenses built for the cases the kernel hands back to the single-ray step (clear apertures,
// total internal reflection, frames, skips) or follows itself (conics, even aspheres,
// mirrors, root signs, afocal images, three wavelengths).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lens_files_fixture.h"
#include "raytrace/lens_setup.h"
#include "raytrace/ray_batch.h"
#include "raytrace/ray_batch_lanes.h"
#include "raytrace/ray_internal.h"
#include "test_lens.h"

namespace {

// Rays over fields, a pupil grid reaching beyond the rim (those rays fail at apertures or
// miss) and every wavelength, not yet started.
std::vector<ray_record> unstarted_rays(int mode) {
  std::vector<ray_record> rays;
  for (double field : {0.0, 0.7, 1.0})
    for (int w = 0; w < num_wavelengths; ++w)
      for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
          ray_record ray;
          std::memset(&ray, 0, sizeof ray);
          ray.mode = static_cast<byte_t>(mode);
          ray.wavelength = w;
          ray.fby = field;
          ray.fbx = 0.3 * field;
          ray.fxrf = -1.4 + 0.35 * i;
          ray.fyrf = -1.4 + 0.35 * j;
          rays.push_back(ray);
        }
  return rays;
}

// The same rays started one at a time, as the analyses start them.
std::vector<ray_record> started_rays(int mode) {
  std::vector<ray_record> rays = unstarted_rays(mode);
  for (ray_record& ray : rays) start_ray(ray, nullptr);
  return rays;
}

// What a start leaves behind it besides the ray.
struct start_state {
  byte_t differentials = trace_differentials;
  double inverse_distance = inv_object_distance;
  sag_normal object_point = object_point_sag;

  bool operator==(const start_state& o) const {
    const auto same = [](const void* x, const void* y, std::size_t n) { return std::memcmp(x, y, n) == 0; };
    const sag_normal &a = object_point, &b = o.object_point;
    return differentials == o.differentials && same(&inverse_distance, &o.inverse_distance, sizeof(double)) &&
           same(&a.x, &b.x, sizeof a.x) && same(&a.y, &b.y, sizeof a.y) && same(&a.sag, &b.sag, sizeof a.sag) &&
           same(a.normal, b.normal, sizeof a.normal) && a.miss == b.miss;
  }
};

// The rays started as one batch, by each kernel build, without and with ray aiming (the
// reference ray's pupil offset): every record byte for byte what starting each alone leaves,
// and so is the program state after the last.
void expect_batch_start_matches_single_starts(const std::string& name, int mode) {
  SCOPED_TRACE(name + ", mode " + std::to_string(mode));
  const std::int32_t aim_mode = ray_aim_mode;
  for (const std::int32_t aim : {0, 1}) {
    ray_aim_mode = aim;
    const std::vector<ray_record> single = started_rays(mode);
    const start_state single_state;
    for (const batch_kernel_choice choice : {batch_kernel_choice::avx2, batch_kernel_choice::baseline}) {
      if (!choose_batch_kernel(choice)) continue;
      SCOPED_TRACE(choice == batch_kernel_choice::avx2 ? "AVX2 kernel" : "baseline kernel");
      std::vector<ray_record> batch = unstarted_rays(mode);
      start_ray_batch(batch);
      std::size_t differs = 0;
      while (differs < batch.size() && std::memcmp(&batch[differs], &single[differs], sizeof(ray_record)) == 0) ++differs;
      EXPECT_EQ(differs, batch.size()) << "ray " << differs << " of the batch is not the one started alone";
      EXPECT_TRUE(start_state{} == single_state);
    }
  }
  choose_batch_kernel(batch_kernel_choice::automatic);
  ray_aim_mode = aim_mode;
}

// Failure messages as the printer receives them: code and surface.
std::vector<std::pair<int, int>> messages;
void record_message(int code, int surface) { messages.emplace_back(code, surface); }

// Every ray of the batch, stepped by each kernel build, is the record the single-ray loop
// leaves, byte for byte, and the failures are reported in the same order; some rays must
// reach the image. The batch that also takes the rays' reach on each surface steps them
// alike, and its reach is the largest std::hypot of the points the loop leaves on each
// surface, to the bit. Returns how many failed.
int expect_batch_matches_single_steps(const std::string& name, int mode = 2) {
  SCOPED_TRACE(name);
  const std::vector<ray_record> start = started_rays(mode);
  ray_failure_printer = record_message;
  messages.clear();
  std::vector<ray_record> single = start;
  std::vector<double> single_reach(static_cast<std::size_t>(image_surface) + 1, 0.0);
  for (ray_record& ray : single)
    while (ray.error == 0 && ray.surface < image_surface) {
      step_ray_surface(ray);
      if (ray.error == 0 && ray.surface >= 0 && ray.surface <= image_surface) {
        double& d = single_reach[static_cast<std::size_t>(ray.surface)];
        d = std::max(d, std::hypot(ray.pos[0], ray.pos[1]));
      }
    }
  const std::vector<std::pair<int, int>> single_messages = messages;
  int failed = 0;
  for (const ray_record& ray : single) failed += ray.error != 0;
  for (const batch_kernel_choice choice : {batch_kernel_choice::avx2, batch_kernel_choice::baseline}) {
    if (!choose_batch_kernel(choice)) continue;  // no AVX2 here: the baseline still runs
    SCOPED_TRACE(choice == batch_kernel_choice::avx2 ? "AVX2 kernel" : "baseline kernel");
    for (const bool reaching : {false, true}) {
      SCOPED_TRACE(reaching ? "with the reach" : "without the reach");
      std::vector<ray_record> batch = start;
      std::vector<double> reach(single_reach.size(), 0.0);
      messages.clear();
      if (reaching) step_rays_to_image(batch, reach);
      else step_rays_to_image(batch);
      EXPECT_EQ(messages, single_messages);
      std::size_t differs = 0;  // the first ray whose record is not the loop's
      while (differs < batch.size() && std::memcmp(&batch[differs], &single[differs], sizeof(ray_record)) == 0)
        ++differs;
      if (differs < batch.size())
        ADD_FAILURE() << "ray " << differs << ": error " << batch[differs].error << " at surface "
                      << batch[differs].surface << ", the loop's " << single[differs].error << " at surface "
                      << single[differs].surface;
      if (!reaching) continue;
      for (std::size_t s = 0; s < reach.size(); ++s)
        EXPECT_EQ(std::memcmp(&reach[s], &single_reach[s], sizeof(double)), 0)
            << "surface " << s << ": " << reach[s] << " against the loop's " << single_reach[s];
    }
  }
  choose_batch_kernel(batch_kernel_choice::automatic);
  ray_failure_printer = nullptr;
  EXPECT_LT(failed, static_cast<int>(start.size())) << "no ray reached the image";
  return failed;
}

class batch_step_lens_files : public lens_files_test {
 protected:
  // The lens now in the records, set up, in the analyses' mode and as drawing rays.
  void check_lens(const std::string& name) {
    ASSERT_EQ(lens_setup(), 0) << name;
    for (int mode : {0, 2, 3}) expect_batch_start_matches_single_starts(name, mode);
    failed_ += expect_batch_matches_single_steps(name);
    failed_ += expect_batch_matches_single_steps(name + " drawing rays", 3);
    ++lenses_;
  }
  int lenses_ = 0, failed_ = 0;
};

// The sample lenses, the lens files the session transcripts open and the lenses the
// lens-file tests type.
TEST_F(batch_step_lens_files, EveryShippedAndTestedLensStepsAsTheSingleRayLoop) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(KERU_SOURCE_DIR "/public/len"))
    files.push_back(entry.path());
  for (const char* session_lens :
       {"lensfiles/start.len", "dialogs/triplet.len", "lensentry/window.len", "lensentry/triplet.len"})
    files.push_back(std::filesystem::path(KERU_SOURCE_DIR "/tests/sessions") / session_lens);
  for (const std::filesystem::path& file : files) {
    ASSERT_EQ(read_path(file.string()), 0) << file;
    check_lens(file.filename().string());
  }
  for (const auto& entry : std::filesystem::directory_iterator(KERU_SOURCE_DIR "/tests/kerugui/lensfiles/corpus")) {
    std::ifstream in(entry.path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line.rfind("//", 0) != 0) lines.push_back(line);
    type(lines);
    check_lens(entry.path().filename().string());
  }
  EXPECT_GE(lenses_, 19);
  EXPECT_GT(failed_, 0);
}

// An air-spaced triplet with clear apertures that cut the outer rays.
void triplet(test_lens& lens) {
  const double cv[] = {1.0 / 21.48, -1.0 / 124.1, -1.0 / 19.1, 1.0 / 22.0, 1.0 / 328.9, -1.0 / 16.7};
  const double th[] = {2.0, 5.26, 1.25, 4.69, 2.25, 43.0};
  const double n[] = {1.6204, 1.0, 1.62, 1.0, 1.6204, 1.0};
  for (int s = 1; s <= 6; ++s) {
    lens[s].CV = cv[s - 1];
    lens[s].TH = th[s - 1];
    lens[s].surface_type = 1;
    lens[s].AP = 6.0;
    lens[s].ap_check = 1;
    lens.set_glass(s, n[s - 1]);
  }
  entrance_beam_radius = 5.0;
  object_height = -0.36e20;
}

std::vector<double> asphere_terms = {0.0, 0.0, -2e-4, 1e-6};
asphere_record even_asphere{4, 4, 0, asphere_standard, 0, asphere_terms.data(), asphere_terms.data()};

struct built_case {
  const char* name;
  void (*adjust)(test_lens&);
};

const built_case built_cases[] = {
    {"triplet with clear apertures", [](test_lens&) {}},
    {"conic and even asphere on a curved base",
     [](test_lens& lens) {
       lens[1].CC = -0.5;
       lens[3].surface_type = 5;
       lens[3].asphere_record = &even_asphere;
     }},
    {"even asphere on a plane base",
     [](test_lens& lens) {
       lens[5].CV = 0.0;
       lens[5].surface_type = 5;
       lens[5].asphere_record = &even_asphere;
     }},
    {"total internal reflection in dense glass",
     [](test_lens& lens) {
       lens.set_glass(1, 3.5);
       lens[2].CV = -0.2;
     }},
    {"a decentred element the kernel leaves to the single-ray step",
     [](test_lens& lens) {
       decentre_tilt_record* rec = lens.record();
       rec->DCY = 0.3;
       rec->DT = 1;
       lens[3].coordinate_record = rec;
     }},
    {"a mirror behind the triplet",
     [](test_lens& lens) {
       lens[6].TH = 40.0;
       lens[7].CV = -0.01;
       lens[7].medium_kind = medium_reflect;
       lens[7].TH = -30.0;
       lens[7].index_after = lens[6].index_after;
     }},
    {"three wavelengths, afocal, image thickness",
     [](test_lens& lens) {
       num_wavelengths = 3;
       lens.set_glass(1, 1.6204);
       for (int i = 0; i < 3; ++i) lens[1].index_after[i] = 1.62 + 0.01 * i;
       lens[7].TH = 0.5;
       afocal_mode = 1;
     }},
    {"root sign turned and skip links",
     [](test_lens& lens) {
       lens[5].ASI = 1;
       lens[6].SKP = 7;
     }},
};

TEST(batch_step, BuiltLensesStepAsTheSingleRayLoop) {
  for (const built_case& c : built_cases) {
    test_lens lens(8);
    triplet(lens);
    c.adjust(lens);
    const int failed = expect_batch_matches_single_steps(c.name);
    EXPECT_GT(failed, 0) << c.name;  // the clear apertures cut the outer rays
    expect_batch_matches_single_steps(std::string(c.name) + " with messages", 1);
  }
}

// A plain lens is the kernel's from the first surface to the image; the table follows a
// change of the records without a set-up in between.
TEST(batch_step, PlainLensIsSteppedByTheKernelAndTheTableFollowsTheRecords) {
  test_lens lens(7);
  triplet(lens);
  const batch_surface* table = batch_surface_table();
  ASSERT_NE(table, nullptr);
  for (int s = 1; s <= 7; ++s) EXPECT_TRUE(table[s].steppable) << s;
  lens[4].coordinate_record = lens.record();
  table = batch_surface_table();
  EXPECT_FALSE(table[4].steppable);
  EXPECT_TRUE(table[5].steppable);
  expect_batch_matches_single_steps("after the change");
  // An asphere record changed in place, its surface record untouched.
  std::vector<double> terms = asphere_terms;
  asphere_record asphere{4, 4, 0, asphere_standard, 0, terms.data(), terms.data()};
  lens[2].surface_type = 5;
  lens[2].asphere_record = &asphere;
  EXPECT_TRUE(batch_surface_table()[2].steppable);
  asphere.asphere_kind = asphere_asymmetric_general;
  EXPECT_FALSE(batch_surface_table()[2].steppable);
}

// The batch built-in reports each ray's failure in the order of the rays, a failed start
// among them: a ray cut by the aperture of surface 1, one starting off the curved object
// surface, one that passes, and one more cut at surface 1.
TEST(batch_step, BatchTraceReportsFailuresInTheOrderOfItsRays) {
  test_lens lens(2);
  lens[0].CV = 0.5;  // a sphere of radius 2 as the object surface
  lens[0].surface_type = 1;
  lens[0].TH = 10.0;
  lens[1].TH = 20.0;
  lens[1].AP = 1.0;
  lens[1].ap_check = 1;
  const std::vector<std::int32_t> wl(4, 1);
  const std::vector<double> x = {1.5, 5.0, 0.0, -1.5}, y(4, 0.0), z(4, 0.0), k(4, 0.0), l(4, 0.0), m(4, 1.0);
  const std::vector<double> intensity(4, 1.0);
  std::vector<double> ox(4), oy(4), oz(4), ok(4), ol(4), om(4), oi(4);
  const batch_trace_arrays a{4, wl, x, y, z, k, l, m, intensity, ox, oy, oz, ok, ol, om, oi};
  ray_failure_printer = record_message;
  messages.clear();
  ASSERT_EQ(batch_trace(a), 0);
  ray_failure_printer = nullptr;
  const std::vector<std::pair<int, int>> expected = {
      {ray_outside_aperture, 1}, {ray_off_object_surface, 0}, {ray_outside_aperture, 1}};
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(ox[2], 0.0);
  EXPECT_EQ(ox[0], 1e20);
  EXPECT_EQ(ox[1], 1e20);
}

}  // namespace

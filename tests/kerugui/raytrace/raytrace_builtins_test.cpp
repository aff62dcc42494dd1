// The ray-trace and glass built-ins reached from typed command lines through the definition
// files the build compiled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/status_codes.h"
#include "ccl/ccl_runtime.h"
#include "lens/glass_catalog.h"
#include "lens/glass_output.h"
#include "lens/glass_reset.h"
#include "../recording_sink.h"
#include "base/program_folders.h"
#include "lens/lens_builtins.h"
#include "raytrace/ray_trace.h"
#include "raytrace/raytrace_builtins.h"
#include "test_lens.h"
#include "../sink_answers.h"

namespace {

namespace fs = std::filesystem;

class builtins_from_lines : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    install_recording_sink();
    char pattern[] = "/tmp/keru_builtins_XXXXXX";
    private_ = mkdtemp(pattern);
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    private_directory = private_;
    record_text_boxes([](const char* text) {
      ADD_FAILURE() << "start-up reported: " << text;
      return 0;
    });
    ASSERT_EQ(ccl_load_definitions(0), 0);
    reports.clear();
    record_text_boxes([](const char* text) {
      reports.emplace_back(text);
      return 0;
    });
    register_raytrace_builtins();
    register_glass_builtins();
  }
  void TearDown() override {
    ccl_reset_subsystem();
    install_recording_sink();
    fs::remove_all(private_);
  }
  int run(const std::string& line) { return ccl_compile_line(line.c_str()); }
  std::string private_;
  static inline std::vector<std::string> reports;  // what the run time showed the user
};

TEST_F(builtins_from_lines, SpeedTestPrintsItsReport) {
  ASSERT_EQ(run("ray_trace_benchmark 4"), 0);
  const std::string& out = recorded_output;
  EXPECT_EQ(out.rfind("\nNumber of rays is 4\nSTART...\n", 0), 0u) << out;
  EXPECT_NE(out.find("LAP...\nSTOP!!!\nRay-tracing speed is"), std::string::npos) << out;
  // The last ray leaves the last lens with a unit direction, so the error line is tiny.
  const speed_test_ray& last = speed_test_last_ray();
  char line[128];
  std::snprintf(line, sizeof line, "k, l, m = %16.12f %16.12f %16.12f\n", last.dir[0], last.dir[1], last.dir[2]);
  EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_NEAR(last.dir[0] * last.dir[0] + last.dir[1] * last.dir[1] + last.dir[2] * last.dir[2], 1.0, 1e-14);

  recorded_output.clear();
  EXPECT_EQ(run("ray_trace_benchmark 2.5"), status_int_as_double);
  EXPECT_TRUE(recorded_output.empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("rays:", 0), 0u) << reports[0];
}

// The run time hands array arguments over by reference: the built-in reads the caller's
// storage and writes the traced rays back into it.
struct batch_arguments {
  std::vector<std::int32_t> wavelength;
  std::vector<std::vector<double>> arrays;  // x, y, z, K, L, M, intensity, then the 7 outputs
  std::vector<ccl_value> values;
  std::vector<ccl_value*> pointers;

  batch_arguments(int n, std::vector<std::vector<double>> in, int size) : wavelength(size, 1), arrays(std::move(in)) {
    arrays.resize(14, std::vector<double>(size, -1.0));
    values.resize(16);
    values[0].type = ccl_type_int;
    values[0].value.i = n;
    values[1].type = ccl_type_int;
    values[1].value.p = wavelength.data();
    values[1].dim1 = static_cast<int16_t>(wavelength.size());
    for (int a = 0; a < 14; ++a) {
      values[a + 2].type = ccl_type_double;
      values[a + 2].value.p = arrays[a].data();
      values[a + 2].dim1 = static_cast<int16_t>(arrays[a].size());
    }
    for (ccl_value& v : values) pointers.push_back(&v);
  }
  int call() {
    ccl_args = pointers.data();
    ccl_nargs = 16;
    ccl_return_value.i = 12345;
    const int status = ccl_builtin_table[185]();
    EXPECT_EQ(status, 0);
    return ccl_return_value.i;
  }
  double out(int which, int ray) const { return arrays[7 + which][ray]; }
};

TEST_F(builtins_from_lines, BatchTraceMatchesSingleRays) {
  // A plane into glass of index 1.5 and the image plane 20 behind it.
  test_lens lens(2);
  lens[0].TH = 10.0;
  lens[1].TH = 20.0;
  lens.set_glass(1, 1.5);
  const double s = std::sin(0.2), c = std::cos(0.2);
  batch_arguments b(2, {{0.0, 1.0}, {0.0, -0.5}, {0.0, 0.0}, {0.0, s}, {0.0, 0.0}, {1.0, c}, {1.0, 0.25}}, 3);
  ASSERT_EQ(b.call(), 0);
  for (int i = 0; i < 2; ++i) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = 1;
    ray.fbx = b.arrays[0][i];
    ray.fby = b.arrays[1][i];
    ray.fxrf = b.arrays[3][i];
    ray.fyrf = b.arrays[4][i];
    ray.start_m = b.arrays[5][i];
    start_ray_explicit(ray);
    while (ray.error == 0 && ray.surface < image_surface) step_ray_surface(ray);
    ASSERT_EQ(ray.error, 0);
    for (int j = 0; j < 3; ++j) {
      EXPECT_DOUBLE_EQ(b.out(j, i), ray.pos[j]) << "ray " << i;
      EXPECT_DOUBLE_EQ(b.out(3 + j, i), ray.dir[j]) << "ray " << i;
    }
  }
  // Snell's law at the plane: sin 0.2 = 1.5 sin u; the ray then crosses 20 of glass.
  const double u = std::asin(s / 1.5);
  EXPECT_NEAR(b.out(3, 1), std::sin(u), 1e-14);
  EXPECT_NEAR(b.out(0, 1), 1.0 + 10.0 * std::tan(0.2) + 20.0 * std::tan(u), 1e-12);
  EXPECT_EQ(b.out(6, 1), 0.25);
  EXPECT_EQ(b.arrays[13][2], -1.0);  // beyond n: untouched

  const struct {
    int n;
    int size;
    int expected;
  } refusals[] = {{0, 3, -3244}, {4, 3, -3245}};
  for (const auto& r : refusals) {
    batch_arguments bad(r.n, {}, r.size);
    EXPECT_EQ(bad.call(), r.expected) << r.n;
    EXPECT_EQ(bad.out(0, 0), -1.0) << r.n;
  }
  // The count comes back as a function result, so the call needs its parentheses; typed
  // numbers where the command wants arrays are refused before the call.
  EXPECT_EQ(run("batch_trace 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"), status_unopened);
  EXPECT_EQ(run("batch_trace(2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"), status_not_reference);
}

// Arrays named on a typed line: the work variables of the command language, handed over by
// reference; a variable that cannot hold rays is refused by the built-in, not the compiler.
TEST_F(builtins_from_lines, BatchTraceOfWorkArraysNamedOnATypedLine) {
  test_lens lens(2);
  lens[0].TH = 10.0;
  lens[1].TH = 20.0;
  lens.set_glass(1, 1.5);
  auto array = [](const char* name) {
    ccl_variable_ref v;
    EXPECT_TRUE(ccl_find_variable(name, false, v)) << name;
    return ccl_variables[static_cast<std::size_t>(v.index)] + 4;
  };
  auto doubles = [&](const char* name) { return reinterpret_cast<double*>(array(name)); };
  reinterpret_cast<std::int32_t*>(array("batch_wavelengths"))[0] = 1;
  const double s = std::sin(0.2);
  doubles("batch_x")[0] = 1.0;
  doubles("batch_k")[0] = s;
  doubles("batch_m")[0] = std::cos(0.2);
  doubles("batch_intensity")[0] = 1.0;
  const std::string arrays =
      "&batch_wavelengths, &batch_x, &batch_y, &batch_z, &batch_k, &batch_l, &batch_m, &batch_intensity, "
      "&batch_out_x, &batch_out_y, &batch_out_z, &batch_out_k, &batch_out_l, &batch_out_m, ";
  ASSERT_EQ(run("result_int = batch_trace(1, " + arrays + "&batch_out_intensity)"), 0);
  ccl_variable_ref count;
  ASSERT_TRUE(ccl_find_variable("result_int", false, count));
  EXPECT_EQ(*reinterpret_cast<std::int32_t*>(ccl_variables[static_cast<std::size_t>(count.index)]), 0);
  // Snell's law at the plane, then 20 of glass to the image.
  const double u = std::asin(s / 1.5);
  EXPECT_NEAR(doubles("batch_out_k")[0], std::sin(u), 1e-14);
  EXPECT_NEAR(doubles("batch_out_x")[0], 1.0 + 10.0 * std::tan(0.2) + 20.0 * std::tan(u), 1e-12);

  ASSERT_EQ(run("result_int = batch_trace(1, " + arrays + "&result_double)"), 0);
  EXPECT_EQ(*reinterpret_cast<std::int32_t*>(ccl_variables[static_cast<std::size_t>(count.index)]), -3245);
}

class glass_builtins : public builtins_from_lines {
 protected:
  void SetUp() override {
    builtins_from_lines::SetUp();
    reset_glass_subsystem();
    fs::create_directories(fs::path(private_) / "bin" / "glc");
    public_directory = KERU_SOURCE_DIR "/public";
    private_root_ = private_;
    private_directory = private_root_;
    load_glass_catalogs();
    reset_glass_output();
  }
  void TearDown() override {
    reset_glass_subsystem();
    builtins_from_lines::TearDown();
  }
  static inline std::string private_root_;
};

TEST_F(glass_builtins, LookUpAndEditThroughCommandLines) {
  ASSERT_GE(private_catalog_index, 0);
  EXPECT_EQ(run("glass_catalog 2 0 1 1 \"bafn6\""), 0);
  ASSERT_FALSE(glass_output_log().empty());
  EXPECT_EQ(glass_output_log()[0].text.rfind("SCHOTT", 0), 0u) << glass_output_log()[0].text;
  EXPECT_EQ(run("glass_catalog 2 0 1 1 \"NOSUCHGLAS\""), -9998);

  // A private glass from the textbook Sellmeier terms of a borosilicate crown: nd 1.5168.
  const std::string coefficients = " 1.03961212 0.231792344 1.01046945 0.00600069867 0.0200179144 103.560653 0 0 0";
  ASSERT_EQ(run("private_glass 0 2 0 \"mycrown\"" + coefficients + " 7.1 0 0 0 0 0 0"), 0);
  const glass_catalog& mine = glass_catalogs[static_cast<size_t>(private_catalog_index)];
  ASSERT_EQ(mine.entries.size(), 1u);
  EXPECT_EQ(std::string(mine.entries[0].name).substr(0, 7), "MYCROWN");
  EXPECT_NEAR(mine.entries[0].nd, 1.5168, 5e-5);
  EXPECT_EQ(mine.entries[0].alpha, 7.1);

  // The window form takes the name second and the dn/dT kind fourteenth.
  ASSERT_EQ(run("private_glass_edit 0 \"second\" 2" + coefficients + " 7.1 0 0 0 0 0 0 0"), 0);
  EXPECT_EQ(mine.entries.size(), 2u);

  // Missing arguments are asked for; with no one to ask the command never runs.
  EXPECT_EQ(run("private_glass 0 2 0 \"third\" 1.5"), status_cancelled);
  EXPECT_EQ(mine.entries.size(), 2u);
}

}  // namespace

// The one-page reports: the title block's clock texts, the switches put back on every way
// out, the wavefront numbers of a defocused paraboloid against its closed form, and the
// lines report_graphics builds for the report procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "analysis_plot_fixture.h"
#include "anagraphics/report_frame.h"
#include "anagraphics/reports.h"
#include "analysis/analysis_builtins.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "raytrace/ray_trace.h"
#include "textout/textout.h"
#include "../sink_answers.h"

namespace {

class utc_zone {
 public:
  utc_zone() : old_(std::getenv("TZ") ? std::getenv("TZ") : "") {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~utc_zone() {
    if (old_.empty()) unsetenv("TZ");
    else setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  std::string old_;
};

TEST(report_title_block, date_time_and_designer_size) {
  const utc_zone utc;
  struct row {
    std::time_t when;
    const char *date, *time;
  };
  // 5 Mar 2024 09:05, 25 Nov 2024 21:30, 5 Mar 2024 00:07.
  const row rows[] = {
      {1709629500, "5 Mar 24", "9:05 AM"}, {1732570200, "25 Nov 24", "9:30 PM"}, {1709597220, "5 Mar 24", "12:07 AM"}};
  for (const row& r : rows) {
    EXPECT_EQ(report_date_text(r.when), r.date);
    EXPECT_EQ(report_time_text(r.when), r.time);
  }
  const double sizes[] = {1.0, 1.0, 0.9, 0.8, 0.7, 0.6, 0.6};
  const std::size_t lengths[] = {0, 6, 7, 8, 9, 10, 20};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(designer_text_size(lengths[i]), sizes[i], 1e-12) << lengths[i];
}

std::vector<int> asked;
bool answer(int descriptor, double& value) {
  asked.push_back(descriptor);
  value = descriptor == 1269 ? 30 : descriptor == 822 || descriptor == 823 ? 0.5 : 7;
  return true;
}
bool cancel(int descriptor, double&) {
  asked.push_back(descriptor);
  return false;
}

TEST(report_graphics, lines_by_name_prefix) {
  spot_settings_record& s = spot_settings_in_force();
  const double frequency = s.mtf_frequency;
  std::fill(ref_ray_settings, ref_ray_settings + 5, 0.0);
  ref_ray_settings[1] = 0.7;  // FBY
  set_pref_real(pref_graphics_scale, 0);
  const std::string tail = "ref_ray_trace Trr_fby Trr_fbx Trr_fbz Trr_fyrf Trr_fxrf\"";
  s.mtf_frequency = 0;
  struct row {
    const char* name;
    std::string line;
    std::vector<int> asked;
  };
  const std::vector<row> rows = {
      {"rptg_waves", "gwx 0 \"rptg_waves;" + tail, {}},
      {"rptg_fans2", "gwx 0 \"rptg_fans2;" + tail, {}},
      {"rptg_tf_mtfs", "gwx 0 \"stp gsca 0.0;rptg_tf_mtfs 30.0;" + tail, {1269}},
      // The frequency is stored: the second call asks no more.
      {"rptg_tf_mtfs", "gwx 0 \"stp gsca 0.0;rptg_tf_mtfs 30.0;" + tail, {}},
      {"calc_rptg_fans", "gwx 0 \"rptg_fans 7;" + tail, {1173}},
      {"calc_rptg_mtfs", "gwx 0 \"rptg_mtfs 0.5 7;" + tail, {822, 1117}},
      {"calc_rptg_tf_mtfs", "gwx 0 \"rptg_tf_mtfs 30.0 0.5 7;" + tail, {823, 959}},
      {"my_page", "gwx 0 \"stp gsca 0.0;ref_ray_trace 0.7 0.0 0.0 0.0 0.0;my_page;" + tail, {}},
  };
  for (const row& r : rows) {
    asked.clear();
    EXPECT_EQ(report_graphics_line(r.name, &answer), r.line) << r.name;
    EXPECT_EQ(asked, r.asked) << r.name;
  }
  s.mtf_frequency = 0;
  asked.clear();
  EXPECT_EQ(report_graphics_line("calc_rptg_tf_mtfs", &cancel), "");
  EXPECT_EQ(asked, std::vector<int>{1269});
  EXPECT_EQ(s.mtf_frequency, 0);
  s.mtf_frequency = frequency;
}

class report_test : public analysis_plot_test {
 protected:
  // The concave paraboloid R -200 at F/10 with the image 0.05 inside its focus: on the
  // axis a pure defocus of dz (1 - cos u) at the rim.
  void defocused_paraboloid() {
    register_analysis_builtins();
    if (spot_counts == nullptr) {
      ASSERT_EQ(alloc_spot_store(), 0);
    }
    type({"LEN NEW \"paraboloid\"", "EBR 5", "WV 0.58756", "NXT", "RD -200", "CC -1", "RFL", "TH -99.95", "END 2"});
  }

  struct switches {
    int output, axes, labels, autoclear;
    double scale;
    int waves, aperture, wavelength, nested;
    double pv_limit;
    bool operator==(const switches&) const = default;
  };
  static switches now() {
    return {pref_bool(pref_output_enabled),
            pref_bool(pref_graphics_axes),
            pref_bool(pref_graphics_labels),
            pref_bool(pref_graphics_autoclear),
            pref_real(pref_graphics_scale),
            opd_in_waves,
            aperture_check,
            current_wavelength,
            ccl_flag_test(flag_nested_drawing) != 0,
            spot_settings_in_force().mtf_pv_limit};
  }
  static std::vector<std::string> starting_with(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& t : texts())
      if (t.compare(0, prefix.size(), prefix) == 0) out.push_back(t);
    return out;
  }
};

TEST_F(report_test, wavefront_report_of_a_defocus_against_its_closed_form) {
  defocused_paraboloid();
  spot_settings_in_force().grid_divisions = 64;
  ASSERT_EQ(run("report_wavefront 1 0 0"), 0) << printed();
  const double sin_u = 5.0 / 100.0, wave_mm = 0.58756e-3;
  const double pv = 0.05 * (1 - std::sqrt(1 - sin_u * sin_u)) / wave_mm;
  const std::vector<std::string> stats = starting_with("P-V ");
  ASSERT_EQ(stats.size(), 3u);
  for (const std::string& t : stats) {
    double p = 0, r = 0;
    ASSERT_EQ(std::sscanf(t.c_str(), "P-V %lf  RMS %lf", &p, &r), 2) << t;
    EXPECT_NEAR(p, pv, 0.01 * pv) << t;
    EXPECT_NEAR(r, p / std::sqrt(12.0), 0.01 * p / std::sqrt(12.0)) << t;
  }
  const std::vector<std::string> increment = starting_with("OPD INCREMENT ");
  ASSERT_EQ(increment.size(), 1u);
  double step = 0;
  ASSERT_EQ(std::sscanf(increment[0].c_str(), "OPD INCREMENT %lf", &step), 1);
  EXPECT_NEAR(step, pv / 8, 0.01 * pv / 8);
  EXPECT_EQ(starting_with("WAVEFRONT ANALYSIS").size(), 1u);
  EXPECT_EQ(starting_with("ON-AXIS").size(), 1u);
}

TEST_F(report_test, switches_come_back_after_every_ending) {
  defocused_paraboloid();
  set_pref_bool(pref_graphics_labels, 1);
  set_pref_bool(pref_graphics_axes, 0);
  set_pref_bool(pref_output_enabled, 1);
  set_pref_bool(pref_graphics_autoclear, 1);
  set_pref_bool(pref_check_escape, 1);
  opd_in_waves = 0;
  aperture_check = 0;
  const switches before = now();
  bool (*const poll)() = report_escape_poll;
  struct ending {
    const char* what;
    const char* line;
    bool escape;
    std::size_t increment_legends;
  };
  const ending endings[] = {{"normal end, wavefront", "report_wavefront 1 0 0", false, 1},
                            {"Esc then Cancel, wavefront", "report_wavefront 1 0 0", true, 0},
                            {"normal end, ray trace", "report_ray_trace 0", false, 0},
                            {"Esc then Cancel, ray trace", "report_ray_trace 1", true, 0},
                            {"normal end, spot diagram", "report_spot_diagram 0", false, 0},
                            {"Esc then Cancel, spot diagram", "report_spot_diagram 0.05", true, 0},
                            {"normal end, MTF", "report_mtf frq 0.0 0.0 21", false, 0},
                            {"Esc then Cancel, through-focus MTF", "mtf_report 30 0 11", true, 0}};
  for (const ending& e : endings) {
    report_escape_poll = e.escape ? [] { return true; } : [] { return false; };
    answer_questions([](const char*) { return false; });
    run(e.line);
    EXPECT_TRUE(now() == before) << e.what;
    gfx_view_rect v;
    gfx_window(2, 1, v);
    EXPECT_EQ(v.x_min, 0) << e.what;
    EXPECT_EQ(v.x_max, 1) << e.what;
    EXPECT_EQ(v.y_min, 0) << e.what;
    EXPECT_EQ(v.y_max, 1) << e.what;
    EXPECT_EQ(starting_with("OPD INCREMENT").size(), e.increment_legends) << e.what;
  }
  report_escape_poll = poll;
  set_pref_bool(pref_check_escape, 0);
}

// The report decides the kind once, from the on-axis P-V (0.106 waves for this defocus)
// against the user's limit, and leaves the limit as it found it.
TEST_F(report_test, mtf_report_kind_follows_the_axial_opd_against_the_limit) {
  defocused_paraboloid();
  set_pref_bool(pref_graphics_labels, 1);
  struct row {
    double limit;
    const char* kind;
  };
  for (const row& r : {row{1000, "DIFFRACTION"}, row{0.05, "GEOMETRICAL"}}) {
    spot_settings_in_force().mtf_pv_limit = r.limit;
    ASSERT_EQ(run("report_mtf frq 0.0 0.0 0"), 0) << printed();
    const std::vector<std::string> t = texts();
    const auto type = std::find(t.begin(), t.end(), "MTF TYPE");
    ASSERT_NE(type, t.end());
    ASSERT_NE(type + 1, t.end());
    EXPECT_EQ(*(type + 1), r.kind) << r.limit;
    EXPECT_EQ(spot_settings_in_force().mtf_pv_limit, r.limit);
  }
  spot_settings_in_force().mtf_pv_limit = 1000;
}

TEST_F(report_test, title_names_the_configuration_and_labels_off_leave_only_the_frame) {
  defocused_paraboloid();
  set_pref_bool(pref_graphics_labels, 1);
  const int configuration = current_configuration;
  current_configuration = 2;
  EXPECT_EQ(report_title("WAVEFRONT ANALYSIS"), "WAVEFRONT ANALYSIS - CFG 2");
  current_configuration = configuration;
  set_pref_bool(pref_graphics_labels, 0);
  ASSERT_EQ(run("report_wavefront 1 0.5 0"), 0) << printed();
  EXPECT_TRUE(starting_with("WAVEFRONT ANALYSIS").empty());
  EXPECT_TRUE(starting_with("OPD INCREMENT").empty());
  EXPECT_EQ(pref_bool(pref_graphics_labels), 0);
}

}  // namespace

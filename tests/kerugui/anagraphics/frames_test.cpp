// The frames read back from the display list: header texts, scale numbers and ticks.
#include <algorithm>
#include <string>

#include "anagraphics/plot_frames.h"
#include "analysis/analysis_builtins.h"
#include "analysis/spot_store.h"
#include "analysis_plot_fixture.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"

namespace {

class frames_test : public analysis_plot_test {
 protected:
  static bool has(const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // Header texts centred in narrow cells lose what runs past the viewport's edge.
  static bool has_part(const std::vector<std::string>& all, const std::string& part) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  static std::size_t segments() {
    std::size_t n = 0;
    for (const decoded_item& d : items(gfx_item_polyline, {0, 1, 0, 1}))
      if (d.points.size() == 2) ++n;
    return n;
  }
};

TEST_F(frames_test, spread_frame_numbers_its_axes_from_half_width_and_full_scale) {
  plano_convex_singlet();
  set_pref_bool(pref_graphics_labels, 0);
  draw_spread_plot_frame(0.02, 1, 0, 812, 0, 0, 0);
  const std::vector<std::string> t = texts();
  for (const char* x : {"-0.02", "-0.01", "0", "0.01", "0.02"}) EXPECT_TRUE(has(t, x)) << x;
  for (const char* y : {"0.25", "0.5", "0.75", "1"}) EXPECT_TRUE(has(t, y)) << y;
  // Four sides, each a line and nine inward ticks at 0, 1/8, ..., 1; no header without labels.
  EXPECT_EQ(segments(), 4u * 10u);
  EXPECT_EQ(t.size(), 10u);
}

TEST_F(frames_test, spread_frame_header_names_the_lens_and_the_field) {
  plano_convex_singlet();
  draw_spread_plot_frame(0.02, 1, 0.5, 842, 0, 0, 2);
  const std::vector<std::string> t = texts();
  // In the header's left cell the title breaks after the lens title rather than shrink
  // below the size a line of it would take.
  EXPECT_TRUE(has(t, "plano-convex -"));
  EXPECT_TRUE(has(t, "geometric LSF and knife edge"));
  // The legends draw the curves' marker symbols ("@n"), not their numbers.
  EXPECT_TRUE(has(t, "LSF Y @1 X @2  KED Y @3 X @4"));
  EXPECT_TRUE(has(t, "FIELD 0 0  FOCUS 0.5"));
  EXPECT_TRUE(has(t, "POSITION (mm)"));
  EXPECT_TRUE(has(t, "RELATIVE INTENSITY"));
}

TEST_F(frames_test, fan_frame_header_and_axes_follow_the_switches) {
  plano_convex_singlet("WV 0.4861 0.5876 0.6563");
  fan_frame_options o;
  o.wavelengths = 1;
  draw_ray_fan_frame(o);
  std::vector<std::string> t = texts();
  EXPECT_TRUE(has(t, "plano-convex - ray fans"));
  // The field and the legend share the right cell's two lines.
  EXPECT_TRUE(has(t, "FIELD 0 0"));
  EXPECT_TRUE(has_part(t, "WV1-3"));
  EXPECT_TRUE(has(t, "PY"));
  EXPECT_TRUE(has(t, "PX"));
  const std::size_t with_axes = segments();
  // Axes, eleven ticks each way, in both sub-plots, and the header's line and divider.
  EXPECT_EQ(with_axes, 2u * (2 + 11 + 11) + 2);

  set_pref_bool(pref_graphics_axes, 0);
  draw_ray_fan_frame(o);
  EXPECT_EQ(segments(), 2u);
  set_pref_bool(pref_graphics_labels, 0);
  draw_ray_fan_frame(o);
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(segments(), 0u);
}

// The afocal component labels are messages of their own: they name the afocal form in
// words and print no flag.
TEST_F(frames_test, afocal_dx_labels_have_numbers_of_their_own) {
  plano_convex_singlet();
  fan_frame_options o;
  o.tangential_kind = 1;
  o.sagittal_kind = 1;
  afocal_mode = 1;
  draw_ray_fan_frame(o);
  const std::vector<std::string> t = texts();
  EXPECT_TRUE(has(t, "DX (afocal)"));
  EXPECT_FALSE(has(t, "SAG SLOPE"));
  afocal_mode = 0;
  draw_ray_fan_frame(o);
  EXPECT_TRUE(has(texts(), "DX"));
}

TEST_F(frames_test, field_frame_titles_by_code) {
  plano_convex_singlet();
  struct row {
    int code, wavelengths;
    const char* title;
  };
  for (const row r :
       {row{803, 0, "plano-convex - field curves, wavelength 1"}, row{803, 2, "plano-convex - field curves"},
        row{804, 0, "plano-convex - distortion, wavelength 1"}, row{805, 0, "plano-convex - lateral colour"},
        row{806, 2, "plano-convex - longitudinal aberration"}}) {
    draw_field_plot_frame(r.code, r.wavelengths);
    EXPECT_TRUE(has(texts(), r.title)) << r.code;
  }
}

TEST_F(frames_test, curve_legends_show_the_marker_symbols_of_their_curves) {
  // Field curves mark the tangential curve with symbol 1 and the sagittal one with 2, lateral
  // colour the primary with 1 and the secondary with 2, the spread profiles the y profile
  // with 1 and the x profile with 2: each legend draws those symbols beside the names.
  plano_convex_singlet();
  draw_field_plot_frame(803, 0);
  EXPECT_TRUE(has(texts(), "T @1  S @2"));
  draw_field_plot_frame(805, 0);
  EXPECT_TRUE(has(texts(), "Prim. @1  Sec. @2"));
  draw_spread_plot_frame(0.02, 1, 0, 812, 0, 0, 0);
  EXPECT_TRUE(has(texts(), "Y @1  X @2"));
  // The line spread and knife edge name markers 1 to 4.
  struct row {
    int curves;
    const char* legend;
  };
  for (const row& r : {row{0, "LSF Y @1  LSF X @2"}, row{1, "KED Y @3  KED X @4"}}) {
    draw_spread_plot_frame(0.02, 1, 0, 842, 0, 0, r.curves);
    EXPECT_TRUE(has(texts(), r.legend)) << r.curves;
  }
  // The transfer function's y, x and aberration-free markers: digits below 9, letters from it.
  register_analysis_builtins();
  if (spot_counts == nullptr) {
    ASSERT_EQ(alloc_spot_store(), 0);
  }
  struct transfer_row {
    const char* line;
    const char* legend;
  };
  for (const transfer_row& r : {transfer_row{"plm tfr mon 1 0.0 150 3 21 Yes", "Y @3  X @4  ideal @7"},
                                transfer_row{"plm tfr mon 1 0.0 150 10 21 Yes", "Y @j  X @k  ideal @7"}}) {
    ASSERT_EQ(run(r.line), 0) << printed();
    EXPECT_TRUE(has(texts(), r.legend)) << r.line;
  }
}

}  // namespace

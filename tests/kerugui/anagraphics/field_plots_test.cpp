// Distortion, field curves, lateral colour and longitudinal aberration against
// independent traces and closed forms.
#include <cmath>
#include <numbers>
#include <utility>

#include "anagraphics/field_samples.h"
#include "analysis_plot_fixture.h"
#include "ccl/messages.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "meridional_trace.h"

namespace {

constexpr double back_focus = 100 - 5 / 1.5;
const double tan_field = std::tan(5 * std::numbers::pi / 180);

// Image height of the chief ray of field fraction h: it enters through the vertex of the
// first surface (the stop) with the slope h tan 5 degrees.
double chief_height(double h, double n = 1.5, double image_distance = back_focus) {
  const std::vector<meridional_surface> lens = {{0, 50, n}, {5, 0, 1.0}};
  const double slope = h * tan_field;
  const double norm = std::sqrt(1 + slope * slope);
  const meridional_ray r = trace_meridional({-slope, -1, slope / norm, 1 / norm}, lens, 1.0, 5 + image_distance);
  EXPECT_TRUE(r.good);
  return r.y;
}

class field_plots_test : public analysis_plot_test {};

TEST_F(field_plots_test, distortion_of_the_singlet_matches_the_chief_ray_trace) {
  plano_convex_singlet();
  cond_fanr = 11;
  field_plot plot;
  plot.selection = 0;
  ASSERT_EQ(compute_distortion(plot), 0);
  ASSERT_EQ(plot.rows.size(), 1u);
  ASSERT_EQ(plot.rows[0].size(), 11u);
  EXPECT_FALSE(plot.failed);
  const double g = chief_height(1e-6) / 1e-6;  // ideal image height per unit field
  for (int k = 0; k < 11; ++k) {
    const double h = 1e-4 + k / 10.0;
    const double expected = 100 * (chief_height(h) - h * g) / (h * g);
    EXPECT_NEAR(plot.rows[0][k], expected, 1e-6) << "field " << h;
  }
  // A positive singlet with its stop in contact shows a little distortion growing as h^2.
  EXPECT_NEAR(plot.rows[0][10] / plot.rows[0][5], std::pow(1.0001 / 0.5001, 2), 0.05);
  EXPECT_EQ(cond_epxy, 0);
}

// Where the line through (y, 0) with direction (ty, tz) meets the sphere of radius r whose
// vertex is at the origin: the (y, z) of the crossing nearer the vertex.
std::pair<double, double> on_image_sphere(double y, double ty, double tz, double r) {
  const double b = y * ty - r * tz, c = y * y;
  const double t = -b + (r > 0 ? -1 : 1) * std::sqrt(b * b - c);
  return {y + t * ty, t * tz};
}

TEST_F(field_plots_test, distortion_on_a_curved_image_is_measured_on_the_surface) {
  // The singlet's image surface bent to radius -20 about its vertex at the paraxial focus.
  // The ideal ray leaves the vertex plane at h g with the slope h s (g, s the chief ray's
  // height and slope per unit field near the axis); both it and the real chief ray are
  // followed onto the sphere, and the sample is their distance over the ideal point's
  // distance from the vertex, negative when the real point lies nearer.
  constexpr double r = -20;
  type({"LEN NEW \"plano-convex\"", "EBR 10", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "TH 90",
        "PY 0", "NXT", "RD -20", "END 3"});
  cond_fanr = 11;
  field_plot plot;
  plot.selection = 0;
  ASSERT_EQ(compute_distortion(plot), 0);
  EXPECT_FALSE(plot.failed);
  const std::vector<meridional_surface> lens = {{0, 50, 1.5}, {5, 0, 1.0}};
  const auto chief = [&](double h) {
    const double slope = h * tan_field, norm = std::sqrt(1 + slope * slope);
    return trace_meridional({-slope, -1, slope / norm, 1 / norm}, lens, 1.0, 5 + back_focus);
  };
  const meridional_ray near_axis = chief(1e-6);
  const double g = near_axis.y / 1e-6, s = near_axis.ty / near_axis.tz / 1e-6;
  for (int k = 0; k < 11; ++k) {
    const double h = 1e-4 + k / 10.0;
    const meridional_ray real = chief(h);
    const auto [y, z] = on_image_sphere(real.y, real.ty, real.tz, r);
    const double norm = std::sqrt(1 + h * s * h * s);
    const auto [yi, zi] = on_image_sphere(h * g, h * s / norm, 1 / norm, r);
    const double ri = std::hypot(yi, zi);
    double expected = 100 * std::hypot(y - yi, z - zi) / ri;
    if (ri * ri > y * y + z * z) expected = -expected;
    EXPECT_NEAR(plot.rows[0][k], expected, 1e-6) << "field " << h;
  }
}

TEST_F(field_plots_test, distortion_plot_scale_and_redraw_command) {
  plano_convex_singlet();
  ASSERT_EQ(run("plot_distortion 0 0"), 0) << printed();
  EXPECT_EQ(gfx_cur->stored_command, 816);
  ASSERT_EQ(gfx_cur->stored_args.size(), 10u);
  EXPECT_EQ(gfx_cur->stored_args[0].value.i, 5);
  EXPECT_GT(pref_real(pref_graphics_current_scale), 1e-8);
}

TEST_F(field_plots_test, field_curves_meet_on_axis_and_part_off_axis) {
  plano_convex_singlet();
  cond_fanr = 7;
  field_plot plot;
  plot.selection = 0;
  ASSERT_EQ(compute_field_curves(plot), 0);
  ASSERT_EQ(plot.rows.size(), 2u);
  const std::vector<double>& t = plot.rows[0];
  const std::vector<double>& s = plot.rows[1];
  // On the axis both foci lie at the paraxial image, where the image surface stands.
  EXPECT_NEAR(t[0], 0, 1e-6);
  EXPECT_NEAR(s[0], 0, 1e-6);
  // Off the axis astigmatism parts them, the tangential focus farther out, both growing
  // with the square of the field.
  EXPECT_GT(std::fabs(t[6]), std::fabs(s[6]));
  EXPECT_NEAR(t[6] / t[3], 4, 0.2);
  EXPECT_NEAR(s[6] / s[3], 4, 0.2);
}

TEST_F(field_plots_test, wavelength_selections_choose_the_rows) {
  plano_convex_singlet("WV 0.4861 0.5876 0.6563");
  cond_fanr = 6;
  struct row {
    int selection;
    std::size_t distortion_rows;
  };
  for (const row r : {row{0, 1}, row{1, 3}, row{2, 3}}) {
    field_plot curves, distortion;
    curves.selection = distortion.selection = r.selection;
    ASSERT_EQ(compute_field_curves(curves), 0);
    ASSERT_EQ(compute_distortion(distortion), 0);
    EXPECT_EQ(curves.rows.size(), 2 * r.distortion_rows) << r.selection;
    EXPECT_EQ(distortion.rows.size(), r.distortion_rows) << r.selection;
    EXPECT_EQ(distortion.rows[0].size(), 6u);
  }
}

TEST_F(field_plots_test, lateral_colour_of_a_dispersing_singlet) {
  type({"LEN NEW \"colour\"", "WV 0.4861 0.5876", "EBR 10", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.51 1.5", "NXT",
        "TH 90", "PY 0", "END 3"});
  EXPECT_EQ(run("plot_lateral_colour"), -9998);
  EXPECT_NE(msg_buffer.find("3 wavelengths"), std::string::npos) << msg_buffer;
  type({"LEN NEW \"colour\"", "WV 0.4861 0.5876 0.6563", "EBR 10", "ANG 5", "NXT", "RD 50", "TH 5",
        "GLA N15 1.51 1.5 1.49", "NXT", "TH 90", "PY 0", "END 3"});
  cond_fanr = 6;
  field_plot plot;
  ASSERT_EQ(compute_lateral_colour(plot), 0);
  ASSERT_EQ(plot.rows.size(), 2u);
  const double image = surface(2).TH;
  for (int k = 0; k < 6; ++k) {
    const double h = k / 5.0;
    // Primary: wavelength 2 minus 3; secondary: 2 minus 1, on the image plane of the solve.
    EXPECT_NEAR(plot.rows[0][k], chief_height(h, 1.5, image) - chief_height(h, 1.49, image), 1e-9) << h;
    EXPECT_NEAR(plot.rows[1][k], chief_height(h, 1.5, image) - chief_height(h, 1.51, image), 1e-9) << h;
  }
  EXPECT_GT(std::fabs(plot.rows[0][5]), 1e-6);
}

// A concave sphere of radius 200 with the image at its paraxial focus: the ray at height h
// meets the axis (R / 2)(1 / cos t - 1) nearer the mirror, sin t = h / R.
TEST_F(field_plots_test, longitudinal_aberration_of_a_spherical_mirror) {
  type({"LEN NEW \"mirror\"", "EBR 10", "NXT", "RD -200", "RFL", "TH -100", "END 2"});
  cond_fanr = 11;
  field_plot plot;
  plot.selection = 0;
  ASSERT_EQ(compute_longitudinal(plot), 0) << printed();
  ASSERT_TRUE(plot.finish);
  plot.finish();
  EXPECT_FALSE(plot.failed);
  ASSERT_EQ(plot.rows.size(), 1u);
  const double sign = plot.rows[0][10] < 0 ? -1 : 1;
  for (int k = 0; k < 11; ++k) {
    const double h = 10 * (1e-4 + k / 10.0), t = std::asin(h / 200);
    EXPECT_NEAR(sign * plot.rows[0][k], 100 * (1 / std::cos(t) - 1), 1e-6) << "height " << h;
  }
  EXPECT_NEAR(std::fabs(plot.rows[0][10]), 100 * (1 / std::cos(std::asin(10.001 / 200)) - 1), 1e-9);
}

}  // namespace

// Lens drawings read back from their DXF text: profiles on the spheres, element edges at the
// edge thickness, the surface range, the distances, the step counts of profiles and the
// first-order numbers of the label block.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "lens/lens_globals.h"
#include "../recording_sink.h"
#include "graphics/gfx_window.h"
#include "lens/preferences.h"
#include "lensfiles/lens_writer.h"
#include "raytrace/beam_apertures.h"
#include "raytrace/surface_geometry.h"

namespace {

// Sag of a sphere of radius r at height h, with the sign of r.
double sphere_sag(double r, double h) { return r > 0 ? r - std::sqrt(r * r - h * h) : r + std::sqrt(r * r - h * h); }

std::vector<dxf_polyline> on(const dxf_reading& d, const std::string& surface) {
  std::vector<dxf_polyline> out;
  for (const dxf_polyline& p : d.polylines)
    if (p.surface == surface) out.push_back(p);
  return out;
}

// Profiles start at the vertex, near the axis; element edges start at an edge point.
int edges(const std::vector<dxf_polyline>& lines) {
  int n = 0;
  for (const dxf_polyline& p : lines) n += std::fabs(p.points.front()[1]) > 0.1 ? 1 : 0;
  return n;
}

TEST(profile_steps, whole_two_degree_steps_of_the_arc_with_hatching_and_sampled_shapes) {
  struct row {
    double h, curvature;
    bool sampled, hatched;
    int points, steps;
  };
  const row rows[] = {
      {5, 0, false, false, 41, 1},      // flat: one straight step
      {5, 0, false, true, 41, 21},      // hatched: at least 21
      {0.6, 1, false, false, 41, 36},   // 2 asin 0.6 = 73.74 degrees
      {-6, 0.1, false, false, 41, 36},  // either half, either sign
      {1, 1, false, false, 41, 89},     // hemisphere: the step is a little over 2 degrees
      {3, 1, false, false, 41, 81},     // beyond it: 2 asin(1 / 1.01) = 163.7 degrees
      {5, 0.01, false, false, 41, 2},   // 2 asin 0.05 = 5.73 degrees
      {5, 0.02, true, false, 41, 41},   // aspheric: the profile points
      {5, 0.02, true, false, 1, 2},     // ... at least 2
  };
  for (const row& r : rows)
    EXPECT_EQ(profile_steps(r.h, r.curvature, r.sampled, r.hatched, r.points), r.steps) << r.h << " " << r.curvature;
  // Independent count: floor of the arc in degrees over the step of 2.0000000002 degrees.
  const double arc = 2 * std::asin(0.6) * 180 / std::numbers::pi;
  EXPECT_EQ(static_cast<int>(arc / (0.0349065850399 * 180 / std::numbers::pi)), 36);
}

class lens_drawing_test : public drawing_test {};

TEST_F(lens_drawing_test, singlet_profiles_lie_on_their_spheres_and_the_edge_spans_the_edge_thickness) {
  singlet();
  // The apertures the drawing gives them: the beam's real footprint on each.
  const double a1 = beam_aperture(1), a2 = beam_aperture(2);
  const dxf_reading d = read_dxf(draw_dxf("1"));
  const auto first = on(d, "Surface: 1"), second = on(d, "Surface: 2");
  ASSERT_EQ(first.size(), 2u);   // +y and -y halves, no edge to a surface before it
  ASSERT_EQ(second.size(), 4u);  // two halves, each closed by its edge
  EXPECT_EQ(edges(second), 2);
  // Whole two-degree steps of the arc, but in a CAD file never fewer than the drawing
  // conditions' 41 points per profile.
  const int steps = std::max(static_cast<int>(std::floor(2 * std::asin(a1 / 50) / 0.0349065850399)), 41);
  for (const dxf_polyline& p : first) {
    EXPECT_EQ(p.layer, 0);
    EXPECT_EQ(static_cast<int>(p.points.size()), steps + 1);
    for (const auto& v : p.points) {
      EXPECT_NEAR(v[0], 0, 1e-12);
      EXPECT_NEAR(v[2], sphere_sag(50, v[1]), 1e-9) << v[1];
    }
    EXPECT_NEAR(std::fabs(p.points.back()[1]), a1, 1e-9);
  }
  for (const dxf_polyline& p : second) {
    EXPECT_EQ(p.layer, 1);
    if (std::fabs(p.points.front()[1]) > 1e-9) continue;
    for (const auto& v : p.points) EXPECT_NEAR(v[2], 5 + sphere_sag(-50, v[1]), 1e-9) << v[1];
  }
  // The edge runs from the rim of surface 2 to the rim of surface 1: its length along the
  // axis is the edge thickness of the element.
  for (const dxf_polyline& p : second) {
    if (std::fabs(p.points.front()[1]) < 1e-9) continue;
    const auto& from = p.points.front();
    const auto& to = p.points.back();
    EXPECT_NEAR(std::fabs(from[1]), a2, 1e-9);
    EXPECT_NEAR(std::fabs(to[1]), a1, 1e-9);
    EXPECT_NEAR(from[2] - to[2], 5 + sphere_sag(-50, a2) - sphere_sag(50, a1), 1e-9);
  }
  EXPECT_EQ(d.polyline_count, d.seqend_count);
}

TEST_F(lens_drawing_test, element_edges_join_only_the_surfaces_of_one_element) {
  struct row {
    const char* name;
    std::vector<std::string> lens;
    std::string arguments;
    int edges_after[4];  // edges drawn with surfaces 1, 2, 3 and after
  };
  const std::vector<std::string> doublet = {
      "LEN NEW \"doublet\"", "EBR 5", "NXT",     "RD 60", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -40", "TH 2",
      "GLA N17 1.7 1.7 1.7", "NXT",   "RD -200", "TH 50", "END 4"};
  std::vector<std::string> decentred = {"LEN NEW \"singlet\"",
                                        "EBR 5",
                                        "NXT",
                                        "RD 50",
                                        "TH 5",
                                        "GLA N15 1.5 1.5 1.5",
                                        "NXT",
                                        "RD -50",
                                        "DCY 0.02",
                                        "TH 40",
                                        "END 3"};
  const std::vector<row> rows = {
      {"cemented doublet", doublet, "1", {0, 2, 2, 0}},
      {"doublet without element edges", doublet, "1, 3", {0, 0, 0, 0}},
      {"singlet with a decentred back", decentred, "1", {0, 0, 0, 0}},
  };
  for (const row& r : rows) {
    type(r.lens);
    const dxf_reading d = read_dxf(draw_dxf(r.arguments));
    for (int s = 1; s <= 3; ++s)
      EXPECT_EQ(edges(on(d, "Surface: " + std::to_string(s))), r.edges_after[s - 1]) << r.name << " " << s;
    EXPECT_EQ(d.polyline_count, d.seqend_count) << r.name;
  }
}

TEST_F(lens_drawing_test, surface_range_starts_after_a_dummy_and_reports_empty_ranges) {
  type({"LEN NEW \"dummy first\"", "EBR 5", "NXT", "TH 10", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT",
        "RD -50", "TH 40", "END 4"});
  draw_dxf("1");
  EXPECT_EQ(drawing.first_surface, 2);
  EXPECT_EQ(drawing.last_surface, 3);
  draw_dxf("1, 0, 1");
  EXPECT_EQ(drawing.first_surface, 1);
  surface(0).DRW = 3;  // drawn "DRW ON"
  draw_dxf("1");
  EXPECT_EQ(drawing.first_surface, 0);
  EXPECT_EQ(drawing.initial_distance, 0);
  printed();
  // In an export the refusal is the export's error, prepared for its report.
  draw_dxf("1, 0, 0, 4, 3");
  EXPECT_TRUE(reported("formatted", -2720)) << recorded_output;
  EXPECT_TRUE(drawing.drawing_failed);
  type({"LEN NEW \"short\"", "EBR 5", "END 1"});
  printed();
  draw_dxf("1");
  EXPECT_TRUE(reported("formatted", -2260)) << recorded_output;
}

TEST_F(lens_drawing_test, after_one_mirror_the_drawing_ends_against_the_axis) {
  type({"LEN NEW \"mirror\"", "EBR 5", "NXT", "RD -100", "RFL", "TH -50", "END 2"});
  draw_dxf("1");
  EXPECT_EQ(drawing.last_surface, 1);
  EXPECT_LT(drawing.final_distance, 0);
  EXPECT_NEAR(drawing.final_distance, -std::min(surface(1).AP / 2, 50.0), 1e-9);
  EXPECT_EQ(lens_label_numbers().sign, -1);
}

TEST_F(lens_drawing_test, label_numbers_of_a_plain_singlet_are_its_focal_length_and_image_na) {
  singlet();
  draw_dxf("1");
  const double f = 1 / (0.5 * (2.0 / 50 - 0.5 * 5 / (1.5 * 50 * 50)));  // thick-lens focal length
  const label_numbers n = lens_label_numbers();
  EXPECT_EQ(n.kind, 1);
  EXPECT_EQ(n.sign, 1);
  EXPECT_NEAR(n.first, 50.84746, 1e-5);
  EXPECT_NEAR(n.first, f, 1e-9);
  EXPECT_NEAR(n.second, 5 / f, 1e-9);  // NA = EBR / f in air
  draw_dxf("1, 0, 0, 1, 1");           // short of the last surface: not plain
  EXPECT_EQ(lens_label_numbers().kind, 0);
}

TEST_F(lens_drawing_test, rays_drawn_to_the_image_meet_it_at_the_exact_ray_intercepts) {
  singlet();
  type({"DLRS 3"});
  const dxf_reading d = read_dxf(draw_dxf("1", true));
  std::vector<dxf_polyline> axial;
  for (const dxf_polyline& p : d.polylines)
    if (p.surface == "DRR ray command: " && p.layer == 3) axial.push_back(p);
  ASSERT_EQ(axial.size(), 3u);  // pupil -1, 0 and 1
  const double image_z = 5 + surface(2).TH;
  EXPECT_NEAR(image_z, 5 + 49.152542, 1e-6);  // the paraxial back focus
  // Each ray: its start in front of surface 1, surfaces 1 and 2, the image.
  for (const dxf_polyline& p : axial) {
    ASSERT_EQ(p.points.size(), 4u);
    EXPECT_NEAR(p.points.back()[2], image_z, 1e-9);
    EXPECT_NEAR(p.points[1][2], sphere_sag(50, p.points[1][1]), 1e-9);
  }
  EXPECT_NEAR(axial[0].points[1][1], -5, 1e-9);  // the pupil edge at the entrance beam radius
  EXPECT_NEAR(axial[1].points.back()[1], 0, 1e-12);
  // Transverse spherical aberration of the marginal ray (exact trace of the singlet listing).
  EXPECT_NEAR(axial[2].points.back()[1], -0.0789747, 2e-7);
  EXPECT_NEAR(axial[0].points.back()[1], 0.0789747, 2e-7);
}

}  // namespace

namespace {

class screen_drawing_test : public lens_drawing_test {
 protected:
  void SetUp() override {
    lens_drawing_test::SetUp();
    gfx_reset_subsystem();
    ASSERT_EQ(gfx_select_window(1, 0, 0, 1000, 625), 0);
  }
  void TearDown() override {
    gfx_reset_subsystem();
    lens_drawing_test::TearDown();
  }
};

TEST_F(screen_drawing_test, a_fixed_scale_sets_a_window_of_ten_times_the_scale_for_one_drawing) {
  // A rod 30 long and 10 wide: its length, not its height, limits the fit.
  type({"LEN NEW \"rod\"", "EBR 5", "NXT", "RD 50", "TH 30", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40", "END 3"});
  set_pref_bool(42, 0);  // Graphics_labels
  set_pref_bool(41, 0);  // Graphics_axes
  set_pref_real(0, 10);  // Graphics_scale
  ASSERT_EQ(run("draw_lens 1"), 0);
  gfx_view_rect u = drawing_user_window();
  EXPECT_NEAR(u.x_max - u.x_min, 100, 1e-9);  // the height does not limit this lens
  EXPECT_EQ(pref_real(1), 10);                // Graphics_current_scale
  EXPECT_EQ(pref_real(0), 0);                 // used up by this drawing
  const std::string& redraw = gfx_cur->redraw_command;
  EXPECT_EQ(redraw.rfind("stp gsca 10;draw_lens 1", 0), 0u) << redraw;
  EXPECT_EQ(redraw.substr(redraw.size() - 19), ";draw_default_rays;");
  // Automatic scale: the extent enlarged by 1 / 0.9, and no scale command in the redraw text.
  ASSERT_EQ(run("draw_lens 1"), 0);
  u = drawing_user_window();
  // The extent: the initial distance in front of surface 1 to the final one behind surface 2.
  EXPECT_NEAR(drawing.extent_right - drawing.extent_left, 30 + drawing.initial_distance + drawing.final_distance, 1e-9);
  EXPECT_NEAR(u.x_max - u.x_min, (drawing.extent_right - drawing.extent_left) / 0.9, 1e-9);
  EXPECT_EQ(gfx_cur->redraw_command.rfind("draw_lens 1", 0), 0u);
}

TEST_F(screen_drawing_test, labels_take_the_top_twelfth_and_rays_need_a_drawing) {
  singlet();
  EXPECT_EQ(draw_default_rays(), -2211);
  set_pref_bool(42, 1);
  ASSERT_EQ(run("draw_lens 1"), 0);
  EXPECT_DOUBLE_EQ(drawing.viewport_fraction, 0.88);
  gfx_view_rect v;
  gfx_window(2, 1, v);
  EXPECT_NEAR(v.y_max, 1, 1e-12);  // given back after the drawing
  EXPECT_EQ(draw_default_rays(), 0);
  gfx_window_hold(1, 0);
  EXPECT_EQ(run("draw_lens 1"), -217);
  EXPECT_EQ(draw_default_rays(), -217);
}

// The drawing kinds a help text names ("2 a plan section, 3 an axial view, ..."), each with
// the view a user reads it as.
std::vector<std::pair<int, int>> documented_kinds(const std::string& command, const std::string& argument) {
  std::ifstream in(std::string(KERU_SOURCE_DIR) + "/public/ccl/help/drawing.hlp");
  std::string line;
  bool inside = false;
  std::string meaning;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') inside = line == "[" + command + "]";
    else if (inside && line.rfind("arg " + argument + ":", 0) == 0) meaning = line;
  }
  static const std::map<std::string, int> views = {{"plan section", 1}, {"elevation section", 2}, {"axial view", 3},
                                                   {"wireframe", 4},    {"hidden-line solid", 5}, {"shaded solid", 6}};
  std::vector<std::pair<int, int>> kinds;
  static const std::regex clause("(\\d+) an? ([a-z -]*[a-z])");
  for (auto m = std::sregex_iterator(meaning.begin(), meaning.end(), clause); m != std::sregex_iterator(); ++m)
    if (const auto v = views.find((*m)[2]); v != views.end()) kinds.emplace_back(std::stoi((*m)[1]), v->second);
  return kinds;
}

TEST_F(screen_drawing_test, each_drawing_kind_the_help_names_draws_that_view) {
  singlet();
  const auto drawn = documented_kinds("draw_lens", "drawing_kind");
  const auto exported = documented_kinds("export_dxf", "kind");
  ASSERT_GE(drawn.size(), 5u);
  ASSERT_GE(exported.size(), 4u);
  for (const auto& kinds : {drawn, exported}) {
    for (const auto& [kind, view] : kinds) {
      ASSERT_EQ(run("draw_lens " + std::to_string(kind)), 0) << kind;
      EXPECT_EQ(drawing.view_kind, view) << "drawing kind " << kind;
    }
  }
}

}  // namespace

namespace {

class drawing_marks_test : public lens_drawing_test {
 protected:
  static dxf_reading marker_in_view(int view) {
    drawing.view_kind = view;
    std::string text;
    cad_file = &text;
    cad_output_mode = cad_dxf;
    draw_aperture_stop_marker();
    dxf_writer(12);
    cad_output_mode = cad_screen;
    cad_file = nullptr;
    return read_dxf(text);
  }
};

TEST_F(drawing_marks_test, stop_marker_shows_the_marks_across_the_section_plane) {
  singlet();
  update_global_coordinates(-1);
  const double r = surface(1).AP;
  dxf_reading d = marker_in_view(2);
  ASSERT_EQ(d.polylines.size(), 6u);  // y tick, z tick, four iris strokes on the y axis
  for (const dxf_polyline& p : d.polylines)
    for (const auto& v : p.points) EXPECT_EQ(v[0], 0);
  EXPECT_NEAR(d.polylines[2].points[0][1], 1.15 * r, 1e-12);
  EXPECT_NEAR(d.polylines[2].points[1][1], r, 1e-12);
  d = marker_in_view(1);
  ASSERT_EQ(d.polylines.size(), 6u);
  for (const dxf_polyline& p : d.polylines)
    for (const auto& v : p.points) EXPECT_EQ(v[1], 0);
  // A stop turned a quarter about the axis shows both sets of marks in either section.
  surface(1).global_frame[0] = 0;
  surface(1).global_frame[1] = -1;
  surface(1).global_frame[4] = 1;
  surface(1).global_frame[5] = 0;
  EXPECT_EQ(marker_in_view(2).polylines.size(), 11u);
  EXPECT_EQ(marker_in_view(1).polylines.size(), 11u);
}

TEST_F(drawing_marks_test, marked_mirrors_are_hatched_behind_the_reflecting_side_only) {
  for (const char* medium : {"RFH", "RFL"}) {
    type({"LEN NEW \"fold\"", "EBR 5", "NXT", medium, "TH -50", "END 2"});
    const dxf_reading d = read_dxf(draw_dxf("1"));
    int behind = 0, in_front = 0, on = 0;
    for (const dxf_polyline& p : d.polylines)
      for (const auto& v : p.points) (v[2] > 1e-12 ? behind : v[2] < -1e-12 ? in_front : on) += 1;
    EXPECT_EQ(in_front, 0) << medium;
    if (std::string(medium) == "RFL") {
      EXPECT_EQ(behind, 0);
      EXPECT_EQ(on, 4);  // two halves of one step each
    } else {
      EXPECT_EQ(behind, 2 * 22);  // a tick at the centre and at each of 21 steps, per half
      // Each tick leans 19.4 degrees off the axis and is 3 % of the span (the aperture 10).
      const auto& tick = d.polylines[0].points;
      ASSERT_EQ(tick.size(), 2u);
      EXPECT_NEAR(tick[1][2], 0.943222657947601 * 0.3, 1e-12);
      EXPECT_NEAR(std::fabs(tick[1][1]), 0.3321611318837033 * 0.3, 1e-12);
    }
  }
}

// The footprints are traced once a lens and kept: a change of the lens must give the drawing
// the new beam's rim, not the kept one, whether the lens files tell the lens (the program)
// or not (every setup then traces anew); a value typed as it stands keeps the rim. The stop
// is surface 1, where the beam's rim rays land about the entrance beam's radius from the
// axis, a little beyond it where the sphere's sag bends the oblique ones outwards.
TEST_F(lens_drawing_test, a_solved_aperture_follows_the_beam_after_each_change) {
  for (std::string (*text)() : {static_cast<std::string (*)()>(nullptr), &lens_text_unless_writing}) {
    set_lens_text_routine(text);
    singlet();
    for (const double radius : {5.0, 7.0, 7.0, 3.0}) {
      type({"EBR " + std::to_string(radius)});
      const double drawn = beam_aperture(1);
      EXPECT_GE(drawn, radius) << radius;
      EXPECT_LT(drawn, radius * 1.05) << radius;
      EXPECT_EQ(beam_aperture(1), drawn) << "read again, the same rim";
    }
  }
  set_lens_text_routine(nullptr);
}

TEST_F(drawing_marks_test, wireframe_rims_leave_a_quarter_open_unless_the_arcs_close) {
  singlet();
  for (const int arc_mode : {0, 3}) {
    type({"DLAP " + std::to_string(arc_mode)});
    const dxf_reading d = read_dxf(draw_dxf("5"));
    const double r = beam_aperture(1);
    int rims = 0;
    for (const dxf_polyline& p : d.polylines) {
      // A rim starts at the +y edge; the profiles (41 points and more in a CAD file) at the vertex.
      if (p.surface != "Surface: 1" || p.points.size() < 28 || std::fabs(p.points.front()[1]) < 1e-9) continue;
      ++rims;
      EXPECT_EQ(p.points.size(), arc_mode == 3 ? 37u : 28u);
      EXPECT_NEAR(p.points.front()[1], r, 1e-9);                                          // from the +y edge ...
      EXPECT_NEAR(p.points[9][0], r, 1e-9);                                               // through +x ...
      EXPECT_NEAR(p.points.back()[arc_mode == 3 ? 1 : 0], arc_mode == 3 ? r : -r, 1e-9);  // to -x, or round
    }
    EXPECT_EQ(rims, 1);
  }
}

TEST_F(lens_drawing_test, drawing_polygons_widen_the_extent_where_their_surfaces_exist) {
  // A singlet of radius 10 with a polygon reaching 30 above the axis on surface 1 and 25
  // below it on surface 2; a vertex placed beyond the image surface counts for nothing.
  type({"LEN NEW \"mount\"", "EBR 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "AP 10", "BDI 3 1",
        "VX 1 0 30 0 0", "VX 2 0 -25 2 1", "VX 3 0 100 0 5", "NXT", "RD -50", "TH 20", "AP 10", "END 3"});
  draw_dxf("1, 0, 0, 0, 0");
  lens_drawing_extent();
  EXPECT_NEAR(drawing.extent_top, 30, 1e-12);
  EXPECT_NEAR(drawing.extent_bottom, -25, 1e-12);
}

}  // namespace

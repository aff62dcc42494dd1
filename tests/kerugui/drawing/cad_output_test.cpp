// The number texts of CAD files, the view rotations, unit names, arrowheads, aperture rims and
// the DXF groups the routing writes.
#include <cmath>
#include <numbers>

#include "drawing/drawing_state.h"
#include "drawing_fixture.h"
#include "lens/lens_globals.h"
#include "raytrace/surface_geometry.h"

namespace {

TEST(cad_number_text, thirteen_significant_digits_in_fixed_or_scientific_form) {
  struct row {
    double value;
    const char* text;
  };
  const row rows[] = {
      {0, " 0"},
      {2.5, " 2.5"},
      {25.4, " 25.4"},
      {-0.25, "-0.25"},
      {99999, " 99999"},
      {100000, " 1E+05"},
      {123456.789, " 1.23456789E+05"},
      {0.001, " 0.001"},
      {0.0005, " 5E-04"},
      {3.14159265358979, " 3.14159265359"},
      {1e45, " 1E+40"},
      {1e-41, " 0"},
      {9.99999999999996, " 10"},
      {-1e-7, "-1E-07"},
      {1, " 1"},
      {12345.678, " 12345.678"},
      // Thirteen digits: 5 is added in the fourteenth place and the rest cut off.
      {1.1, " 1.1"},
      {1.0 / 3, " 0.333333333333"},
      {2.0 / 3, " 0.666666666667"},
      {-1234.5678, "-1234.5678"},
      {1.999999999999, " 1.999999999999"},
  };
  for (const row& r : rows) EXPECT_EQ(cad_number_text(r.value), r.text) << r.value;
  for (const double v : {1e-30, 7.77e22, -123.456e-9, 0.1})
    EXPECT_NEAR(std::stod(cad_number_text(v)), v, std::fabs(v) * 1e-12) << v;
}

TEST(cad_int_text, plain_decimal_digits) {
  EXPECT_EQ(cad_int_text(0), "0");
  EXPECT_EQ(cad_int_text(7), "7");
  EXPECT_EQ(cad_int_text(-120), "-120");
  EXPECT_EQ(cad_int_text(-2147483647 - 1), "-2147483648");
}

TEST(lens_view_matrix, quarter_turns_are_exact_and_whole_turns_repeat) {
  struct row {
    int elevation, azimuth;
    double m[9];
  };
  // Rotation by A about y, then by E about x: u = z for A = -90, v = x when E = 90, ...
  const row rows[] = {
      {0, -90, {0, 0, 1, 0, 1, 0, -1, 0, 0}},   {90, -90, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {0, -180, {-1, 0, 0, 0, 1, 0, 0, 0, -1}}, {0, 90, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
      {180, 0, {1, 0, 0, 0, -1, 0, 0, 0, -1}},  {270, 270, {0, 0, 1, -1, 0, 0, 0, -1, 0}},
      {450, 0, {1, 0, 0, 0, 0, -1, 0, 1, 0}},   {-450, 0, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
  };
  for (const row& r : rows) {
    drawing.view_elevation = r.elevation;
    drawing.view_azimuth = r.azimuth;
    build_lens_view_matrix();
    for (int k = 0; k < 9; ++k) EXPECT_EQ(lens_view_matrix[k], r.m[k]) << r.elevation << " " << r.azimuth << " " << k;
  }
  drawing.view_elevation = 30;
  drawing.view_azimuth = 240;
  build_lens_view_matrix();
  const point3 v = apply_lens_view({1, 2, 3});
  EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 14, 1e-12);  // a rotation keeps lengths
}

TEST(lens_unit_name, known_units_and_the_rest) {
  EXPECT_STREQ(lens_unit_name(1), "MM");
  EXPECT_STREQ(lens_unit_name(10), "CM");
  EXPECT_STREQ(lens_unit_name(25.4), "IN");
  EXPECT_STREQ(lens_unit_name(1000), "M");
  EXPECT_STREQ(lens_unit_name(0.001), "UM");
  EXPECT_STREQ(lens_unit_name(2), "UNK");
}

TEST(segment_arrow, barbs_thirty_degrees_off_the_middle_pointing_back_to_the_start) {
  const arrow_barbs b = segment_arrow_barbs(0, 0, 10, 10, 1);
  const double c = std::cos(std::numbers::pi / 12), s = std::sin(std::numbers::pi / 12);  // 45 -/+ 30 degrees
  EXPECT_NEAR(b.tip[0], 5, 1e-12);
  EXPECT_NEAR(b.tip[1], 5, 1e-12);
  EXPECT_NEAR(b.first[0], 5 + c, 1e-12);
  EXPECT_NEAR(b.first[1], 5 + s, 1e-12);
  EXPECT_NEAR(b.second[0], 5 + s, 1e-12);
  EXPECT_NEAR(b.second[1], 5 + c, 1e-12);
  EXPECT_NEAR(b.first[0], 5.97, 0.005);
  EXPECT_NEAR(b.first[1], 5.26, 0.005);
  // Horizontal and vertical segments get their arrows too, pointing back along the segment.
  const arrow_barbs h = segment_arrow_barbs(0, 0, 10, 0, 1);
  EXPECT_NEAR(h.first[0], 5 + std::cos(std::numbers::pi / 6), 1e-12);
  EXPECT_NEAR(h.first[1], -0.5, 1e-12);
  const arrow_barbs v = segment_arrow_barbs(0, 10, 0, 0, 1);
  EXPECT_NEAR(v.second[1], 5 - std::cos(std::numbers::pi / 6), 1e-12);
  EXPECT_FALSE(segment_arrow_barbs(1, 1, 1, 1, 1).drawn);
}

class cad_routing_test : public drawing_test {};

TEST_F(cad_routing_test, flat_rectangle_rim_runs_from_the_top_middle_through_the_corners_clockwise) {
  type({"LEN NEW \"plate\"", "EBR 5", "NXT", "TH 1", "END 2"});
  update_global_coordinates(-1);
  drawing_surface = 1;
  const double rim[5][3] = {{1, 2, 0}, {1, 5, 0}, {4, 2, 0}, {1, -1, 0}, {-2, 2, 0}};  // a = 3, b = 3 about (1, 2)
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 3; ++j) rim_points[k][j] = rim[k][j];
  std::string text;
  cad_file = &text;
  cad_output_mode = cad_dxf;
  set_cad_coordinate_mode(0);
  draw_aperture_rim(2, 0, 36);
  cad_output_mode = cad_screen;
  cad_file = nullptr;
  const dxf_reading d = read_dxf(text);
  ASSERT_EQ(d.polylines.size(), 1u);
  const std::vector<std::array<double, 3>> want = {{1, 5, 0},   {4, 5, 0},  {4, -1, 0},
                                                   {-2, -1, 0}, {-2, 5, 0}, {1, 5, 0}};
  ASSERT_EQ(d.polylines[0].points.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(d.polylines[0].points[k][static_cast<std::size_t>(j)], want[k][static_cast<std::size_t>(j)], 1e-12)
          << k;
  EXPECT_EQ(d.seqend_count, 1);
}

TEST_F(cad_routing_test, dxf_file_start_polylines_and_end) {
  type({"LEN NEW \"\"", "UNI 25.4"});
  std::string text;
  cad_file = &text;
  cad_output_mode = cad_dxf;
  cad_polyline_open = false;
  dxf_writer(0);
  // The layer table declares the layers 0 to 7, each in the colour of its number (0 in 7).
  std::string layers = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n     8\n";
  for (int layer = 0; layer < 8; ++layer)
    layers += "  0\nLAYER\n  2\n" + std::to_string(layer) + "\n 70\n     0\n 62\n" +
              std::to_string(layer == 0 ? 7 : layer) + "\n  6\nCONTINUOUS\n";
  layers += "  0\nENDTAB\n  0\nENDSEC\n";
  const std::string head =
      "999\nKERU Optical Design Program DXF Output, Version 6.03\n999\nLens ID: \n999\nDesigner: " +
      std::string(lens_designer) + "\n999\nmm per LENS UNIT (1=mm, 25.4=inches, etc.):  25.4\n" + layers +
      "  0\nSECTION\n  2\nENTITIES\n";
  EXPECT_EQ(text, head);
  // A polyline of one point repeats it, mapped once, and ends with its SEQEND.
  set_cad_coordinate_mode(1);
  drawing.view_elevation = 0;
  drawing.view_azimuth = -90;
  build_lens_view_matrix();
  text.clear();
  cad_layer = 3;
  cad_polyline_start({1, 2, 3});
  dxf_writer(12);
  dxf_writer(12);  // nothing open: nothing written
  dxf_reading d = read_dxf(text);
  ASSERT_EQ(d.polylines.size(), 1u);
  ASSERT_EQ(d.polylines[0].points.size(), 2u);
  for (const auto& p : d.polylines[0].points) {
    EXPECT_EQ(p[0], 3);  // view (z, y, -x)
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], -1);
  }
  EXPECT_EQ(d.polylines[0].layer, 3);
  EXPECT_EQ(d.seqend_count, 1);
  // Coordinate mode 2: the first vertex keeps its mapped z, the later ones lie at z = 0; the
  // end of the file first ends a polyline still open.
  set_cad_coordinate_mode(2);
  text.clear();
  cad_polyline_start({1, 2, 3});
  cad_polyline_vertex({4, 5, 6});
  dxf_writer(13);
  d = read_dxf(text);
  ASSERT_EQ(d.polylines.size(), 1u);
  EXPECT_EQ(d.polylines[0].points[0][2], -1);
  EXPECT_EQ(d.polylines[0].points[1][2], 0);
  EXPECT_EQ(d.polyline_count, d.seqend_count);
  EXPECT_NE(text.find("  0\nSEQEND\n  8\n3\n  0\nENDSEC\n  0\nEOF\n"), std::string::npos);
  cad_output_mode = cad_screen;
  cad_file = nullptr;
}

}  // namespace

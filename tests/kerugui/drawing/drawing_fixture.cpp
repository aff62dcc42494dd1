#include "drawing_fixture.h"

#include <cstdlib>
#include <sstream>

#include "drawing/drawing.h"
#include "drawing/drawing_state.h"

dxf_reading read_dxf(const std::string& text) {
  dxf_reading out;
  std::istringstream in(text);
  std::string code, value, surface;
  int axis = -1;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (code == "999") {
      out.comments.push_back(value);
      if (value.rfind("Surface: ", 0) == 0 || value.rfind("DRR", 0) == 0) surface = value;
    } else if (code == "  0" && value == "POLYLINE") {
      ++out.polyline_count;
      out.polylines.push_back({0, surface, {}});
      axis = -1;
    } else if (code == "  0" && value == "VERTEX") {
      out.polylines.back().points.push_back({0, 0, 0});
    } else if (code == "  0" && value == "SEQEND") {
      ++out.seqend_count;
    } else if (code == "  8" && !out.polylines.empty()) {
      out.polylines.back().layer = std::stoi(value);
    } else if ((code == " 10" || code == " 20" || code == " 30") && !out.polylines.empty() &&
               !out.polylines.back().points.empty()) {
      axis = code[1] - '1';
      out.polylines.back().points.back()[static_cast<std::size_t>(axis)] = std::stod(value);
    }
  }
  return out;
}

void drawing_test::SetUp() {
  lens_entry_test::SetUp();
  register_drawing_builtins();
  drawing = lens_drawing_state{};
}

void drawing_test::TearDown() {
  cad_output_mode = cad_screen;
  cad_file = nullptr;
  lens_entry_test::TearDown();
}

void drawing_test::singlet(const std::vector<std::string>& extra_at_surface_2) {
  type({"LEN NEW \"singlet\"", "EBR 5", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -50",
        "TH 40", "PY 0"});
  type(extra_at_surface_2);
  type({"END 3"});
}

void drawing_test::give_aperture(int s, double half_x, double half_y, int shape, int action) {
  auto* a = static_cast<special_aperture*>(std::calloc(1, sizeof(special_aperture)));
  a->sa_x[0] = -half_x;
  a->sa_x[1] = half_x;
  a->sa_y[0] = -half_y;
  a->sa_y[1] = half_y;
  a->sa_kind = static_cast<byte_t>(shape);
  a->sa_option = static_cast<byte_t>(action);
  a->sa_source_index = -1;
  surface(s).special_apertures = a;
  surface(s).special_aperture_count = 1;
}

std::string drawing_test::draw_dxf(const std::string& arguments, bool rays) {
  std::string text;
  cad_file = &text;
  cad_output_mode = cad_dxf;
  cad_polyline_open = false;
  // A refused drawing is the command's error: its text prepared, the drawing marked failed.
  const int status = run("draw_lens " + arguments);
  EXPECT_EQ(status, drawing.drawing_failed ? status_prepared : 0);
  if (rays) {
    EXPECT_EQ(draw_default_rays(), 0);
  }
  dxf_writer(12);
  cad_file = nullptr;
  cad_output_mode = cad_screen;
  return text;
}

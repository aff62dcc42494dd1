// Lenses typed as a user types them, drawn with the output routed into DXF text, which is
// read back into polylines in lens coordinates: the geometry of a drawing without a window.
#pragma once

#include <string>
#include <vector>

#include "lens_entry_fixture.h"

struct dxf_polyline {
  int layer = 0;
  std::string surface;  // the last "Surface: n" comment before it, or the ray-fan comment
  std::vector<std::array<double, 3>> points;
};

struct dxf_reading {
  std::vector<std::string> comments;
  std::vector<dxf_polyline> polylines;
  int polyline_count = 0, seqend_count = 0;
};

// Reads the POLYLINE, VERTEX, SEQEND and comment groups of DXF text.
dxf_reading read_dxf(const std::string& text);

class drawing_test : public lens_entry_test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Singlet R +50 / -50, TH 5, n 1.5, EBR 5, object at infinity, image at the focus.
  static void singlet(const std::vector<std::string>& extra_at_surface_2 = {});
  // The DXF text that a lens-drawing line writes (DXF argument form: kind, option, all,
  // first, last), with the default rays after it when rays is set.
  // One special-aperture entry on surface s centred on its axis, as the aperture commands
  // would leave it: shape 1 ellipse, 2 rectangle; action 1 or 2 a hole, 4 the edge.
  static void give_aperture(int s, double half_x, double half_y, int shape, int action);
  static std::string draw_dxf(const std::string& arguments, bool rays = false);
};

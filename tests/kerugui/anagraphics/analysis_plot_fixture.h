// A lens typed as a user types it, with graphics window 1 drawn into an off-screen picture
// of 1000 x 625 pixels, the analysis built-ins installed and the message texts loaded; and
// a decoder that turns the window's display list back into user units.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/DeviceContext.h"
#include "graphics/gfx_window.h"
#include "lens_entry_fixture.h"
#include "../graphics/offscreen_window.h"

struct user_point {
  double x, y;
};

// A polyline or marker item of the display list in the user units of a window whose
// viewport is the whole picture.
struct decoded_item {
  int code;
  std::vector<user_point> points;
};

struct user_limits {
  double x0, x1, y0, y1;
};

// A polyline with the pen and fill colours in force when it was recorded.
struct coloured_polyline {
  int colour, fill;
  std::vector<user_point> points;
};

class analysis_plot_test : public lens_entry_test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plano-convex singlet: R 50 then flat, thickness 5, index 1.5, EBR 10, object at
  // infinity, stop on surface 1, image at the paraxial focus, field 5 degrees.
  void plano_convex_singlet(const std::string& more = "");
  // The items of the given code, decoded in the window limits.
  static std::vector<decoded_item> items(int code, const user_limits& window);
  // The polylines of at least min_points points, in order.
  static std::vector<decoded_item> curves(const user_limits& window, std::size_t min_points);
  // Every polyline of the list, in order, with its colours.
  static std::vector<coloured_polyline> coloured_polylines(const user_limits& window);
  // The texts of the list, in order (stroke texts as recorded).
  static std::vector<std::string> texts();

  offscreen_window window_;
};

// The spot display: every ray of the spot store as a marker at its image-plane position, one
// pen per wavelength, in the square spot frame with the Airy circle of the evaluation
// wavelength; and the front end of the spot dialog that turns itself into the listing, the
// display or the data table.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/spot_display.h"
#include "analysis/analysis.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "textout/textout.h"

namespace {

constexpr int front_end_row = 817;
constexpr int listing_command = 780, data_table_command = 791;
constexpr int circle_points = 361;
constexpr char title[] = "Spot Display";

struct spot_request {
  int reference = 0;
  bool symbols = false;
  double focus = 0;
  double scale = 0;
};

// Reference 0 measures from the centroid, 1 from the chief ray, 2 in image coordinates;
// anything else is taken as 0.
int position_mode(int reference) {
  switch (reference) {
    case 1: return 1;
    case 2: return 5;
    default: return 0;
  }
}

// Room for numbers kept from display to display: vectors made afresh for every display, their
// pages cleared and taken from the system again, cost a spot display some 5 % of its time.
std::vector<double>& kept_room(int which) {
  static std::vector<double> room[4];
  return room[which];
}
std::vector<double>& kept_room(int which, std::size_t size) {
  std::vector<double>& v = kept_room(which);
  v.resize(size);
  return v;
}

// Every ray's position as the plot measures it, worked out once for the scale and the
// markers.
struct ray_positions {
  std::vector<double>&x, &y;
  ray_positions(int mode, double focus)
      : x(kept_room(0, static_cast<std::size_t>(spot_ray_count))),
        y(kept_room(1, static_cast<std::size_t>(spot_ray_count))) {
    spot_ray_positions(mode, x.data(), y.data(), focus);
  }
  double largest_offset() const {
    // As fmax takes them, a ray without a place (no number) counts nothing, without a call a
    // number.
    double t = 0;
    for (std::size_t b = 0; b < x.size(); ++b)
      for (const double v : {std::fabs(x[b]), std::fabs(y[b])})
        if (v > t) t = v;
    return t;
  }
};

bool airy_circle_on() { return spot_settings_in_force().sdsa != 0; }

double evaluation_airy_radius() { return spot_wavelength_slot(spot_wavelength) ? airy_radius[spot_wavelength] : 0; }

// Each wavelength's markers: their places, divided by the scale, from at on in the kept room.
struct wavelength_markers {
  int k;
  std::size_t at, count;
};

// The markers' places, worked out before the frame is drawn: its clearing of the canvas then
// leaves the canvas's lines in the cache for the dots drawn after it. The quotients are taken
// two at a time, each rounded as alone (a division waits on the one before it, and a spot
// display makes thousands); a mirror point's is the negative of its ray's.
std::vector<wavelength_markers> scaled_markers(const ray_positions& p, double s) {
  const int points_per_ray = spot_half_pupil ? 2 : 1;
  std::vector<wavelength_markers> markers;
  std::size_t total = 0;
  for (int k = 0; k < spot_wavelength_loop_count() && k < num_wavelengths; ++k)
    if (spot_counts[k] > 0) {
      const auto count = static_cast<std::size_t>(spot_counts[k] * points_per_ray);
      markers.push_back({k, total, count});
      total += count;
    }
  std::vector<double>& x = kept_room(2, total);
  std::vector<double>& y = kept_room(3, total);
  using pair = double __attribute__((vector_size(16)));
  const pair scale = {s, s};
  for (const wavelength_markers& m : markers) {
    const int count = spot_counts[m.k];
    const double* px = p.x.data() + spot_run_start(m.k);
    const double* py = p.y.data() + spot_run_start(m.k);
    for (int i = 0; i < count; i += 2) {
      const int second = std::min(i + 1, count - 1);
      const pair qx = pair{px[i], px[second]} / scale, qy = pair{py[i], py[second]} / scale;
      for (int j = 0; j < 2 && i + j < count; ++j) {
        const std::size_t n = m.at + static_cast<std::size_t>((i + j) * points_per_ray);
        x[n] = qx[j];
        y[n] = qy[j];
        if (points_per_ray == 2) {
          x[n + 1] = -qx[j];
          y[n + 1] = qy[j];
        }
      }
    }
  }
  return markers;
}

void draw_wavelength_markers(const spot_request& r, const std::vector<wavelength_markers>& markers) {
  const std::vector<double>&x = kept_room(2), &y = kept_room(3);
  for (const wavelength_markers& m : markers) {
    gfx_colour(-1);
    gfx_markers(x.data() + m.at, y.data() + m.at, static_cast<int>(m.count),
                r.symbols ? wavelength_marker(m.k + 1) : 0, 1.0);
  }
}

// Centred on the plot origin, also in image coordinates; left out beyond the scale.
void draw_airy_circle(double s) {
  const double r = evaluation_airy_radius() / s;
  if (!airy_circle_on() || r > 1) return;
  std::array<double, circle_points> x{}, y{};
  for (int i = 0; i < circle_points - 1; ++i) {
    x[static_cast<std::size_t>(i)] = r * sine_table[i + 90];
    y[static_cast<std::size_t>(i)] = r * sine_table[i];
  }
  x.back() = x.front();
  y.back() = y.front();
  gfx_colour(1);
  gfx_polyline_points(x.data(), y.data(), circle_points, 0);
}

int draw_spot_display(const spot_request& r, const redraw_plan& redraw) {
  const ray_positions positions(position_mode(r.reference), r.focus);
  double s = r.scale;
  if (s > 1e-40) {
    set_pref_real(pref_graphics_current_scale, s);
  } else {
    double t = positions.largest_offset();
    if (airy_circle_on()) t = std::fmax(t, evaluation_airy_radius());
    s = axis_nice_scale(t, 1);
  }
  const std::vector<wavelength_markers> markers = scaled_markers(positions, s);
  draw_analysis_frame(r.focus, 0, 0, s, r.reference == 2 ? -1 : 0);
  draw_wavelength_markers(r, markers);
  draw_airy_circle(s);
  store_redraw(redraw, front_end_row, 10,
               {stored_int(1, 1), stored_int(2, r.reference == 1 ? 1 : 0), stored_int(4, r.symbols ? 1 : 0),
                stored_double(7, r.focus), stored_double(10, r.scale)},
               title);
  return 0;
}

int spot_display_from_arguments() {
  // A focus shift or scale that is no finite number places no marker on the page.
  if (value_not_finite_refused("focus_shift", argument_double(2)) || value_not_finite_refused("scale", argument_double(3)))
    return status_prepared;
  const int window = open_analysis_window();
  if (window != 0) return window;
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const redraw_plan redraw = plan_redraw();
  spot_request r;
  r.reference = argument_int(0);
  r.symbols = argument_int(1) != 0;
  r.focus = argument_double(2);
  r.scale = argument_double(3);
  return draw_spot_display(r, redraw);
}

void set_int(ccl_value* v, int value) {
  if (!v) return;
  v->type = ccl_type_int;
  v->value.i = value;
}

// Listing kind and reference selector from the dialog's kind L and reference m: -1 measures
// the reference point from the centroid, -2 takes it as absolute.
void listing_kind(int l, int m, int& k, int& w) {
  w = 0;
  switch (l) {
    case 0: k = m == 0 ? 0 : 1; break;
    case 1: k = 2, w = m == 0 ? -1 : -2; break;
    case 2: k = 3; break;
    default: k = 4; break;
  }
}

}  // namespace

int plot_spot_display() { return spot_display_from_arguments(); }

int plot_spot_display_ext() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  switch (argument_int(0)) {
    case 0: {
      int k = 0, w = 0;
      listing_kind(argument_int(2), argument_int(1), k, w);
      set_int(builtin_argument_mut(0), k);
      set_int(builtin_argument_mut(1), w);
      if (ccl_value* v = builtin_argument_mut(1)) v->origin = static_cast<int16_t>(k == 2 ? 0 : -1);
      const nested_drawing_scope scope(false);
      return run_rewritten(listing_command, {0, 1, 7, 8, 4, 5, 6}, spot_display_command);
    }
    case 1: {
      spot_settings_in_force().sdsa = argument_int(10) != 0 ? 1 : 0;
      const nested_drawing_scope scope;
      return run_rewritten(spot_display_code, {1, 3, 6, 9}, spot_display_from_arguments);
    }
    case 2: {
      const nested_drawing_scope scope(false);
      return run_rewritten(data_table_command, {}, spot_data_table_command);
    }
    default: return 0;
  }
}

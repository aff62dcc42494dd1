// The long-lived pieces of the lens drawing: the 10-degree sine and cosine table, the rim
// points of a special aperture, the local-to-global conversion every stroke takes, and the
// rim of a clear aperture or obstruction in the 3D views.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_state.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

std::array<angle_pair, 37> angle_table{};
double rim_points[6][3]{};

int lens_drawing_alloc() {
  cad_output_mode = cad_screen;
  for (int i = 0; i < 36; ++i) {
    const double a = i * 0.17453292519943295;
    angle_table[static_cast<std::size_t>(i)] = {std::sin(a), std::cos(a)};
  }
  angle_table[36] = angle_table[0];
  return 0;
}

point3 local_to_global(int surface, double x, double y, double z) {
  point3 out{};
  surface_xyz_to_global(x, y, z, surface_array[surface], out.data());
  return out;
}

double surface_sag(int surface, double x, double y) {
  sag_normal sn{};
  surface_sag_normal(surface_array[surface], x, y, sn);
  return sn.sag;
}

double index_after(int surface, int wavelength) {
  const double* n = surface_array[surface].index_after;
  return n ? n[wavelength] : 1.0;
}

double index_before(int surface, int wavelength) {
  for (int s = surface - 1; s >= 0; --s)
    if (!surface_array[s].TIR) return index_after(s, wavelength);
  return 1.0;
}

bool reflects(int surface) { return surface_array[surface].medium_kind == medium_reflect; }

namespace {

void rim_vertex(double x, double y, bool first) {
  const point3 p = local_to_global(drawing_surface, x, y, surface_sag(drawing_surface, x, y));
  first ? cad_polyline_start(p) : cad_polyline_vertex(p);
}

// One quarter of a curved rectangle from the middle point of a side at index q: points where
// rays from the centre at 10, 20, ... degrees meet the side up to the corner, the corner, and
// the next side back to its middle point.
void rectangle_quarter(int q, double a, double b) {
  const double cx = rim_points[0][0], cy = rim_points[0][1];
  const double corner = std::atan2(a, b);  // corner angle from the y axis on the top side
  const int quarter = q / 9;
  // Signs of the corner this quarter ends at: top right, bottom right, bottom left, top left.
  static constexpr int mx[] = {1, 1, -1, -1}, ly[] = {1, -1, -1, 1};
  const bool horizontal_side = quarter % 2 == 0;  // starts on the top or bottom side
  const double first_limit = horizontal_side ? corner : std::numbers::pi / 2 - corner;
  for (int k = 1; k * 0.17453292519943295 < first_limit; ++k) {
    const double t = std::tan(k * 0.17453292519943295);
    if (horizontal_side) rim_vertex(cx + mx[quarter] * t * b, cy + ly[quarter] * b, false);
    else rim_vertex(cx + mx[quarter] * a, cy + ly[quarter] * t * a, false);
  }
  rim_vertex(cx + mx[quarter] * a, cy + ly[quarter] * b, false);
  const double second_limit = horizontal_side ? std::numbers::pi / 2 - corner : corner;
  for (int k = static_cast<int>(std::ceil(second_limit / 0.17453292519943295)) - 1; k >= 1; --k) {
    const double t = std::tan(k * 0.17453292519943295);
    if (horizontal_side) rim_vertex(cx + mx[quarter] * a, cy + ly[quarter] * t * a, false);
    else rim_vertex(cx + mx[quarter] * t * b, cy + ly[quarter] * b, false);
  }
  static constexpr int next_middle[] = {2, 3, 4, 1};
  rim_vertex(rim_points[next_middle[quarter]][0], rim_points[next_middle[quarter]][1], false);
}

}  // namespace

void draw_aperture_rim(int shape, int s, int e) {
  const double cx = rim_points[0][0], cy = rim_points[0][1];
  const double a = rim_points[2][0] - cx, b = rim_points[1][1] - cy;
  const auto at = [&](int i) { return angle_table[static_cast<std::size_t>(i)]; };
  const double x0 = cx + at(s).s * a, y0 = cy + at(s).c * b;
  const double z0 = surface_sag(drawing_surface, x0, y0);
  cad_polyline_start(local_to_global(drawing_surface, x0, y0, z0));
  if (shape != 2) {
    for (int i = s; i <= e; ++i) rim_vertex(cx + at(i).s * a, cy + at(i).c * b, false);
  } else if (a > 1e-40 && b > 1e-40) {
    const bool flat = std::fabs(rim_points[1][2] + z0) < 1e-9 && std::fabs(rim_points[2][2] + z0) < 1e-9;
    if (flat) {
      static constexpr int corner_m[] = {1, 1, -1, -1}, corner_l[] = {1, -1, -1, 1};
      int i = s;
      for (; i < e; i += 9) {
        const int c = (i / 9) % 4;
        cad_polyline_vertex(local_to_global(drawing_surface, cx + corner_m[c] * a, cy + corner_l[c] * b, z0));
      }
      i = std::min(i, 36);
      cad_polyline_vertex(local_to_global(drawing_surface, cx + at(i).s * a, cy + at(i).c * b, z0));
    } else {
      for (int q = s - s % 9; q + 2 <= e && q < 36; q += 9) rectangle_quarter(q, a, b);
    }
  }
  cad_polyline_end();
}

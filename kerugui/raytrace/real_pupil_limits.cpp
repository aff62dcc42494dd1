// Real pupil limits (ray-aim mode 2): for every wavelength, the box of pupil coordinates
// whose rays pass the rims of all clear apertures, found by aiming rays at those rims.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raytrace/ray_internal.h"

namespace {

struct box {
  double lo[2] = {1e40, 1e40};
  double hi[2] = {-1e40, -1e40};
  bool any = false;
  void add(double x, double y) {
    lo[0] = std::min(lo[0], x);
    lo[1] = std::min(lo[1], y);
    hi[0] = std::max(hi[0], x);
    hi[1] = std::max(hi[1], y);
    any = true;
  }
};

ray_record chief_like(int wavelength, double px, double py) {
  ray_record r = chief_ray;
  r.wavelength = wavelength;
  r.fxrf = px;
  r.fyrf = py;
  r.mode = 7;
  r.error = 0;
  return r;
}

// Orientation of the aperture of each surface in the pupil: the direction in which a small
// step of the pupil y coordinate moves the ray there.
std::vector<double> orientation_angles() {
  std::vector<double> angles(image_surface + 1, 0.0);
  bool decentred = false;
  for (int s = 1; s < image_surface; ++s) decentred = decentred || surface_array[s].coordinate_record != nullptr;
  if (!decentred) return angles;
  update_global_coordinates(0);
  ray_record a = chief_like(chief_ray.wavelength, chief_ray.pupil_eff[0], chief_ray.pupil_eff[1]);
  ray_record b = chief_like(chief_ray.wavelength, chief_ray.pupil_eff[0], chief_ray.pupil_eff[1] + 1e-6);
  a.mode = b.mode = 8;
  start_ray(a, nullptr);
  start_ray(b, nullptr);
  while (a.error == 0 && b.error == 0 && a.surface < image_surface - 1) {
    step_ray_surface(a);
    step_ray_surface(b);
    if (a.error != 0 || b.error != 0 || a.surface != b.surface) break;
    const int s = a.surface;
    if (!(surface_array[s].ap_check || s == reference_surface)) continue;
    const double dx = b.pos[0] - a.pos[0], dy = b.pos[1] - a.pos[1];
    angles[s] = std::fabs(dx) <= 1e-40 || std::fabs(dy) <= 1e-40 ? 0.0 : std::atan2(dx, dy);
  }
  return angles;
}

// The box of pupil coordinates of the rays aimed at the four rim points of surface s, made
// the reference and the last surface for the duration.
box rim_box(int s, int wavelength, const double centre[2], double angle, const double first[4], bool first_done) {
  const int saved_ref = reference_surface, saved_image = image_surface;
  const double saved_th = surface_array[s].TH;
  reference_surface = image_surface = s;
  surface_array[s].TH = 0.0;
  box out;
  // The chief ray traced to s predicts on which side of it each rim ray must land.
  ray_record q = chief_like(wavelength, centre[0], centre[1]);
  trace_ray(q);
  const double c = std::cos(angle), sn = std::sin(angle);
  struct rim {
    double u, v;    // rim direction before the orientation turn
    double gx, gy;  // start guess from the first wavelength's limits
  };
  const double mx = first_done ? 0.5 * (first[0] + first[1]) : 0.0;
  const double my = first_done ? 0.5 * (first[2] + first[3]) : 0.0;
  const rim rims[4] = {{0, 1, mx, first_done ? first[3] : 0.0},
                       {0, -1, mx, first_done ? first[2] : 0.0},
                       {1, 0, first_done ? first[1] : 0.0, my},
                       {-1, 0, first_done ? first[0] : 0.0, my}};
  const bool mirrored = pupil_symmetry && chief_ray.fbx == 0.0;
  double plus_x[2] = {0.0, 0.0};
  bool plus_x_found = false;
  for (int i = 0; i < 4; ++i) {
    if (i == 3 && mirrored) {
      if (plus_x_found) out.add(-plus_x[0], plus_x[1]);
      continue;
    }
    const double u = rims[i].u * c + rims[i].v * sn;
    const double v = -rims[i].u * sn + rims[i].v * c;
    ray_record r = chief_like(wavelength, u, v);
    aim_ray_at_reference_point(r, rims[i].gx, rims[i].gy, q.error == 0 ? &q : nullptr);
    if (r.error != 0) continue;
    out.add(r.fxrf, r.fyrf);
    if (i == 2) {
      plus_x[0] = r.fxrf;
      plus_x[1] = r.fyrf;
      plus_x_found = true;
    }
  }
  reference_surface = saved_ref;
  image_surface = saved_image;
  surface_array[s].TH = saved_th;
  return out;
}

// Surfaces 1 .. image in tracing order, skip links followed.
std::vector<int> tracing_order() {
  std::vector<int> order;
  int s = 0;
  while (s < image_surface) {
    int next = s + 1;
    while (surface_array[next].SKP > next && surface_array[next].SKP <= image_surface) next = surface_array[next].SKP;
    order.push_back(next);
    s = next;
  }
  return order;
}

}  // namespace

void compute_real_pupil_limits() {
  pupil_bounds* table = chief_ray.pupil_bounds_table;
  if (table == nullptr || surface_array == nullptr) return;
  const int saved_aim_mode = ray_aim_mode;
  const int saved_ref = reference_surface;
  double saved_differentials[12];
  std::memcpy(saved_differentials, differential_ray_data, sizeof saved_differentials);
  const double saved_pupil[2] = {chief_ray.pupil_eff[0], chief_ray.pupil_eff[1]};
  ray_aim_mode = 1;
  const std::vector<double> angles = orientation_angles();
  const int wavelengths = std::max(1, static_cast<int>(num_wavelengths));
  double first[4] = {0.0, 0.0, 0.0, 0.0};
  bool all_found = true;
  for (int w = 0; w < wavelengths && all_found; ++w) {
    double limits[4] = {-1e40, 1e40, -1e40, 1e40};  // x low, x high, y low, y high
    double reference_area = 0.0;
    bool reference_box = false;
    // The chief ray's pupil point at this wavelength.
    double centre[2] = {chief_ray.pupil_eff[0], chief_ray.pupil_eff[1]};
    if (w != chief_ray.wavelength) {
      ray_record aimed = chief_like(w, chief_ray.pupil_req[0], chief_ray.pupil_req[1]);
      trace_aimed_ray(aimed);
      if (aimed.error == 0) {
        centre[0] = aimed.fxrf;
        centre[1] = aimed.fyrf;
      }
    }
    // Surfaces in tracing order with their clear-aperture flag, and the reference surface.
    for (int s : tracing_order()) {
      if (!(surface_array[s].ap_check || s == saved_ref)) continue;
      const box b = rim_box(s, w, centre, angles[s], first, w > 0);
      if (!b.any) continue;
      limits[0] = std::max(limits[0], b.lo[0]);
      limits[1] = std::min(limits[1], b.hi[0]);
      limits[2] = std::max(limits[2], b.lo[1]);
      limits[3] = std::min(limits[3], b.hi[1]);
      if (s == saved_ref) {
        reference_area = std::fabs((b.hi[0] - b.lo[0]) * (b.hi[1] - b.lo[1]));
        reference_box = true;
      }
    }
    if (limits[0] <= -1e40 || limits[1] >= 1e40 || limits[2] <= -1e40 || limits[3] >= 1e40) {
      all_found = false;
      break;
    }
    pupil_bounds& pb = table[w];
    pb.x_low = std::min(limits[0], limits[1]);
    pb.x_high = std::max(limits[0], limits[1]);
    pb.y_low = std::min(limits[2], limits[3]);
    pb.y_high = std::max(limits[2], limits[3]);
    const double area = std::fabs((pb.x_high - pb.x_low) * (pb.y_high - pb.y_low));
    pb.area_ratio = reference_box && reference_area > 1e-40 ? std::min(1.0, area / reference_area) : 1.0;
    if (w == 0) {
      first[0] = pb.x_low;
      first[1] = pb.x_high;
      first[2] = pb.y_low;
      first[3] = pb.y_high;
    }
    if (w == chief_ray.wavelength) {
      double* p = chief_ray.pupil_eff;
      if (pb.x_high - pb.x_low > 1e-40) p[0] = 2.0 * (p[0] - pb.x_low) / (pb.x_high - pb.x_low) - 1.0;
      if (pb.y_high - pb.y_low > 1e-40) p[1] = 2.0 * (p[1] - pb.y_low) / (pb.y_high - pb.y_low) - 1.0;
    }
  }
  if (!all_found) {
    for (int w = 0; w < wavelengths; ++w) table[w] = {-1.0, 1.0, -1.0, 1.0, 1.0};
    chief_ray.pupil_eff[0] = saved_pupil[0];
    chief_ray.pupil_eff[1] = saved_pupil[1];
  }
  ray_aim_mode = saved_aim_mode;
  reference_surface = saved_ref;
  std::memcpy(differential_ray_data, saved_differentials, sizeof saved_differentials);
}

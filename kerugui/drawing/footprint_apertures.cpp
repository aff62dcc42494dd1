// The apertures the drawings, the element drawings and the solid models give surfaces whose
// aperture is solved. The solved aperture is the paraxial rays' height across the axis: on a
// surface tilted to the beam, as a folding diagonal, the beam's footprint reaches much
// farther along the tilt, and on a strongly curved mirror the real rays land beyond the
// paraxial ones. The beam's footprint decides, where it is larger.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "drawing/drawing_state.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

// The farthest a real ray of the beam lands from surface s's axis: the pupil's rim at 24
// points (the fans' meridians among them) and its centre, for the axial and the four
// extreme field points, in every wavelength of the lens.
double beam_footprint(int s) {
  double saved[5];
  std::memcpy(saved, ref_ray_settings, sizeof saved);
  const double fields[5][2] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  double widest = 0;
  for (const auto& [fx, fy] : fields) {
    ref_ray_settings[0] = fx;
    ref_ray_settings[1] = fy;
    ref_ray_settings[2] = ref_ray_settings[3] = ref_ray_settings[4] = 0;
    if (trace_chief_ray() != 0) continue;
    for (int w = 0; w < std::max(1, static_cast<int>(num_wavelengths)); ++w)
      for (int k = 0; k <= 24; ++k) {
        ray_record ray{};
        ray.fbx = fx;
        ray.fby = fy;
        if (k < 24) {
          const double a = 2 * std::numbers::pi * k / 24;
          ray.fxrf = std::sin(a);
          ray.fyrf = std::cos(a);
        }
        ray.wavelength = w;
        ray.mode = 3;
        start_ray(ray, &chief_ray);
        while (ray.error == 0 && ray.surface < s) step_ray_surface(ray);
        if (ray.error == 0 && ray.surface == s) widest = std::max(widest, std::hypot(ray.pos[0], ray.pos[1]));
      }
  }
  std::memcpy(ref_ray_settings, saved, sizeof saved);
  trace_chief_ray();
  return widest;
}

}  // namespace

double drawn_aperture(int s) {
  const surface_record& r = surface_array[s];
  // The image surface shows the image's size, not a part to be made.
  if (r.aperture_kind != 0 || s <= 0 || s >= image_surface) return r.AP;
  double ap = std::max(r.AP, beam_footprint(s));
  // A sphere ends at its half-circle, as the solved aperture does.
  if (r.CV != 0 && std::fabs(r.CV * ap) >= 1) ap = std::max(r.AP, std::fabs(1 / r.CV) - 1e-40);
  return ap;
}

// The solved aperture is the paraxial rays' height across the axis: on a surface tilted to
// the beam, as a folding diagonal, the beam's footprint reaches much farther along the tilt,
// and on a strongly curved mirror the real rays land beyond the paraxial ones. The beam's
// footprint decides, where it is larger. Tracing the beam costs a few hundred rays, and the
// drawings ask for every surface's aperture many times a drawing, so the footprints of all
// surfaces are traced together, once a lens: a setup that leaves the lens as it was (a
// command typed again, a sheet redrawn) keeps them.

#include "raytrace/beam_apertures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "lens/lens.h"
#include "raytrace/ray_batch.h"
#include "raytrace/ray_trace.h"

namespace {

std::vector<double> footprints;  // per surface; empty until traced
// The lens the footprints were traced on, and whether a setup ran since they were.
std::string traced_lens;
bool set_up_since = false;
std::string (*lens_text)() = nullptr;

// What the trace starts from: the lens as its file holds it, the configuration the setup
// solved it in, and the indices the setup took from the catalogs (a catalog changes without
// the lens). Empty when unknown.
std::string lens_identity() {
  std::string key = lens_text ? lens_text() : std::string();
  if (key.empty()) return key;
  key.append(reinterpret_cast<const char*>(&current_configuration), sizeof current_configuration);
  for (int s = 0; s <= image_surface; ++s)
    for (const double* n : {surface_array[s].index_before, surface_array[s].index_after})
      if (n) key.append(reinterpret_cast<const char*>(n), sizeof(double) * static_cast<std::size_t>(num_wavelengths));
  return key;
}

// The farthest a real ray of the beam lands from each surface's axis: the pupil's rim at 24
// points (the fans' meridians among them) and its centre, for the axial and the four
// extreme field points, in every wavelength of the lens. A ray counts on every surface it
// reaches before it fails. A field's rays are started against its chief ray and stepped
// together, eight abreast where the lens lets them.
std::vector<double> trace_footprints() {
  std::vector<double> widest(static_cast<std::size_t>(image_surface) + 1, 0.0);
  double saved[5];
  std::memcpy(saved, ref_ray_settings, sizeof saved);
  const double fields[5][2] = {{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  std::vector<ray_record> rays;
  for (const auto& [fx, fy] : fields) {
    ref_ray_settings[0] = fx;
    ref_ray_settings[1] = fy;
    ref_ray_settings[2] = ref_ray_settings[3] = ref_ray_settings[4] = 0;
    if (trace_chief_ray() != 0) continue;
    rays.clear();
    for (int w = 0; w < std::max(1, static_cast<int>(num_wavelengths)); ++w)
      for (int k = 0; k <= 24; ++k) {
        ray_record& ray = rays.emplace_back();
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
      }
    step_rays_to_image(rays, widest);
  }
  std::memcpy(ref_ray_settings, saved, sizeof saved);
  trace_chief_ray();
  return widest;
}

void refresh_footprints() {
  set_up_since = false;
  std::string lens = lens_identity();
  if (lens.empty() || lens != traced_lens || footprints.size() != static_cast<std::size_t>(image_surface) + 1)
    footprints = trace_footprints();
  traced_lens = std::move(lens);
}

}  // namespace

void set_lens_text_routine(std::string (*text)()) {
  lens_text = text;
  footprints.clear();
}

void forget_beam_apertures() { set_up_since = true; }

double beam_aperture(int s) {
  const surface_record& r = surface_array[s];
  // The image surface shows the image's size, not a part to be made.
  if (r.aperture_kind != 0 || s <= 0 || s >= image_surface) return r.AP;
  if (set_up_since || footprints.size() != static_cast<std::size_t>(image_surface) + 1) refresh_footprints();
  // Real rays aimed at the stop's rim land there to the aiming's precision, a few parts in
  // ten million: a footprint within a millionth of the solved aperture is that aperture.
  const double footprint = footprints[static_cast<std::size_t>(s)];
  double ap = footprint > r.AP * (1 + 1e-6) ? footprint : r.AP;
  // A sphere ends at its half-circle, as the solved aperture does.
  if (r.CV != 0 && std::fabs(r.CV * ap) >= 1) ap = std::max(r.AP, std::fabs(1 / r.CV) - 1e-40);
  return ap;
}

// The real ray of the lens setup for wide-angle aiming: it fixes a solved aperture of the
// reference surface and the first linear aiming model.
#include <cmath>
#include <cstring>

#include "lens/lens.h"
#include "raytrace/ray_internal.h"

namespace {

constexpr int pref_fixed_reference_aperture = 35;

void identity_model() {
  aim_scale[0] = aim_scale[1] = 1.0;
  aim_scale[2] = aim_scale[3] = 0.0;
}

}  // namespace

void setup_trace() {
  const surface_record& object = surface_array[0];
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.index_in = ray.index_prev = object.index_after;
  ray.medium_in = ray.medium_prev = ray_detail::medium_after(object);
  ray.grin_index = 1.0;
  ray.msg_surface_offset = -1;
  // The marginal ray of the axial object point, started where it crosses the first
  // surface's vertex plane, at the entrance beam radius. (Started at that height on the
  // object surface it would reach twice the radius there, and from an object at infinity
  // it could not be placed on the first surface at all.)
  const double ebr = entrance_beam_radius;
  ray.pos[1] = ebr;
  const double s = object.TH != 0.0 ? ebr / object.TH : 0.0;
  ray.dir[1] = s / std::sqrt(s * s + 1.0);
  ray.dir[2] = 1.0 / std::sqrt(s * s + 1.0);

  bool gradient = false;
  while (ray.error == 0 && ray.surface < reference_surface && ray.surface < image_surface) {
    step_ray_surface(ray);
    if (ray.surface >= 0 && ray.surface <= image_surface && surface_array[ray.surface].grin_record != nullptr)
      gradient = true;
  }
  if (gradient) update_global_coordinates(0);
  aiming_model_valid = 1;
  aim_model_stale = 1;
  identity_model();
  if (ray.error != 0 || ray.surface != reference_surface) return;

  surface_record& ref = surface_array[reference_surface];
  const bool fixed = pref_store != nullptr && pref_bool(pref_fixed_reference_aperture);
  if (!fixed && ref.aperture_kind == 0) ref.AP = std::fabs(ray.pos[1]);
  const double y = ray.pos[1];
  // A ray that arrives on the axis gives no scale: the model stays at its identity.
  if (y == 0.0 || ray.dir[2] == 0.0) return;
  const double f = (y - (ray.pos[2] + ref.AP) * ray.dir[1] / ray.dir[2]) / y;
  aim_scale[0] = aim_scale[1] = f;
}

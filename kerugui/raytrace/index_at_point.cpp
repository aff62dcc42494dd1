// The index of the medium after a surface at a point of the surface's frame, without
// printing: what the lens setup and the paraxial code read on the axis.
#include "raytrace/ray_internal.h"
#include "raytrace/index_at_point.h"

int gradient_index_at_point(int surface, int wavelength, double x, double y, double z, double& index) {
  if (!surface_array || surface < 0 || surface > image_surface || wavelength < 0 || wavelength >= num_wavelengths)
    return -1;
  const surface_record& rec = surface_array[surface];
  if (rec.index_after == nullptr) return -1;
  const double nb = rec.index_after[wavelength];
  const grin_record* g = rec.grin_record;
  if (g == nullptr || !ray_detail::grin_kind_traced(g->kind)) {
    index = nb;
    return 0;
  }
  ray_record probe{};
  probe.wavelength = wavelength;
  probe.surface = surface;
  double gradient[3];
  index = ray_detail::grin_index_at(*g, nb, probe, x, y, z, gradient);
  return 0;
}

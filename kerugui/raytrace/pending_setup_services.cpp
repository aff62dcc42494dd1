// The gradient-index evaluation and the wide-angle set-up ray are not traced yet. Until
// they are, the index is given only where no gradient applies and the aiming model is
// left unbuilt (ray_aiming_valid stays clear), so no ray is aimed with made-up data.
#include "lens/surface_array.h"
#include "lens/lens_globals.h"
#include "raytrace/setup_services.h"

int gradient_index_at_point(int surface, int wavelength, double, double, double, double& index) {
  if (surface < 0 || surface > image_surface || wavelength < 0 || wavelength >= num_wavelengths) return -1;
  const surface_record& rec = surface_array[surface];
  if (rec.grin_record != nullptr || rec.index_after == nullptr) return -1;
  index = rec.index_after[wavelength];
  return 0;
}

void setup_trace() {}

#include "lensentry/surface_release.h"

#include <cstdlib>

#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

template <typename T>
void release(T*& pointer) {
  free_special_record(pointer);
  pointer = nullptr;
}

}  // namespace

void free_gradient_record(surface_record& r) {
  if (!r.grin_record) return;
  for (double*& row : r.grin_record->coefficients) release(row);
  release(r.grin_record->slot_wavelengths);
  release(r.grin_record->polynomial);
  release(r.grin_record->user_function);
  release(r.grin_record);
}

void free_surface_data(surface_record& r) {
  release(r.note);
  release(r.note_aux);
  release(r.TN5);
  release(r.special_apertures);
  r.special_aperture_count = 0;
  release(r.asphere_record);
  release(r.diffractive_record);
  release(r.hologram_record);
  release(r.coordinate_record);
  release(r.extra_record);
  free_gradient_record(r);
  release(r.tolerance_record);
  free_element_record(r.element_record);
  release(r.return_record);
  release(r.global_ref_record);
  release(r.table_data);
  release(r.drawing_polygon);
  release(r.perfect_lens_record);
  r.index_after = r.index_before = r.model_coefficients = nullptr;
  r.catalog_transmission = r.transmission_before = nullptr;
}

void free_surface_table_data(surface_record& r) { release(r.table_data); }

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "lensentry/surface_release.h"

namespace {

// Every block a record owns was made by malloc, whole: the record and the arrays its own
// pointers lead into behind it. The copy takes the block as allocated, so a length no field
// states is never guessed.
template <typename T>
T* copy_block(const T* p, bool& complete) {
  if (!p) return nullptr;
  void* source = const_cast<void*>(static_cast<const void*>(p));
  const std::size_t bytes = malloc_usable_size(source);
  void* copy = std::malloc(bytes);
  if (!copy) {
    complete = false;
    return nullptr;
  }
  std::memcpy(copy, source, bytes);
  return static_cast<T*>(copy);
}

// A pointer of a copied block into its source block leads to the same place in the copy.
template <typename R, typename P>
void follow(const R* source, R* copy, P*& field) {
  if (!source || !copy || !field) return;
  const auto base = reinterpret_cast<std::uintptr_t>(source);
  const auto at = reinterpret_cast<std::uintptr_t>(field);
  if (at >= base && at < base + malloc_usable_size(const_cast<R*>(source)))
    field = reinterpret_cast<P*>(reinterpret_cast<char*>(copy) + (at - base));
}

grin_record* copy_gradient(const grin_record* g, bool& complete) {
  grin_record* copy = copy_block(g, complete);
  if (!copy) return nullptr;
  for (std::size_t k = 0; k < std::size(g->coefficients); ++k) copy->coefficients[k] = copy_block(g->coefficients[k], complete);
  copy->slot_wavelengths = copy_block(g->slot_wavelengths, complete);
  copy->polynomial = copy_block(g->polynomial, complete);
  copy->user_function = copy_block(g->user_function, complete);
  return copy;
}

}  // namespace

bool copy_surface_data(const surface_record& from, surface_record& to) {
  to = from;
  bool complete = true;
  // Each owned pointer gets its copy or null, so that a copy cut short frees as a whole.
  to.note = copy_block(from.note, complete);
  to.note_aux = copy_block(from.note_aux, complete);
  to.TN5 = copy_block(from.TN5, complete);
  to.special_apertures = copy_block(from.special_apertures, complete);
  to.asphere_record = copy_block(from.asphere_record, complete);
  if (to.asphere_record) {
    follow(from.asphere_record, to.asphere_record, to.asphere_record->working);
    follow(from.asphere_record, to.asphere_record, to.asphere_record->nominal);
  }
  to.diffractive_record = copy_block(from.diffractive_record, complete);
  if (to.diffractive_record) {
    follow(from.diffractive_record, to.diffractive_record, to.diffractive_record->working);
    follow(from.diffractive_record, to.diffractive_record, to.diffractive_record->nominal);
    follow(from.diffractive_record, to.diffractive_record, to.diffractive_record->doe_label);
  }
  to.hologram_record = copy_block(from.hologram_record, complete);
  to.coordinate_record = copy_block(from.coordinate_record, complete);
  to.extra_record = copy_block(from.extra_record, complete);
  to.grin_record = from.grin_record ? copy_gradient(from.grin_record, complete) : nullptr;
  to.tolerance_record = copy_block(from.tolerance_record, complete);
  to.element_record = nullptr;
  if (from.element_record) {
    to.element_record = new (std::nothrow) element_drawing_record(*from.element_record);
    complete = complete && to.element_record;
  }
  to.return_record = copy_block(from.return_record, complete);
  to.global_ref_record = copy_block(from.global_ref_record, complete);
  to.table_data = copy_block(from.table_data, complete);
  if (to.table_data) {
    follow(from.table_data, to.table_data, to.table_data->abscissae);
    follow(from.table_data, to.table_data, to.table_data->slopes);
    follow(from.table_data, to.table_data, to.table_data->curvatures);
    follow(from.table_data, to.table_data, to.table_data->sags);
  }
  to.drawing_polygon = copy_block(from.drawing_polygon, complete);
  if (to.drawing_polygon) {
    follow(from.drawing_polygon, to.drawing_polygon, to.drawing_polygon->vertices);
    follow(from.drawing_polygon, to.drawing_polygon, to.drawing_polygon->faces);
  }
  to.perfect_lens_record = copy_block(from.perfect_lens_record, complete);
  if (!complete) free_surface_data(to);
  return complete;
}

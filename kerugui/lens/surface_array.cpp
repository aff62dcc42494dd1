#include "lens/surface_array.h"
#include "base/base.h"
#include "lens/glass_catalog.h"
#include "lens/glass_table.h"

#include <cmath>
#include <cstring>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/preferences.h"
#include "numerics/memory.h"

surface_record* surface_array = nullptr;
std::int32_t surface_capacity = 0;

char* surface_flags = nullptr;
std::int32_t surface_flags_size = 0;

std::string lens_text_buffer;

namespace {

constexpr int initial_line_capacity = 1024;
// Item dimensions are 16-bit: a flag buffer larger than that could not be addressed.
constexpr int largest_flag_count = 32766;

void blank_text(char* dest, int length) {
  std::memset(dest, ' ', length);
  dest[length] = '\0';
}

double first_index(const surface_record& rec) { return rec.index_after ? rec.index_after[0] : 1.0; }

}  // namespace

void reset_surface_record(surface_record& rec, bool object_surface) {
  std::memset(&rec, 0, sizeof rec);
  rec.curvature_factor = 1;
  rec.thickness_factor = 1;
  rec.TCE = object_surface ? 0 : 236;
  rec.medium_kind = medium_air;
  rec.medium_kind_before = medium_air;
  blank_text(rec.glass_name, 10);
  std::memcpy(rec.glass_name, "AIR", 3);
  blank_text(rec.group_name, 11);
  if (object_surface) {
    rec.TH = 1e20;
    rec.aperture_kind = 1;
  }
}

int alloc_lens() {
  const int n = pref_int(pref_max_surfaces);
  const int w = pref_int(pref_max_wavelengths);
  if (n < 1 || w < 1) return status_no_room;
  free_lens();
  surface_array = static_cast<surface_record*>(mem_alloc_cleared(n + 1, sizeof(surface_record)));
  wavelength_table = static_cast<wavelength_entry*>(mem_alloc_cleared(w, sizeof(wavelength_entry)));
  if (!surface_array || !wavelength_table) {
    free_lens();
    return status_no_room;
  }
  surface_capacity = n + 1;
  wavelength_capacity = w;
  lens_text_buffer.clear();
  lens_text_buffer.reserve(initial_line_capacity);
  test_glass_count = 0;
  load_glass_catalogs();
  create_glass_table();
  return 0;
}

void free_lens() {
  surface_array = mem_free(surface_array);
  surface_capacity = 0;
  wavelength_table = mem_free(wavelength_table);
  wavelength_capacity = 0;
  num_wavelengths = 0;
  lens_text_buffer = std::string();
  surface_flags = mem_free(surface_flags);
  surface_flags_size = 0;
  for (int k = 0; k < work_matrix_count; ++k) {
    work_matrices[k] = free_matrix(work_matrices[k]);
    work_matrix_sizes[k] = 0;
  }
}

void reset_new_lens_data() {
  for (int s = 0; s < surface_capacity; ++s) reset_surface_record(surface_array[s], s == 0);
  reset_lens_level_data();
}

void clear_surface_special(int s) {
  if (s < 0 || s >= surface_capacity) return;
  surface_record& r = surface_array[s];
  r.note = nullptr;
  r.note_aux = nullptr;
  r.index_after = r.index_before = r.model_coefficients = nullptr;
  r.catalog_transmission = r.TN5 = r.transmission_before = nullptr;
  r.special_apertures = nullptr;
  r.asphere_record = nullptr;
  r.diffractive_record = nullptr;
  r.hologram_record = nullptr;
  r.coordinate_record = nullptr;
  r.extra_record = nullptr;
  r.grin_record = nullptr;
  r.tolerance_record = nullptr;
  r.element_record = nullptr;
  r.aux_record = nullptr;
  r.return_record = r.global_ref_record = nullptr;
  r.aux_record2 = nullptr;
  r.aux_pointer = nullptr;
  r.drawing_polygon = nullptr;
  r.table_data = nullptr;
  r.perfect_lens_record = nullptr;
  for (void*& p : r.further_pointers) p = nullptr;
  r.extra_pointer = nullptr;
  r.last_pointer = nullptr;
}

int resize_surface_flags(int n) {
  if (n < 0 || n > largest_flag_count) return status_no_room;
  if (surface_flags && surface_flags_size == n) return 0;
  char* grown = static_cast<char*>(mem_realloc(surface_flags, n + 1, 1));
  if (!grown) return status_no_room;
  surface_flags = grown;
  surface_flags_size = n;
  ccl_app_variables[item_surface_flags].dim1 = static_cast<std::int16_t>(n);
  return 0;
}

char* clear_surface_flags() {
  if (!surface_flags) return nullptr;
  std::memset(surface_flags, ' ', surface_flags_size);
  surface_flags[0] = '\0';
  return surface_flags;
}

int lens_is_plain() {
  if (reference_surface <= 1 || !surface_array) return 0;
  const int last = reference_surface < surface_capacity ? reference_surface : surface_capacity;
  for (int s = 0; s < last; ++s) {
    const surface_record& r = surface_array[s];
    if (r.extra_record && r.extra_record->non_plain == 1) return 0;
    if (r.aux_record || r.aux_record2 || r.ROD || r.group_kind == 1) return 0;
  }
  return 1;
}

int surface_is_dummy(const surface_record& rec, int s) {
  if (rec.group_kind == 1 && rec.group_role == 2) return 0;
  double before = 1.0;
  for (int p = s - 1; p >= 0 && surface_array && p < surface_capacity; --p) {
    if (!surface_array[p].TIR) {
      before = first_index(surface_array[p]);
      break;
    }
  }
  if (rec.special_flag || rec.medium_kind == medium_reflect) return 0;
  if (std::fabs(before / first_index(rec) - 1.0) > 1e-40) return 0;
  if (rec.hologram_record || rec.diffractive_record || rec.extra_record) return 0;
  if (rec.special_apertures && rec.special_aperture_count > 0) return 0;
  if (rec.DOR != 0 && rec.GSP != 0) return 0;
  if (rec.aux_record || rec.perfect_lens_record) return 0;
  return 1;
}

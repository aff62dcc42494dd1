// The lens set-up, the lens texts copied into their items and the counts of a surface's
// special data, as the command language reaches them.

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/lens_setup.h"
#include "raytrace/raytrace_builtins.h"

namespace {

constexpr int slot_lens_setup = 94;
constexpr int slot_glass_name = 97;
constexpr int slot_surface_note = 98;
constexpr int slot_system_note = 99;
constexpr int slot_variable_name = 107;
constexpr int slot_special_count = 108;

int lens_setup_cmd() { return lens_setup(); }

// The count a kind names, read from the record that holds it; 0 for a missing record and
// for the kinds that have no count.
int special_count(const surface_record& r, int kind) {
  switch (kind) {
    case 0: return r.aux_record2 ? r.aux_record2->count : 0;
    case 1: return r.asphere_record ? r.asphere_record->nominal_count : 0;
    case 3: return r.diffractive_record ? r.diffractive_record->nominal_count : 0;
    case 4: return r.aux_record ? r.aux_record->count : 0;
    case 6: return r.special_apertures ? r.special_aperture_count : 0;
    case 7: return r.table_data ? r.table_data->point_count : 0;
    case 9: return r.grin_record ? r.grin_record->coefficient_count : 0;
    case 10: return r.extra_record ? r.extra_record->count : 0;
    default: return 0;
  }
}

int special_count_cmd() {
  const int s = argument_int(0);
  const bool exists = surface_array && s >= 0 && s <= image_surface && s < surface_capacity;
  ccl_return_int(exists ? special_count(surface_array[s], argument_int(1)) : 0);
  return 0;
}

}  // namespace

void register_lens_data_builtins() {
  ccl_builtin_table[slot_lens_setup] = lens_setup_cmd;
  ccl_builtin_table[slot_glass_name] = glass_name_cmd;
  ccl_builtin_table[slot_surface_note] = surface_note_cmd;
  ccl_builtin_table[slot_system_note] = system_note_cmd;
  ccl_builtin_table[slot_variable_name] = variable_name_cmd;
  ccl_builtin_table[slot_special_count] = special_count_cmd;
}

// The warning printed under every paraxial listing when some surface carries data that the
// paraxial model does not represent, so that its numbers are not taken for the whole truth.
#include "lens/lens.h"
#include "base/base.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_media.h"

namespace {

constexpr int msg_special_data = -2115;

bool outside_paraxial_model(const surface_record& rec) {
  if (rec.GSP != 0 || rec.FRN || rec.ASI || rec.ROD || rec.toric_axis) return true;
  if (rec.asphere_record && rec.asphere_record->asphere_kind != asphere_standard &&
      rec.asphere_record->asphere_kind != asphere_symmetric_general)
    return true;
  if (rec.diffractive_record || rec.hologram_record || rec.coordinate_record || rec.grin_record || rec.table_data ||
      rec.perfect_lens_record)
    return true;
  if (rec.extra_record && rec.extra_record->non_plain == 1) return true;
  if (rec.aux_record || rec.aux_record2 || rec.return_record || rec.global_ref_record) return true;
  return rec.group_kind == 1;
}

}  // namespace

void print_special_data_warning() {
  for (int s = 0; s <= image_surface; ++s) {
    if (outside_paraxial_model(paraxial_detail::surf(s))) {
      sink::msg_print(msg_special_data);
      return;
    }
  }
}

// Files of version 5.2 and older kept the lens drawing's default ray sets in fewer entries:
// the axial fan and the full-field fan, with the 0.7 field set implied. Reading one gives
// the drawing the three sets it had.
#include <cmath>

#include "base/base.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_reader.h"

namespace {
constexpr int sets = 3;
}  // namespace

void convert_old_ray_sets() {
  if (!drawing_conditions) return;
  drawing_conditions_record& dc = *drawing_conditions;
  const int count = dc.values[6] < 0 ? 0 : dc.values[6];
  if (count < sets || dc.ray_sets_allocated < sets) {
    if (!grow_ray_sets(sets)) {
      sink::msg_box(status_no_room, {});
      return;
    }
    for (int k = count; k < sets; ++k) dc.ray_sets[k] = blank_ray_set();
  }
  drawing_ray_set* set = dc.ray_sets;
  if (count == 0) {
    set[0].pupil_first = -1;
    set[0].pupil_last = 1;
    set[0].rays = 3;
  }
  if (count <= 1) {
    set[1].field_y = 0.7;
    set[2].field_y = 1;
    set[2].rays = 3;
  } else if (count == 2 && std::abs(set[1].field_y - 1) <= 1e-40) {
    set[2] = set[1];
    set[1] = blank_ray_set();
    set[1].field_y = 0.7;
  } else {
    return;
  }
  // The filled sets are drawn as the old program drew them.
  dc.values[6] = sets;
  update_item_dimensions();
}

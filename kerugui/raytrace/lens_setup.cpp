// The lens setup: every derived quantity of the lens brought up to date after a change,
// pass by pass in a fixed order.
#include "raytrace/lens_setup.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/base.h"
#include "lens/lens.h"
#include "ccl/ccl.h"
#include "raytrace/beam_apertures.h"
#include "raytrace/setup_passes.h"
#include "raytrace/surface_geometry.h"

using namespace lens_setup_detail;

namespace {

// Rounds of the paraxial passes while picked-up apertures under a phase still move; the bound
// keeps a set-up finite where rounding leaves the last bit of an aperture going to and fro.
constexpr int picked_aperture_rounds = 8;

bool setup_owed = false;

void mark_variables() {
  for (int s = 0; s <= image_surface; ++s) {
    surf(s).curvature_variable = 0;
    surf(s).thickness_variable = 0;
    surf(s).variable_bits = 0;
  }
  if (!variables) return;
  for (int v = 0; v <= last_variable_index; ++v) {
    const variable_record& var = variables[v];
    if (var.configuration != 0 && var.configuration != current_configuration) continue;
    if (var.surface < 0 || var.surface > image_surface) continue;
    surface_record& rec = surf(var.surface);
    switch (var.type) {
      case 1:
        rec.curvature_variable = 1;
        if (rec.curvature_kind == 7) rec.curvature_kind = 0;
        break;
      case 3: rec.thickness_variable = 1; break;
      case 5: rec.variable_bits |= 1; break;
      case 6: rec.variable_bits |= 2; break;
      default: break;
    }
  }
}

void mark_media_and_elements() {
  int elements = 0;
  bool open = false;
  for (int s = 0; s <= image_surface; ++s) {
    surface_record& rec = surf(s);
    switch (rec.medium_kind) {
      case medium_air: rec.air_flag = 1; break;
      case medium_reflect: rec.air_flag = s > 0 ? surf(s - 1).air_flag : 0; break;
      case medium_glass_pickup: {
        const int g = rec.glass_source;
        rec.air_flag = g >= 0 && g < s ? surf(g).air_flag : 0;
        break;
      }
      default: rec.air_flag = 0; break;
    }
    if (s < 1 || s >= image_surface || rec.group_kind == 1) continue;
    const bool before_air = surf(s - 1).air_flag != 0;
    const bool air = rec.air_flag != 0;
    if (before_air && !air) {
      open = true;
    } else if (!before_air && air && open) {
      ++elements;
      open = false;
    }
  }
  if (elements != 0) {
    ccl_flag_set(flag_lens_has_element);
  } else {
    ccl_flag_clear(flag_lens_has_element);
  }
}

void ray_modes() {
  if (ray_aim_mode == 4) {
    extended_aperture_mode = 1;
    telecentric_mode = wide_angle_mode = 0;
  }
  telecentric_active = false;
  if (extended_aperture_mode) {
    ccl_flag_set(flag_extended_aperture);
    ray_aim_mode = 4;
    telecentric_mode = wide_angle_mode = 0;
    return;
  }
  ccl_flag_clear(flag_extended_aperture);
  if (ray_aim_mode == 5) {
    telecentric_mode = 1;
    extended_aperture_mode = wide_angle_mode = 0;
  }
  if (telecentric_mode) {
    extended_aperture_mode = wide_angle_mode = 0;
    ray_aim_mode = 5;
    telecentric_active = std::fabs(surf(0).TH) < 1e8;
  }
}

// A surface without an index array would be traced with no medium at all: the indices
// are then due even when no change was marked.
bool media_missing() {
  for (int s = 0; s <= image_surface; ++s) {
    const surface_record& rec = surf(s);
    if (!rec.index_after && !(rec.medium_kind == medium_tolerance && !tolerance_index_work)) return true;
  }
  return false;
}

int refresh_indices() {
  if (indices_changed || media_missing()) {
    const int status = compute_indices();
    if (status != 0) return status;
    indices_changed = glass_table_changed = 0;
  } else if (glass_table_changed) {
    update_glass_table();
    glass_table_changed = 0;
  }
  return 0;
}

int finish(int status) {
  ccl_flag_clear(flag_full_setup_running);
  return status;
}

// While a lens is entered its last surface so far is its image surface only until the next
// NXT. The set-up takes a stop on the image surface to surface 1, and drops a skip to a surface
// past the image; run during the entry (the lens sheet opened, an at-surface row, a listing or
// a save typed in the entry, the lens put back from its copy when the sheet's edits are
// discarded) it would lose a stop typed there, or a skip typed ahead of the surfaces still to
// come, for good. They go back when the set-up is done, and the entry's END decides whether
// they stand.
class numbers_held_for_entry {
 public:
  numbers_held_for_entry()
      : entry_(ccl_flag_test(flag_lens_entry_open) || ccl_flag_test(flag_slot_restore)),
        stop_held_(entry_ && stop_surface == image_surface && image_surface > 1),
        stop_(stop_surface),
        reference_(reference_surface) {
    if (!entry_) return;
    for (int s = 0; s <= image_surface; ++s) skips_.push_back(surface_array[s].SKP);
  }
  ~numbers_held_for_entry() {
    for (int s = 0; s < static_cast<int>(skips_.size()) && s <= image_surface; ++s) surface_array[s].SKP = skips_[s];
    if (!stop_held_) return;
    stop_surface = stop_;
    reference_surface = reference_;
  }
  numbers_held_for_entry(const numbers_held_for_entry&) = delete;
  numbers_held_for_entry& operator=(const numbers_held_for_entry&) = delete;

 private:
  const bool entry_, stop_held_;
  const int stop_, reference_;
  std::vector<std::int32_t> skips_;
};

// A glass catalog change reaches the set-up through the lens library, which lies below it.
[[maybe_unused]] const bool setup_routine_set = (set_lens_setup_routine(lens_setup), true);

}  // namespace

int lens_setup() {
  if (ccl_flag_test(flag_setup_suspended)) return 0;
  if (ccl_flag_test(flag_full_setup_running)) {
    incremental_special_data();
    return 0;
  }
  ccl_flag_set(flag_full_setup_running);
  setup_owed = false;
  const numbers_held_for_entry held;

  mark_variables();
  mark_media_and_elements();
  if (item_dimensions_stale) {
    update_item_dimensions();
    item_dimensions_stale = 0;
  }
  for (int flag : {flag_chief_ray_valid, flag_spot_diagram_valid, flag_spot_results_valid, flag_lens_drawing_valid,
                   flag_results_valid_77})
    ccl_flag_clear(flag);
  pupil_symmetry = rotational_symmetry = differentials_allowed = tolerance_tables_stale = 1;
  forget_beam_apertures();
  global_coords_valid = 0;
  if (std::fabs(cond_sasd) > 1e-40) {
    ccl_flag_set(flag_apodisation_on);
  } else {
    ccl_flag_clear(flag_apodisation_on);
  }
  ray_modes();

  const int placed = coordinate_pass();
  if (const int status = refresh_indices(); status != 0) {
    // The walk of the indices stops at the surface it cannot resolve and leaves it and
    // every later surface without indices.
    setup_surface = 0;
    while (setup_surface < image_surface && surf(setup_surface).index_after) ++setup_surface;
    return finish(status);
  }

  const int object_error = surface_special_data(0, object_surface_steps);
  const int traced = paraxial_surfaces(object_error);
  if (traced == 1) return finish(0);
  if (traced != 0) return finish(traced);

  if (placed != 0) update_global_coordinates(placed);
  aiming_checks();
  paraxial_image_space();
  // Each round lays the phases over apertures closer to their sources' final ones: the change
  // shrinks with the phase's small share of the power.
  for (int round = 0; round < picked_aperture_rounds && picked_aperture_moved; ++round) {
    hold_picked_apertures = true;
    const int again = paraxial_surfaces(object_error);
    hold_picked_apertures = false;
    if (again != 0) return finish(again == 1 ? 0 : again);
    paraxial_image_space();
  }
  chief_ray_coordinates = surf(image_surface).surface_type != 0 && !afocal_mode && cond_evza == 1 ? 1 : 0;
  return finish(0);
}

void defer_lens_setup() { setup_owed = true; }

int bring_lens_up_to_date() {
  // Inside typed lens entry too: a save or a listing there is of the lens as typed so far,
  // and END sets it up once more.
  return setup_owed ? lens_setup() : 0;
}

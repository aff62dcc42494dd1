// The temporary surfaces and records of one tolerance evaluation and their undoing.
#include <algorithm>

#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "optimize/opt_internal.h"
#include "optimize/tolerance_internal.h"
#include "optimize/tolerance_perturbation.h"
#include "textout/textout.h"

namespace {

constexpr int msg_no_room_for_dummies = -3638;

bool thickness_variable(int type) { return type == 3 || type == 101 || type == 122; }

}  // namespace

bool lens_edits::room(int n) {
  const int most = std::min(pref_int(pref_max_surfaces), surface_capacity - 1);
  if (image_surface + n <= most) return true;
  undo();
  msg_format(msg_no_room_for_dummies, {pref_int(pref_max_surfaces)});
  return false;
}

void lens_edits::insert_dummy(int s) {
  const bool air = air_behind(s - 1);
  insert_surface(s);
  if (!air) set_surface_medium(s, medium_glass_pickup, surface_array[s - 1].glass_name, s - 1);
  steps_.push_back([s] {
    delete_surface(s);
    indices_changed = 1;
  });
}

decentre_tilt_record& lens_edits::attach(decentre_tilt_record*& slot) {
  decentre_tilt_record& r = records_.emplace_back();
  r.DT = 1;
  for (int k = 0; k < 9; k += 4) r.rotation[k] = 1;
  change(slot, &r);
  return r;
}

asphere_record& lens_edits::hold_asphere() { return aspheres_.emplace_back(); }

void lens_edits::retarget(int from, int to, int first, bool pickups) {
  for (int s = first; s <= image_surface; ++s) {
    surface_record& r = surface_array[s];
    for (decentre_tilt_record* d : {r.return_record, r.global_ref_record, pickups ? r.coordinate_record : nullptr})
      if (d && d->ref_surface == from && (d != r.coordinate_record || d->pickup_kind != 0)) change(d->ref_surface, to);
  }
}

void lens_edits::move_thickness_references(int from, int to) {
  for (int k = 0; k <= last_variable_index; ++k)
    if (variables[k].surface == from && thickness_variable(variables[k].type)) change(variables[k].surface, to);
  for (int s = to + 1; s <= image_surface; ++s) {
    surface_record& r = surface_array[s];
    if ((r.thickness_kind == 1 || r.thickness_kind == 2) && r.thickness_source == from) change(r.thickness_source, to);
  }
}

void lens_edits::undo() {
  while (!steps_.empty()) {
    const std::function<void()> step = std::move(steps_.back());
    steps_.pop_back();
    step();
  }
  records_.clear();
  aspheres_.clear();
}

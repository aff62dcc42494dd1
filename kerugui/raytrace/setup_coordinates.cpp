// Placement data of the surfaces (decentre pickups, rotations, tilt offsets, return
// records) and the consistency of the ray-aiming mode.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/lens_setup.h"
#include "raytrace/setup_passes.h"
#include "raytrace/ray_trace.h"
#include "raytrace/surface_geometry.h"

namespace lens_setup_detail {

namespace {

// Copies the decentre of surface p into record c (PK TDM negates it); 0 or -457.
int decentre_pickup(int s, decentre_tilt_record& c) {
  const int p = c.ref_surface;
  surface_record& rec = surf(s);
  const decentre_tilt_record* source = p >= 0 && p <= image_surface ? surf(p).coordinate_record : nullptr;
  if (!source) {
    c.DCX = c.DCY = c.DCZ = c.TLA = c.TLB = c.TLC = c.TOX = c.TOY = c.TOZ = 0;
    free_special_record(rec.global_ref_record);
    rec.global_ref_record = nullptr;
    return 0;
  }
  const double sign = c.pickup_kind == -1 ? -1.0 : 1.0;
  c.DT = static_cast<std::int32_t>(sign * source->DT);
  c.DCX = sign * source->DCX;
  c.DCY = sign * source->DCY;
  c.DCZ = sign * source->DCZ;
  c.TLA = sign * source->TLA;
  c.TLB = sign * source->TLB;
  c.TLC = sign * source->TLC;
  c.TOX = source->TOX;
  c.TOY = source->TOY;
  c.TOZ = source->TOZ;
  if (const decentre_tilt_record* gc = surf(p).global_ref_record) {
    if (!rec.global_ref_record) {
      void* block = std::calloc(1, sizeof(decentre_tilt_record));
      if (!block) return msg_global_ref_no_memory;
      rec.global_ref_record = static_cast<decentre_tilt_record*>(block);
    }
    rec.global_ref_record->ref_surface = gc->ref_surface;
  } else {
    free_special_record(rec.global_ref_record);
    rec.global_ref_record = nullptr;
  }
  return 0;
}

void place_record(int s, decentre_tilt_record& c) {
  const surface_record& rec = surf(s);
  if (c.DT == 0) c.DT = 1;
  c.rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(c.TLA, c.TLB, c.TLC, c.rotation, rec.BEN ? 0 : c.DT));
  if (c.rotation_kind == 0) {
    for (int k = 0; k < 9; ++k) c.rotation[k] = k % 4 == 0 ? 1.0 : 0.0;
  } else if (c.rotation_kind == 1) {
    c.rotation[0] = 1;
    c.rotation[1] = c.rotation[2] = c.rotation[3] = c.rotation[6] = 0;
  }
  if (c.DCX != 0 || c.rotation_kind == 2) pupil_symmetry = 0;
  if (c.rotation_kind != 0 || c.DCX != 0 || c.DCY != 0) rotational_symmetry = 0;
  if (rec.BEN) c.TOX = c.TOY = c.TOZ = 0;
  const bool no_offset = std::fabs(c.TOX) <= tiny && std::fabs(c.TOY) <= tiny && std::fabs(c.TOZ) <= tiny;
  if (c.rotation_kind == 0 || no_offset) {
    c.tilt_offset_shift[0] = c.tilt_offset_shift[1] = c.tilt_offset_shift[2] = 0;
    c.tilt_offset_active = 0;
    return;
  }
  c.tilt_offset_active = 1;
  const double to[3] = {c.TOX, c.TOY, c.TOZ};
  for (int r = 0; r < 3; ++r) {
    double turned = 0;
    for (int k = 0; k < 3; ++k) turned += c.rotation[3 * k + r] * to[k];
    c.tilt_offset_shift[r] = to[r] - turned;
  }
  if (c.rotation_kind == 1) c.tilt_offset_shift[0] = 0;
}

// Whether the trace reaches surface r on its way from the object to s.
void check_reference(int s) {
  const surface_record& rec = surf(s);
  const decentre_tilt_record* ref = rec.global_ref_record ? rec.global_ref_record : rec.return_record;
  if (!ref || ref->ref_surface == 0) return;
  const int r = ref->ref_surface;
  int k = 0;
  while (k < r && k <= s) {
    const int link = surf(k).SKP;
    if (link != 0 && link == k) {
      sink::msg_box(msg_skip_to_itself, {s});
      return;
    }
    if (link > k && link <= image_surface) {
      k = link;
      while (surf(k).SKP > k && surf(k).SKP <= image_surface && k < r) k = surf(k).SKP;
    } else {
      ++k;
    }
  }
  if (k != r) sink::msg_box(msg_reference_not_passed, {s});
}

// A return record that names its own surface undoes that surface's placement.
void fill_own_return(surface_record& rec, int s) {
  decentre_tilt_record* ret = rec.return_record;
  if (!ret || ret->ref_surface != s || rec.global_ref_record) return;
  ret->DT = 1;
  if (const decentre_tilt_record* c = rec.coordinate_record) {
    ret->rotation_kind = c->rotation_kind;
    std::memcpy(ret->rotation, c->rotation, sizeof ret->rotation);
    double p[3] = {c->DCX, c->DCY, c->DCZ};
    if (c->DT < 0 && c->rotation_kind != 0) {
      double turned[3];
      for (int r = 0; r < 3; ++r) {
        turned[r] = 0;
        for (int k = 0; k < 3; ++k) turned[r] += c->rotation[3 * k + r] * p[k];
      }
      if (c->rotation_kind == 1) turned[0] = p[0];
      std::memcpy(p, turned, sizeof p);
    }
    if (c->tilt_offset_active)
      for (int k = 0; k < 3; ++k) p[k] += c->tilt_offset_shift[k];
    ret->DCX = p[0];
    ret->DCY = p[1];
    ret->DCZ = p[2];
  } else {
    ret->rotation_kind = 0;
    for (int k = 0; k < 9; ++k) ret->rotation[k] = k % 4 == 0 ? 1.0 : 0.0;
    ret->DCX = ret->DCY = ret->DCZ = 0;
  }
  ret->TOX = ret->TOY = ret->TOZ = 0;
  ret->tilt_offset_active = 0;
}

}  // namespace

int coordinate_pass() {
  int remembered = 0;
  for (int s = 0; s <= image_surface; ++s) {
    while (surf(s).SKP > s && surf(s).SKP <= image_surface) s = surf(s).SKP;
    surface_record& rec = surf(s);
    bool no_memory = false;
    if (decentre_tilt_record* c = rec.coordinate_record) {
      if (c->ref_surface != 0 && decentre_pickup(s, *c) != 0) {
        sink::msg_box(msg_global_ref_no_memory, {});
        no_memory = true;
      }
      place_record(s, *c);
    }
    if (!no_memory) check_reference(s);
    if (rec.global_ref_record || (rec.return_record && rec.return_record->ref_surface != s)) remembered = s;
    fill_own_return(rec, s);
    if (rec.ap_check == 2) rec.ap_check = 0;
  }
  return remembered;
}

void aiming_checks() {
  if (ray_aim_mode == 3) {
    if (reference_surface >= 2) {
      wide_angle_mode = 1;
    } else {
      wide_angle_mode = telecentric_mode = extended_aperture_mode = 0;
      sink::msg_box(msg_wide_angle_refused, {ray_aim_mode});
      ray_aim_mode = 1;
    }
  } else {
    wide_angle_mode = 0;
  }
  if (reference_surface >= 0 && reference_surface <= image_surface) {
    byte_t& check = surf(reference_surface).ap_check;
    if (ray_aim_mode == 2) {
      if (check == 0) check = 2;
    } else if (check == 2) {
      check = 0;
    }
  }
  aiming_model_valid = 0;
  if (wide_angle_mode && reference_surface >= 2) {
    if (lens_is_plain()) {
      setup_trace();
    } else {
      wide_angle_mode = 0;
      sink::msg_box(msg_wide_angle_refused, {reference_surface});
      ray_aim_mode = 1;
    }
    telecentric_mode = extended_aperture_mode = 0;
  } else if (!wide_angle_mode && ray_aim_mode >= 0 && ray_aim_mode <= 2) {
    telecentric_mode = extended_aperture_mode = wide_angle_mode = 0;
  }
}

}  // namespace lens_setup_detail

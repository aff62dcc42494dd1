#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "lens/lens.h"
#include "raytrace/frame_math.h"
#include "raytrace/surface_geometry.h"

using namespace frame_math;

namespace {

// Local placement (R, t) of a surface from its own decentre/tilt record and an axial offset.
frame local_placement(const decentre_tilt_record* d, double c) {
  frame f = identity_frame();
  f.p[2] = c;
  if (d == nullptr) return f;
  record_rotation(*d, f.q);
  if (d->DT == 0) return f;
  const double dc[3] = {d->DCX, d->DCY, d->DCZ};
  double shift[3] = {dc[0], dc[1], dc[2]};
  if (d->DT < 0) mat_vec(f.q, dc, shift);
  for (int i = 0; i < 3; ++i) f.p[i] += shift[i];
  if (d->tilt_offset_active)
    for (int i = 0; i < 3; ++i) f.p[i] += d->tilt_offset_shift[i];
  return f;
}

void refresh_record(decentre_tilt_record& rec, const frame& placement) {
  rec.DCX = placement.p[0];
  rec.DCY = placement.p[1];
  rec.DCZ = placement.p[2];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rec.rotation[3 * c + r] = placement.q[3 * r + c];
  rec.DT = 1;
  rec.TOX = rec.TOY = rec.TOZ = 0.0;
  rec.tilt_offset_active = 0;
  rec.rotation_kind = static_cast<byte_t>(rotation_kind_of(placement.q));
}

void set_rotated_flag(surface_record& s) {
  const frame f = from_global(s);
  s.global_rotated = is_identity(f.q) ? 0 : 1;
}

bool has_bcr(const surface_record& s) { return s.coordinate_record != nullptr && s.coordinate_record->BCR; }

// Placement a surface reached through RCO or GC uses: the saved vertex frame of a BCR
// surface, else its full placement.
frame reference_frame(const std::vector<std::optional<frame>>& saved, int m) {
  if (m >= 0 && m < static_cast<int>(saved.size()) && saved[m]) return *saved[m];
  return from_global(surface_array[m]);
}

bool valid_reference(int m) { return m >= 0 && m <= image_surface; }

// Returns false when the pass could not be completed.
bool place_surfaces(int last, int end) {
  std::vector<std::optional<frame>> saved;
  frame f = identity_frame();
  double c = 0.0;
  bool first = true;
  bool group_start = false;
  int n = 1;
  while (n <= end) {
    int cur = n;
    int next = 0;
    // A skip only ever leads forward; a link back would never end the pass.
    while (surface_array[cur].SKP > cur) {
      const int s = surface_array[cur].SKP;
      if (s <= end) {
        cur = s;
      } else {
        next = s + 1;
        break;
      }
    }
    if (next == 0) next = cur + 1;
    surface_record& surf = surface_array[cur];
    const decentre_tilt_record* d = surf.coordinate_record;
    if (has_bcr(surf) && saved.empty()) {
      try {
        saved.resize(image_surface + 1);
      } catch (const std::bad_alloc&) {
        return false;
      }
    }

    if (group_start && surf.group_role == 2) {
      to_global(compose(f, local_placement(d, 0.0)), surf);
      set_rotated_flag(surf);
      n = next;
      continue;
    }

    frame own;
    if (first) {
      own = local_placement(d, 0.0);
      to_global(own, surf);
      f = surf.return_record != nullptr ? identity_frame() : own;
      if (has_bcr(surf)) saved[cur] = identity_frame();
      first = false;
    } else {
      const frame a = advance(f, c);
      const decentre_tilt_record* g = surf.global_ref_record;
      frame b = a;
      const bool with_gc = g != nullptr && valid_reference(g->ref_surface);
      if (with_gc) {
        b = reference_frame(saved, g->ref_surface);
        if (last > 0) refresh_record(*surf.global_ref_record, relative(a, b));
        f = b;
        c = 0.0;
      }
      if (has_bcr(surf)) saved[cur] = advance(f, c);
      own = compose(f, local_placement(d, c));
      to_global(own, surf);

      decentre_tilt_record* rco = surf.return_record;
      if (rco == nullptr || !valid_reference(rco->ref_surface)) {
        f = own;
      } else if (rco->ref_surface != cur) {
        f = reference_frame(saved, rco->ref_surface);
        if (last > 0) refresh_record(*rco, relative(own, f));
      } else if (with_gc) {
        f = b;
        if (last > 0) refresh_record(*rco, relative(own, b));
      } else {
        f = a;
      }
    }

    if (surf.BEN && surf.return_record == nullptr && d != nullptr && d->rotation_kind != 0) {
      frame turn = identity_frame();
      record_rotation(*d, turn.q);
      f = compose(own, turn);
    }
    c = surf.TH;
    if (cur == image_surface - 1) c += surface_array[image_surface].TH;
    group_start = surf.group_kind == 1 && surf.group_role == 1;
    set_rotated_flag(surf);
    n = next;
  }
  return true;
}

}  // namespace

void place_object_surface(double axial_offset) {
  if (surface_array == nullptr) return;
  to_global(local_placement(surface_array[0].coordinate_record, axial_offset), surface_array[0]);
}

void update_global_coordinates(int last) {
  if (surface_array == nullptr) return;
  if (global_coords_valid && last == 0) return;
  to_global(identity_frame(), surface_array[0]);
  const int end = last > 0 && last < image_surface ? last : image_surface;
  const bool completed = end < 1 || place_surfaces(last, end);
  if (completed && end == image_surface) {
    place_object_surface(-surface_array[0].TH);
    set_rotated_flag(surface_array[0]);
    global_coords_valid = 1;
  } else {
    global_coords_valid = 0;
  }
}

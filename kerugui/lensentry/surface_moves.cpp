// Inserting and deleting surfaces: every stored surface number follows the move.

#include <cstdint>
#include <cstring>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/held_surface.h"
#include "lensentry/lens_entry.h"
#include "lensentry/pickup_removal.h"
#include "lensentry/surface_release.h"

namespace {

constexpr int cmd_insert = 472, cmd_insert_at = 618, cmd_delete = 473, cmd_delete_at = 617, cmd_move = 616;
constexpr int msg_insert_range = -504, msg_delete_range = -1023;
constexpr int msg_inserting = -527, msg_deleting = -526;

// Applies f to every surface reference a record holds (pickup sources and the surfaces its
// special records refer to).
template <typename F>
void for_each_reference(surface_record& r, F f) {
  f(r.glass_source);
  f(r.curvature_source);
  f(r.thickness_source);
  f(r.thickness_source2);
  f(r.aperture_source);
  if (r.coordinate_record) f(r.coordinate_record->ref_surface);
  if (r.return_record) f(r.return_record->ref_surface);
  if (r.global_ref_record) f(r.global_ref_record->ref_surface);
  for (int k = 0; k < r.special_aperture_count && r.special_apertures; ++k) f(r.special_apertures[k].sa_source);
  if (r.diffractive_record) f(r.diffractive_record->doe_pickup_source);
}

void blank_air_surface(int n) {
  surface_record& r = surface_at(n);
  reset_surface_record(r, n == 0);
  clear_surface_special(n);
}

// The surface at the end of a chain of glass pickups.
int glass_chain_end(int s) {
  while (s > 0 && surface_at(s).medium_kind == medium_glass_pickup && surface_at(s).glass_source < s) {
    s = surface_at(s).glass_source;
  }
  return s;
}

// Vertices of the drawing polygons before the moved surface that lie on it or beyond follow
// it: by one place on insertion; on deletion those on the deleted surface come loose and the
// faces that used them are emptied. While rows of another lens come in (a file inserted,
// surfaces pasted) only the user's surfaces before them follow: the rows' own polygons count
// from their own surfaces, also when the rows come in before surface 1.
int last_polygon_owner(int n) { return (flag(flag_setup_suspended) ? insertion_base_surface : n) - 1; }

void renumber_polygon_vertices(int n, int step) {
  for (int s = 1; s <= last_polygon_owner(n); ++s) {
    drawing_polygon_record* p = surface_at(s).drawing_polygon;
    if (!p) continue;
    bool detached = false;
    for (int v = 0; v < p->vertex_count; ++v) {
      std::int32_t& f = p->vertices[v].surface_offset;
      if (f < 0 || s + f < n) continue;
      if (step < 0 && s + f == n) {
        f = -1;
        detached = true;
      } else {
        f += step;
      }
    }
    for (int k = 0; detached && k < p->face_count; ++k) {
      polygon_face& face = p->faces[k];
      for (std::int16_t number : face.vertex) {
        const int v = number < 0 ? -number : number;
        if (face.vertex[0] != 0 && v >= 1 && v <= p->vertex_count && p->vertices[v - 1].surface_offset < 0)
          face.vertex[0] = 0;
      }
    }
  }
}

// The records of a later surface that named the deleted surface n: a decentre taken from
// it stands on its own, a return or global reference to it and phase data picked up from it
// go, as the special apertures copied from it keep their shapes as their own. Left alone,
// each would name the surface that comes down into n's place.
void let_go_of_deleted_surface(surface_record& r, int n) {
  if (r.coordinate_record && r.coordinate_record->ref_surface == n) {
    r.coordinate_record->ref_surface = 0;
    r.coordinate_record->pickup_kind = 0;
  }
  if (r.return_record && r.return_record->ref_surface == n) {
    free_special_record(r.return_record);
    r.return_record = nullptr;
  }
  if (r.global_ref_record && r.global_ref_record->ref_surface == n) {
    free_special_record(r.global_ref_record);
    r.global_ref_record = nullptr;
  }
  for (int k = 0; k < r.special_aperture_count && r.special_apertures; ++k) {
    special_aperture& a = r.special_apertures[k];
    if (a.sa_source != n) continue;
    a.sa_source = 0;
    a.sa_source_index = -1;
  }
  if (r.diffractive_record && r.diffractive_record->doe_pickup_source == n) {
    free_special_record(r.diffractive_record);
    r.diffractive_record = nullptr;
  }
}

}  // namespace

void insert_surface(int n) {
  renumber_polygon_vertices(n, 1);
  int position = 0;
  const surface_record& at = surface_at(n);
  const int kind = at.group_kind;
  if (kind != 0) position = n - group_start_surface(n);
  for (int s = image_surface; s >= n; --s) {
    for_each_reference(surface_at(s), [n](auto& ref) {
      if (ref >= n) ++ref;
    });
    surface_array[s + 1] = surface_array[s];
  }
  ++image_surface;
  for (int s = 1; s <= image_surface; ++s) {
    if (surface_at(s).SKP >= n) ++surface_at(s).SKP;
  }
  if (stop_surface >= n) ++stop_surface;
  move_drawn_surfaces(n, 1);
  held_entry_surface = entered_surface_after_insertion(held_entry_surface, n, 1);
  if (reference_surface >= n) ++reference_surface;
  if (global_coord_surface >= n && !(global_coord_surface == 1 && n == 1)) ++global_coord_surface;
  update_item_dimensions();
  blank_air_surface(n);
  if (position > 0) {
    surface_at(n).group_kind = static_cast<byte_t>(kind);
    surface_at(n).group_role = 2;
  }
  indices_changed = 1;
  for (int k = 0; variables && k <= last_variable_index; ++k) {
    if (variables[k].surface >= n) ++variables[k].surface;
  }
  move_held_surfaces(n, 1);
  if (entry_links().surfaces_moved) entry_links().surfaces_moved(n, 1);
}

void delete_surface(int n) {
  surface_record& gone = surface_at(n);
  if (gone.group_kind != 0) {
    const int first = group_start_surface(n);
    if (gone.group_role == 3 && n - first >= 2) {
      surface_at(n - 1).group_role = 3;
    } else if (gone.group_role != 2) {
      dissolve_group(n);
    }
  }
  renumber_polygon_vertices(n, -1);
  for (int s = n; s <= image_surface; ++s) {
    surface_record& r = surface_at(s);
    if (s > n && r.medium_kind == medium_glass_pickup && r.glass_source == n) {
      const int end = glass_chain_end(n);
      set_surface_medium(s, surface_at(end).medium_kind, surface_at(end).glass_name, 0);
    }
    if ((r.curvature_kind == 1 || r.curvature_kind == 2) && r.curvature_source == n) remove_curvature_pickup(s);
    if (r.thickness_kind >= 1 && r.thickness_kind <= 4 && (r.thickness_source == n || r.thickness_source2 == n)) {
      remove_thickness_pickup(s);
    }
    if (r.aperture_kind == 2 && r.aperture_source == n) {
      r.aperture_source = 0;
      r.aperture_kind = 1;
    }
    if (s > n) let_go_of_deleted_surface(r, n);
    for_each_reference(r, [n](auto& ref) {
      if (ref > n) --ref;
    });
  }
  for (int s = 0; s <= image_surface; ++s) {
    if (surface_at(s).SKP >= n) --surface_at(s).SKP;
  }
  free_surface_data(gone);
  // The spare record after the image surface comes down; a lens that fills the whole array
  // has none, and the vacated last record is made blank instead.
  const int last = image_surface + 1 < surface_capacity ? image_surface + 1 : image_surface;
  for (int s = n; s < last; ++s) surface_array[s] = surface_array[s + 1];
  if (last == image_surface) blank_air_surface(image_surface);
  if (stop_surface == n) stop_surface_deleted = 1;
  if (stop_surface > n) --stop_surface;
  move_drawn_surfaces(n, -1);
  if (held_entry_surface > n) --held_entry_surface;
  if (reference_surface > n) --reference_surface;
  if (global_coord_surface > n && global_coord_surface > 1) --global_coord_surface;
  --image_surface;
  update_item_dimensions();
  // A mirror takes the medium of the surface before it, which may be the one that went.
  indices_changed = 1;
  if (variables) {
    int kept = 0;
    for (int k = 0; k <= last_variable_index; ++k) {
      variable_record v = variables[k];
      if (v.surface == n) continue;
      if (v.surface > n) --v.surface;
      variables[kept++] = v;
    }
    last_variable_index = kept - 1;
  }
  move_held_surfaces(n, -1);
  if (entry_links().surfaces_moved) entry_links().surfaces_moved(n, -1);
}

void delete_surfaces(int first, int last) {
  for (int s = last; s >= first; --s) delete_surface(s);
  if (!flag(flag_lens_entry_open)) settle_surface_references();
}

// 472/618 insert before n, 473/617 delete a range, 616 move to a surface.
int insert_delete_surfaces_command() {
  quiet_when_generated quiet;
  close_pending_member();
  const int a = argument_int(0);
  const int command = ccl_command;
  if (command == cmd_insert || command == cmd_insert_at) {
    if (image_surface >= surface_limit()) return refuse(msg_surface_capacity, surface_limit());
    if (a < 1 || a > image_surface) return refuse(msg_insert_range, a);
    sink::msg_print(msg_inserting, {a});
    sink::print_newline();
    insert_surface(a);
    go_to_surface(a);
  } else if (command == cmd_delete || command == cmd_delete_at) {
    const int b = arg_present(1) ? argument_int(1) : a;
    const int x = b > a ? b : a;
    if (a < 1 || a >= image_surface || x >= image_surface) {
      if (a == x) return refuse(msg_outside_rows, a);
      sink::msg_format(msg_delete_range, {a, x});
      return status_prepared;
    }
    sink::msg_print(msg_deleting, {});
    sink::print_blanks(8);
    // One surface is named too: the line says which went.
    if (x != a) sink::print_formatted(" %3d %3d", a, x);
    else sink::print_formatted(" %3d", a);
    sink::print_newline();
    delete_surfaces(a, x);
    go_to_surface(a);
  } else if (command == cmd_move) {
    if (a > surface_limit()) return refuse(msg_surface_capacity, surface_limit());
    if (const int refused = refuse_outside(a, 0, surface_limit())) return refused;
    const int image_before = image_surface;
    go_to_surface(a);
    say_lens_grown(image_before);
  } else {
    return 0;
  }
  tolerance_tables_stale = 1;
  return setup_unless_typed();
}

#include "lens/surface_groups.h"

#include "lens/lens_globals.h"
#include "lens/surface_array.h"

bool surface_in_group(int s) { return s >= 0 && s <= image_surface && surface_array[s].group_kind != 0; }

int group_start_surface(int s) {
  if (!surface_in_group(s)) return 0;
  while (s > 0 && surface_array[s].group_role != role_first && surface_in_group(s - 1)) --s;
  return s;
}

int group_end_surface(int s) {
  if (!surface_in_group(s)) return 0;
  while (s < image_surface && surface_array[s].group_role != role_last && surface_in_group(s + 1)) {
    const int role = surface_array[s + 1].group_role;
    if (role != role_inner && role != role_last) return s;
    ++s;
  }
  return s;
}

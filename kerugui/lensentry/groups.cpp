// Surface groups: entering a group with LMO ... LME while moving through the surfaces, making
// one from a range, dissolving one, and the walks that find a group's first and last member.

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/decentres.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

std::int32_t group_entry_kind = 0;
std::int32_t group_entry_start = 0;
std::int32_t group_entry_pending = 0;
std::int32_t insertion_base_surface = 0;

namespace {

constexpr int cmd_lmo = 672, cmd_lme = 673, cmd_lmn = 674;
constexpr int cmd_make_element = 504, cmd_dissolve = 505;
constexpr int msg_single_surface_group = -971, msg_group_at_image = -974;

// Kinds of data that exist only inside a group go back to their plain forms.
void release_group_data(surface_record& r) {
  if (r.curvature_kind == 6) r.curvature_kind = 0;
  if (r.thickness_kind == 8) r.thickness_kind = 0;
  if (r.aperture_kind == 7) r.aperture_kind = 1;
  if (r.medium_kind == 9) r.medium_kind = 2;
  if (r.medium_kind == 10) r.medium_kind = 1;
}

}  // namespace

const char* group_kind_name(int kind, int upper) {
  static char name[12];
  static const char* const names[] = {"Non Seq Grp", "Element    ", "Element Grp",
                                      "Parax Grp  ", "Eikonal Grp", "Usr Def Grp"};
  std::strcpy(name, kind >= 1 && kind <= 6 ? names[kind - 1] : "           ");
  if (upper) {
    for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  return name;
}

// A group that lost its first member starts at its earliest member still in the group, never
// at the surface before it, which belongs to no group.
void end_group_entry() {
  group_entry_kind = 0;
  group_entry_start = 0;
  group_entry_pending = 0;
  ccl_flag_clear(flag_group_entry_open);
  ccl_flag_clear(flag_inside_nonsequential_group);
}

void close_pending_member() {
  if (group_entry_kind == 0 || group_entry_pending == 0) return;
  surface_record& r = surface_at(current_surface);
  if (current_surface == group_entry_start) {
    r.group_kind = 0;
    r.group_role = 0;
    end_group_entry();
  } else {
    r.group_kind = static_cast<byte_t>(group_entry_kind);
    r.group_role = role_last;
    ccl_flag_clear(flag_inside_nonsequential_group);
  }
  group_entry_pending = 0;
}

void dissolve_group(int s) {
  if (!surface_in_group(s)) return;
  int first = s;
  while (surface_at(first).group_role != role_first && first > 0 && surface_in_group(first - 1)) --first;
  int last = first;
  while (last < image_surface && surface_at(last).group_role != role_last && surface_in_group(last + 1) &&
         surface_at(last + 1).group_role != role_first) {
    ++last;
  }
  const bool entered = group_entry_kind != 0 && group_entry_start == first;
  for (int k = first; k <= last; ++k) {
    surface_record& r = surface_at(k);
    r.group_kind = 0;
    r.group_role = 0;
    release_group_data(r);
    char* medium_text = static_cast<char*>(r.note_aux);
    if (medium_text && std::strncmp(medium_text, "MG", 2) == 0) {
      std::free(medium_text);
      r.note_aux = nullptr;
    }
  }
  if (entered) end_group_entry();
}

int move_group_thickness_to_decenter() {
  constexpr byte_t non_sequential = 1, first_member = 1, last_member = 3;
  double carried = 0.0;
  for (int s = 1; s <= image_surface; ++s) {
    surface_record& r = surface_at(s);
    if (r.group_kind != non_sequential) continue;
    if (r.group_role == first_member) {
      carried = r.TH;
      r.TH = 0.0;
      r.thickness_kind = 0;
      continue;
    }
    decentre_tilt_record* d = ensure_decentre_record(s);
    if (!d) return msg_special_data_no_memory;
    if (r.group_role == last_member) d->DCZ += carried;
  }
  return 0;
}

int make_element_group(int a, int b) {
  const int m = a < b ? a : b;
  const int x = a < b ? b : a;
  if (m == x) return msg_single_surface_group;
  if (x == image_surface) return msg_group_at_image;
  for (int k = m; k <= x; ++k) dissolve_group(k);
  int kind = 2;
  for (int k = m; k < x; ++k) {
    if (surface_at(k).medium_kind == 1) kind = 3;
  }
  for (int k = m; k <= x; ++k) {
    surface_at(k).group_kind = static_cast<byte_t>(kind);
    surface_at(k).group_role = static_cast<byte_t>(k == m ? role_first : (k == x ? role_last : role_inner));
  }
  if ((flag(flag_lens_echo_off) || flag(flag_lens_entry_open)) && current_surface >= m && current_surface <= x) {
    group_entry_kind = kind;
    group_entry_start = m;
    group_entry_pending = 0;
    ccl_flag_set(flag_group_entry_open);
    if (current_surface > m && current_surface < x) ccl_flag_set(flag_inside_nonsequential_group);
  }
  return 0;
}

// LMO (start a group at the current surface), LME (end it), LMN (name it).
int group_entry_command() {
  quiet_when_generated quiet;
  if (ccl_command == cmd_lmo) {
    const int kind = argument_int(0);
    if (current_surface < 1 || group_entry_kind != 0 || kind < 1 || kind > 3) return 0;
    static const char* const words[] = {"NSS", "ELE", "EGR"};
    group_entry_kind = kind;
    surface_at(current_surface).group_kind = static_cast<byte_t>(kind);
    if (!flag(flag_lens_echo_off)) sink::print_formatted("LMO %s\n", words[kind - 1]);
    group_entry_pending = -1;
    group_entry_start = current_surface;
    surface_at(current_surface).group_role = role_first;
    ccl_flag_set(flag_group_entry_open);
  } else if (ccl_command == cmd_lme) {
    close_pending_member();
    group_entry_pending = 0;
    end_group_entry();
    if (!flag(flag_lens_echo_off)) print_entry_label("%s\n", ccl_command);
  } else if (ccl_command == cmd_lmn) {
    std::string name = text_of(builtin_argument(0)).substr(0, 11);
    name.resize(11, ' ');
    copy_field(surface_at(current_surface).group_name, 12, name);
    if (!flag(flag_lens_echo_off)) sink::print_formatted("LMN %s\n", surface_at(current_surface).group_name);
  }
  return 0;
}

// 504 makes a range one element or element group, 505 dissolves the group starting at a surface.
int group_range_command() {
  close_pending_member();
  if (ccl_command == cmd_make_element) {
    const int a = argument_int(0), b = argument_int(1);
    if (a < 1 || b < 1 || a > image_surface || b > image_surface) return refuse(msg_group_at_image, a);
    const int status = make_element_group(a, b);
    if (status != 0) return status;
    if (!flag(flag_lens_echo_off)) {
      print_entry_label("%s ", ccl_command);
      sink::print_formatted("%3d%3d\n", a < b ? a : b, a < b ? b : a);
    }
    tolerance_tables_stale = 1;
    return setup_unless_typed();
  }
  if (ccl_command == cmd_dissolve) {
    const int s = argument_int(0);
    if (s < 1 || s > image_surface || surface_at(s).group_kind == 0 || surface_at(s).group_role != role_first) {
      return refuse(msg_not_group_start, s);
    }
    dissolve_group(s);
    echo_entry_int("%s ", ccl_command, s);
    tolerance_tables_stale = 1;
    return setup_unless_typed();
  }
  return 0;
}

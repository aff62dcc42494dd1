// Decentres and tilts of the current surface, the return of the coordinate frame to an
// earlier surface, global coordinates and the bend of the axis.

#include "lensentry/decentres.h"

#include <cmath>
#include <cstdlib>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/brought_rows.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

namespace {

enum command_number : int {
  cmd_dt = 653,
  cmd_dcx = 654,
  cmd_tlc = 659,
  cmd_rco = 660,
  cmd_rcd = 661,
  cmd_gc = 662,
  cmd_gc_off = 663,
  cmd_bcr = 664,
  cmd_bcr_off = 665,
  cmd_tox = 666,
  cmd_toz = 668,
  cmd_ben = 669,
  cmd_ben_off = 670,
  cmd_delete = 671,
};

constexpr int msg_pickup_removed = -1085, msg_bend_origin = -1263, msg_bend_return = -1046;
constexpr int msg_return_here = -1005, msg_return_surface = -657, msg_global_surface = -658;
constexpr int msg_global_here = -659, msg_decentre_picked = -988, msg_decentre_source = -1035;
constexpr int msg_bend_here = -1044, msg_bend_coordinates = -1045, msg_bend_order = -1047;
constexpr int msg_bend_offset = -1258;
constexpr double tiny = 1e-40;

bool nonsequential_member_not(const surface_record& r, int role) { return r.group_kind == 1 && r.group_role != role; }

// A later surface takes this surface's decentre over.
int decentre_picked_by(int s) {
  for (int k = s + 1; k <= image_surface; ++k) {
    const decentre_tilt_record* d = surface_at(k).coordinate_record;
    if (d && d->pickup_kind != 0 && d->ref_surface == s) return k;
  }
  return 0;
}

// While the command comes from the spreadsheet or an at-surface form, the lens after the
// surface keeps its place when the surface's frame changes. Rows of stored data (pasted
// surfaces among them, which the sheet runs) hold the thicknesses that placed it.
bool keep_place() { return (flag(flag_lens_echo_off) || flag(flag_at_surface_running)) && !rows_read_as_data(); }

void keep_next_surface_at(int s, int from) {
  if (keep_place() && s < image_surface) surface_at(s).TH = surface_at(s + 1).vertex_z - surface_at(from).vertex_z;
}

decentre_tilt_record* new_reference_record() {
  return static_cast<decentre_tilt_record*>(std::calloc(1, sizeof(decentre_tilt_record)));
}

int store(int s, int command) {
  surface_record& r = surface_at(s);
  decentre_tilt_record* d = r.coordinate_record;
  const bool bent = r.BEN != 0;
  if ((command >= cmd_dt && command <= cmd_tlc) || command == cmd_bcr_off) {
    if (d && (d->ref_surface != 0 || d->pickup_kind != 0)) {
      d->ref_surface = 0;
      d->pickup_kind = 0;
      sink::msg_box(msg_pickup_removed, {});
    }
    if (command == cmd_dt && bent && argument_int(0) < 0) return msg_bend_order;
    if (!(d = ensure_decentre_record(s))) return refuse(msg_special_data_no_memory, s);
    if (command == cmd_dt) {
      d->DT = argument_int(0) >= 0 ? 1 : -1;
      echo_entry_int("%s  ", command, d->DT);
    } else if (command == cmd_bcr_off) {
      d->BCR = 0;
      if (!flag(flag_lens_echo_off)) print_entry_label("%s\n", command);
    } else {
      double* fields[] = {&d->DCX, &d->DCY, &d->DCZ, &d->TLA, &d->TLB, &d->TLC};
      *fields[command - cmd_dcx] = argument_double(0);
      echo_entry_real("%s ", command, argument_double(0));
    }
    return 0;
  }
  if (command >= cmd_tox && command <= cmd_toz) {
    if (bent) return msg_bend_origin;
    if (!(d = ensure_decentre_record(s))) return refuse(msg_special_data_no_memory, s);
    double* fields[] = {&d->TOX, &d->TOY, &d->TOZ};
    *fields[command - cmd_tox] = argument_double(0);
    echo_entry_real("%s ", command, argument_double(0));
    return 0;
  }
  switch (command) {
    case cmd_rco: {
      if (bent) return msg_bend_return;
      if (s == 0 || nonsequential_member_not(r, 3)) return refuse(msg_return_here, s);
      const int n = named_surface(s, argument_int(0));
      if (before_brought_surfaces(n)) return refuse_outside_brought_surfaces();
      if (n > s || n <= 0) return refuse(msg_return_surface, n);
      if (!r.return_record && !(r.return_record = new_reference_record())) return refuse(msg_special_data_no_memory, s);
      r.return_record->ref_surface = static_cast<std::int16_t>(n);
      keep_next_surface_at(s, n);
      if (n == s) {
        if (!flag(flag_lens_echo_off)) print_entry_label("%s\n", command);
      } else {
        echo_entry_int("%s  ", command, n);
      }
      return 0;
    }
    case cmd_rcd:
      free_special_record(r.return_record);
      r.return_record = nullptr;
      keep_next_surface_at(s, s);
      break;
    case cmd_gc:
    case cmd_gc_off: {
      if (d && d->pickup_kind != 0) return refuse(msg_decentre_picked, d->ref_surface);
      if (const int later = decentre_picked_by(s)) return refuse(msg_decentre_source, later);
      if (command == cmd_gc_off) {
        if (r.global_ref_record) {
          if (keep_place()) global_to_local_decentre_tilt(s, 0);
          free_special_record(r.global_ref_record);
          r.global_ref_record = nullptr;
        }
        break;
      }
      if (bent) return msg_bend_return;
      if (s < 2 || nonsequential_member_not(r, 1)) return refuse(msg_global_here, s);
      const int n = named_surface(s, argument_int(0));
      if (before_brought_surfaces(n)) return refuse_outside_brought_surfaces();
      if (n >= s || n < 1) return refuse(msg_global_surface, n);
      if (!ensure_decentre_record(s)) return refuse(msg_special_data_no_memory, s);
      if (keep_place()) global_to_local_decentre_tilt(s, n);
      if (!r.global_ref_record && !(r.global_ref_record = new_reference_record()))
        return refuse(msg_special_data_no_memory, s);
      r.global_ref_record->ref_surface = static_cast<std::int16_t>(n);
      echo_entry_int("%s  ", command, n);
      return 0;
    }
    case cmd_bcr:
      if (s == 0) return refuse(msg_return_here, s);
      if (!(d = ensure_decentre_record(s))) return refuse(msg_special_data_no_memory, s);
      d->BCR = 1;
      break;
    case cmd_ben:
      if (s == 0 || r.group_kind == 1) return refuse(msg_bend_here, s);
      if (r.return_record || r.global_ref_record) return msg_bend_coordinates;
      if (d && d->DT == -1) return msg_bend_order;
      if (d && (std::fabs(d->TOX) > tiny || std::fabs(d->TOY) > tiny || std::fabs(d->TOZ) > tiny))
        return msg_bend_offset;
      if (!ensure_decentre_record(s)) return refuse(msg_special_data_no_memory, s);
      r.BEN = 1;
      break;
    case cmd_ben_off:
      if (d) r.BEN = 0;
      break;
    case cmd_delete:
      free_special_record(r.coordinate_record);
      r.coordinate_record = nullptr;
      free_special_record(r.global_ref_record);
      r.global_ref_record = nullptr;
      r.BEN = 0;
      break;
    default: return 0;
  }
  if (!flag(flag_lens_echo_off)) print_entry_label("%s\n", command);
  return 0;
}

}  // namespace

decentre_tilt_record* ensure_decentre_record(int s) {
  surface_record& r = surface_at(s);
  if (r.coordinate_record) return r.coordinate_record;
  auto* d = new_reference_record();
  if (!d) return nullptr;
  for (int k = 0; k < 3; ++k) d->rotation[4 * k] = 1.0;
  d->DT = 1;
  r.BEN = 0;
  r.coordinate_record = d;
  return d;
}

int decenter_tilt_command() {
  int status;
  {
    quiet_when_generated quiet;
    status = store(current_surface, ccl_command);
  }
  return status == 0 ? setup_unless_command_typed() : status;
}

// Aspheric coefficients, the second curvature and the paraxial (PFL/PFM) surface.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/asphere_kinds.h"
#include "lensentry/diffractive_surface.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/pickup_removal.h"

namespace {

constexpr int msg_zernike_order = -1166;
constexpr int max_zernike_terms = 21;
constexpr int cmd_cvx = 650, cmd_second_radius = 651, cmd_clear_cvx = 652;
constexpr int first_asphere_row_command = 938, first_diffractive_command = 903, last_diffractive_command = 909;
constexpr int cmd_pfl = 740, cmd_pfm = 741, cmd_delete_pfl = 742;
constexpr double tiny = 1e-40;

// Terms of an asphere record of the kind for the order; -1 frees the record instead.
int term_count(int s, int kind, int order, int& sub_kind) {
  sub_kind = 0;
  switch (kind) {
    case 0:
    case 1: return order == 0 ? 6 : order / 2 + 1;
    case 3: return order < 3 ? 8 : order - 2;
    case 8: {
      surface_record& r = surface_at(s);
      r.CV = r.CC = r.CVX = r.CCX = 0;
      r.toric_axis = 0;
      return order == 0 ? 1 : (order <= 2 ? 9 : order - 1);
    }
    case 10:
      if (order > max_zernike_terms - 1) {
        sink::msg_box(msg_zernike_order, {max_zernike_terms - 1});
        return max_zernike_terms;
      }
      return order + 1;
    case 12: return order == 0 ? 11 : order + 1;
    case 101: {
      const int l = order % 1000;
      sub_kind = order / 1000;
      surface_at(s).toric_axis = 0;
      if (l < 1) return 0;
      switch (sub_kind) {
        case 0: return 6;
        case 1: return l / 2 + 1;
        case 3: return l < 3 ? 8 : l - 2;
        case 10: return std::min(l + 1, max_zernike_terms);
        case 12: return l + 1;
        default: return 0;
      }
    }
    default: return asphere_terms_for_number(kind, order);
  }
}

}  // namespace

int alloc_surface_asphere(int s, int kind, int order) {
  surface_record& r = surface_at(s);
  int sub_kind = 0;
  const int m = term_count(s, kind, order, sub_kind);
  if (m < 0) {
    free_special_record(r.asphere_record);
    r.asphere_record = nullptr;
    return 0;
  }
  asphere_record* old = r.asphere_record;
  asphere_record* fresh = alloc_asphere_record(m, m);
  if (!fresh) {
    if (old && old->asphere_kind == kind) return status_no_room;
    free_special_record(old);
    r.asphere_record = nullptr;
    return refuse(msg_special_data_no_memory, s);
  }
  std::fill(fresh->nominal, fresh->nominal + m, 0.0);
  std::fill(fresh->working, fresh->working + m, 0.0);
  if (old && old->asphere_kind == kind) {
    std::copy(old->nominal, old->nominal + std::min<int>(m, old->nominal_count), fresh->nominal);
  }
  free_special_record(old);
  fresh->asphere_kind = static_cast<byte_t>(kind);
  fresh->base_kind = static_cast<std::int16_t>(sub_kind);
  fresh->changed = 1;
  r.asphere_record = fresh;
  item_dimensions_stale = 1;
  return 0;
}

int set_asphere_coefficient(int s, int order, double value) {
  remove_curvature_pickup(s);
  surface_record& r = surface_at(s);
  const asphere_record* a = r.asphere_record;
  if (!a || (a->asphere_kind != 0 && a->asphere_kind != 101)) {
    if (alloc_surface_asphere(s, 0, 0) != 0) return 0;
  }
  asphere_record* rec = r.asphere_record;
  const int term = order / 2;
  if (term < 0 || term >= rec->nominal_count) return -1;
  rec->nominal[term] = value;
  rec->changed = 1;
  return 0;
}

// AD, AE, AF, AG: the terms of order 4, 6, 8 and 10.
int aspheric_coefficient_command() {
  if (ccl_command >= first_diffractive_command && ccl_command <= last_diffractive_command)
    return diffractive_row_command();
  if (ccl_command >= first_asphere_row_command) return asphere_row_command();
  const double v = arg_is_real(0) ? argument_double(0) : 0.0;
  set_asphere_coefficient(current_surface, 4 + 2 * (ccl_command - 682), v);
  if (!flag(flag_lens_echo_off)) echo_entry_real("%s  ", ccl_command, v);
  return setup_unless_command_typed();
}

int second_curvature_command() {
  const int s = current_surface;
  const surface_record& r = surface_at(s);
  const double v = argument_double(0);
  if (r.curvature_kind == 6 && r.group_kind != 2 && r.group_kind != 3) {
    if (ccl_command == cmd_clear_cvx) clear_second_curvature(s);
    return refuse(msg_curvature_held, s);
  }
  if (ccl_command == cmd_cvx || ccl_command == cmd_second_radius) {
    set_second_curvature(s, ccl_command == cmd_cvx ? v : (std::fabs(v) <= tiny ? 0.0 : 1.0 / v));
    echo_entry_real("%s ", ccl_command, v);
  } else if (ccl_command == cmd_clear_cvx) {
    clear_second_curvature(s);
    if (!flag(flag_lens_echo_off)) print_entry_label("%s\n", ccl_command);
  }
  return setup_unless_command_typed();
}

int surface_pfl_command() {
  const int s = current_surface;
  if (s == 0) return refuse(msg_not_on_object_surface, 0);
  {
    quiet_when_generated quiet;
    surface_record& r = surface_at(s);
    if (ccl_command == cmd_delete_pfl) {
      std::free(r.perfect_lens_record);
      r.perfect_lens_record = nullptr;
      if (!flag(flag_lens_echo_off)) print_entry_label("%s\n", ccl_command);
    } else if (ccl_command == cmd_pfl || ccl_command == cmd_pfm) {
      if (!r.perfect_lens_record) {
        r.perfect_lens_record = static_cast<perfect_lens_record*>(std::calloc(1, sizeof(perfect_lens_record)));
        if (!r.perfect_lens_record) return status_no_room;
        set_curvature_data(s, 0, 0, 0.0, 1.0, 0.0);
      }
      const double v = argument_double(0);
      (ccl_command == cmd_pfl ? r.perfect_lens_record->PFL : r.perfect_lens_record->PFM) = v;
      echo_entry_real("%s ", ccl_command, v);
    }
  }
  return setup_unless_command_typed();
}

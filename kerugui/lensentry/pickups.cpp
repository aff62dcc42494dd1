// Pickups (a datum of the current surface follows that of an earlier surface) and paraxial
// solves (the set-up computes a curvature or thickness).

#include <cstdlib>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/brought_rows.h"
#include "lensentry/decentres.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/link_rows.h"
#include "lensentry/pickup_removal.h"

namespace {

constexpr int msg_pickup_on_object = -653, msg_pickup_kind = -677;
constexpr int msg_curvature_variable = -705, msg_thickness_variable = -706;
constexpr int msg_pickup_echo = -554, msg_solve_on_object = -556, msg_tdm_global = -1006;

constexpr int descriptor_ln_second = 751, descriptor_lnm_second = 750, msg_length_second_surface = -3605;

constexpr int var_curvature = 1, var_thickness = 3, var_index = 5, var_dispersion = 6;

enum pickup_kind : int {
  pk_glass = 0,
  pk_cv = 1,
  pk_cvm = 2,
  pk_th = 3,
  pk_thm = 4,
  pk_ln = 5,
  pk_lnm = 6,
  pk_ap = 7,
  pk_td = 10,
  pk_tdm = 11,
  pk_dfc = 12,
};

const char* const pickup_names[] = {"GLA", "CV", "CVM", "TH", "THM", "LN", "LNM", "AP", "", "", "TD", "TDM", "DFC"};

bool nonsequential_inner(const surface_record& r) { return r.group_kind == 1 && r.group_role != 3; }

// The refusal of a pickup of the given kind on surface s, 0 when it is allowed.
int pickup_refusal(int kind, int s, int source) {
  const surface_record& r = surface_at(s);
  const bool typed = !flag(flag_lens_echo_off);
  int found = 0;
  switch (kind) {
    case pk_glass:
      if (typed && find_surface_variable(s, var_index, found)) return msg_glass_variable;
      if (r.medium_kind == 9 || r.medium_kind == 10) return msg_medium_held;
      if (surface_at(source).medium_kind == 4) return msg_mirror_source;
      return 0;
    case pk_cv:
    case pk_cvm:
      if (typed && find_surface_variable(s, var_curvature, found)) return msg_curvature_variable;
      return r.curvature_kind == 6 ? msg_curvature_held : 0;
    case pk_th:
    case pk_thm:
    case pk_ln:
    case pk_lnm:
      if (nonsequential_inner(r)) return msg_inner_member;
      if (typed && find_surface_variable(s, var_thickness, found)) return msg_thickness_variable;
      return r.thickness_kind == 8 ? msg_thickness_held : 0;
    case pk_ap: return r.aperture_kind == 7 ? msg_aperture_held : 0;
    case pk_td:
    case pk_tdm: return kind == pk_tdm && surface_at(source).global_ref_record ? msg_tdm_global : 0;
    case pk_dfc: return 0;
    default: return msg_pickup_kind;
  }
}

void echo_pickup(int kind, int source, int second, double offset, double factor) {
  if (flag(flag_lens_echo_off)) return;
  sink::msg_print(msg_pickup_echo, {pickup_names[kind]});
  sink::print_int3(source);
  if (kind == pk_ln || kind == pk_lnm) {
    sink::print_blanks(1);
    sink::print_int3(second);
  }
  const bool thickness = kind == pk_th || kind == pk_thm;
  if (offset != 0 || (thickness && factor != 1)) {
    sink::print_formatted("  %c ", '+');
    sink::print_number(offset);
  }
  if (thickness && factor != 1) {
    sink::print_formatted("  %c ", '*');
    sink::print_number(factor);
  }
  sink::print_newline();
}

int apply_pickup(int kind, int s, int source, int second, double offset, double factor) {
  surface_record& r = surface_at(s);
  const double values[] = {offset, factor};
  switch (kind) {
    case pk_glass: {
      const int status = set_surface_medium(s, 5, surface_at(source).glass_name, source);
      indices_changed = 1;
      return status;
    }
    case pk_cv:
    case pk_cvm:
      if (r.asphere_record) {
        free_special_record(r.asphere_record);
        r.asphere_record = nullptr;
      }
      r.curvature_kind = static_cast<byte_t>(kind);
      r.curvature_source = static_cast<std::int16_t>(source);
      store_link_values(*curvature_link_row(r), r, values);
      return 0;
    case pk_th:
    case pk_thm:
    case pk_ln:
    case pk_lnm:
      r.thickness_kind = static_cast<byte_t>(kind - 2);
      r.thickness_source = static_cast<std::int16_t>(source);
      r.thickness_source2 = static_cast<std::int16_t>(kind >= pk_ln ? second : 0);
      store_link_values(*thickness_link_row(r), r, values);
      return 0;
    case pk_ap:
      r.aperture_kind = 2;
      r.aperture_source = static_cast<std::int16_t>(source);
      r.AP = 0;
      r.group_flag = 0;
      return 0;
    case pk_td:
    case pk_tdm: {
      decentre_tilt_record* d = ensure_decentre_record(s);
      if (!d) return refuse(msg_special_data_no_memory, s);
      d->ref_surface = static_cast<std::int16_t>(source);
      d->pickup_kind = static_cast<std::int16_t>(kind == pk_td ? 1 : -1);
      return 0;
    }
    case pk_dfc:
      // The set-up copies the source's record into this one.
      if (!r.diffractive_record && !(r.diffractive_record = alloc_diffractive_record(0, 0, nullptr)))
        return refuse(msg_special_data_no_memory, s);
      r.diffractive_record->doe_pickup_source = static_cast<std::int16_t>(source);
      return 0;
    default: return msg_pickup_kind;
  }
}

// 0 with the solve stored, or the refusal.
int solve_refusal(bool curvature, int s) {
  const surface_record& r = surface_at(s);
  int found = 0;
  if (s < 1) return msg_solve_on_object;
  if (curvature) {
    if (!flag(flag_lens_echo_off) && find_surface_variable(s, var_curvature, found)) return msg_curvature_variable;
    return r.curvature_kind == 6 ? msg_curvature_held : 0;
  }
  if (!flag(flag_lens_echo_off) && find_surface_variable(s, var_thickness, found)) return msg_thickness_variable;
  if (r.thickness_kind == 8) return msg_thickness_held;
  return nonsequential_inner(r) ? msg_inner_member : 0;
}

}  // namespace

void remove_curvature_pickup(int s) {
  surface_record& r = surface_at(s);
  if (r.curvature_kind != 1 && r.curvature_kind != 2) return;
  r.curvature_kind = 0;
  r.curvature_value = 0;
  r.curvature_factor = 1.0;
  r.curvature_source = 0;
}

void remove_curvature_solve(int s) {
  surface_record& r = surface_at(s);
  const int k = r.curvature_kind;
  if (k != 3 && k != 4 && (k < 8 || k > 11)) return;
  r.curvature_kind = 0;
  r.curvature_value = 0;
  r.curvature_factor = 1.0;
}

namespace {
void clear_thickness_link(surface_record& r) {
  r.thickness_kind = 0;
  r.thickness_source = r.thickness_source2 = 0;
  r.thickness_value = 0;
  r.thickness_factor = 1.0;
  r.edge_thickness = 0;
}
}  // namespace

void remove_thickness_solve(int s) {
  surface_record& r = surface_at(s);
  if (r.thickness_kind == 5 || r.thickness_kind == 6 || r.thickness_kind == 9) clear_thickness_link(r);
}

void remove_thickness_pickup(int s) {
  surface_record& r = surface_at(s);
  if (r.thickness_kind >= 1 && r.thickness_kind <= 4) clear_thickness_link(r);
}

void fix_aperture_pickup(int s) {
  surface_record& r = surface_at(s);
  if (r.aperture_kind != 2) return;
  r.aperture_kind = 1;
  r.aperture_source = 0;
}

void set_second_curvature(int s, double value) {
  remove_curvature_pickup(s);
  surface_record& r = surface_at(s);
  r.CVX = value;
  const asphere_record* a = r.asphere_record;
  r.toric_axis = a && (a->asphere_kind == 6 || a->asphere_kind == 7) ? 0 : 1;
}

void clear_second_curvature(int s) {
  remove_curvature_pickup(s);
  surface_record& r = surface_at(s);
  r.CVX = 0;
  r.CCX = 0;
  r.toric_axis = 0;
}

int find_surface_variable(int s, int type, int& index) {
  if (!variables) return 0;
  for (int k = 0; k <= last_variable_index; ++k) {
    const variable_record& v = variables[k];
    const bool type_matches = v.type == type || (type == var_index && v.type == var_dispersion);
    if (type_matches && v.surface == s && (v.configuration == 0 || v.configuration == current_configuration)) {
      index = k;
      return 1;
    }
  }
  return 0;
}

int pickup_command() {
  const int s = current_surface;
  if (s < 1) return msg_pickup_on_object;
  const int kind = argument_int(0);
  // A source written from the lens start counts, in rows brought from another lens, in that
  // lens (0 is its object surface); one written back from this surface counts back. Either
  // way, one before the brought surfaces would be the user's own.
  const int written = argument_int(1);
  const int source = written == 0 ? brought_surface(0) : named_surface(s, written);
  if (before_brought_surfaces(source)) return refuse_outside_brought_surfaces();
  if (source < 0 || source >= s) return refuse(msg_pickup_source, s);
  int second = named_surface(s, argument_int(2));
  if ((kind == pk_ln || kind == pk_lnm) && before_brought_surfaces(second)) return refuse_outside_brought_surfaces();
  const double offset = arg_present(3) ? argument_double(3) : 0.0;
  const double factor = arg_present(4) ? argument_double(4) : 1.0;
  quiet_when_generated quiet;
  int status = pickup_refusal(kind, s, source);
  if (status == 0 && (kind == pk_ln || kind == pk_lnm) && (second < source || second > s)) {
    // A length runs from the source to a surface between it and this one: a second surface
    // outside that range is asked again, as it was not given.
    ccl_value asked{};
    asked.type = ccl_type_int;
    if (const int cancelled = ccl_prompt_argument(kind == pk_ln ? descriptor_ln_second : descriptor_lnm_second, asked))
      return cancelled;
    const int answer = asked.type == ccl_type_int ? asked.value.i : static_cast<int>(asked.value.d);
    second = answer <= 0 ? answer + s : answer;
    if (second < source || second > s) {
      sink::msg_format(msg_length_second_surface, {source, s, answer});
      return status_prepared;
    }
  }
  if (status != 0) return refuse(status, s);
  status = apply_pickup(kind, s, source, second, offset, factor);
  if (status != 0) return status;
  echo_pickup(kind, source, second, offset, factor);
  return setup_unless_command_typed();
}

int surface_solve_options_command() {
  const int s = current_surface;
  int command = ccl_command;
  const double v = arg_present(0) ? argument_double(0) : 0.0;
  const double h = command == 645 && arg_present(1) ? argument_double(1) : 0.0;
  if (command == 644) command = 645;
  const double values[] = {v, h};
  quiet_when_generated quiet;
  surface_record& r = surface_at(s);
  if (command >= 636 && command <= 641) {
    const int status = solve_refusal(true, s);
    if (status != 0) return refuse(status, s);
    static const byte_t kinds[] = {3, 4, 8, 9, 10, 11};
    r.curvature_kind = kinds[command - 636];
    r.curvature_source = 0;
    r.curvature_value = 0.0;
    r.curvature_factor = 1.0;
    store_link_values(*curvature_link_row(r), r, values);
  } else if (command >= 642 && command <= 645) {
    const int status = solve_refusal(false, s);
    if (status != 0) return refuse(status, s);
    clear_thickness_link(r);
    r.thickness_kind = static_cast<byte_t>(command == 645 ? 9 : command == 642 ? 5 : 6);
    store_link_values(*thickness_link_row(r), r, values);
  } else if (command == 646) {
    remove_curvature_pickup(s);
    remove_curvature_solve(s);
  } else if (command == 647) {
    remove_thickness_pickup(s);
    remove_thickness_solve(s);
  } else if (command == 648) {
    if (r.coordinate_record) {
      r.coordinate_record->ref_surface = 0;
      r.coordinate_record->pickup_kind = 0;
    }
  }
  if (!flag(flag_lens_echo_off)) {
    if (command == 640 || command == 641 || command >= 646) {
      print_entry_label("%s\n", command);
    } else if (command == 645) {
      print_entry_label("%-3s ", command);
      print_real_field(v);
      print_real_line(h);
    } else {
      echo_entry_real("%-3s ", command, v);
    }
  }
  return setup_unless_command_typed();
}

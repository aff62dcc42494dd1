// The sensitivity analysis: the lens readied once, each selected tolerance applied with
// both signs, the error function and the tolerance operands measured without and with
// re-optimized compensators, and the lens put back as it was.
#include "optimize/tolerance_analysis.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>

#include "base/base.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensfiles/lensfiles.h"
#include "numerics/memory.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_internal.h"
#include "optimize/tolerance_perturbation.h"

tolerance_run_state tolerance_run;
bool tolerance_run_ready = false;
std::vector<double> nominal_node_values;

namespace {

constexpr double tiny = 1e-40;
// The run's copy of the lens as a slot file, for as long as the lens is changed.
constexpr int safety_slot = -1557;
constexpr int msg_no_operands = -3114;

// What the preparation and the compensator clearing change and the end of a run puts back.
struct surface_copy {
  bool had_record;
  surface_tolerances record;
  byte_t curvature_kind;
  double curvature_value, curvature_factor;
};
std::vector<surface_copy> lens_copy;

void copy_lens() {
  lens_copy.assign(static_cast<std::size_t>(image_surface + 1), {});
  for (int s = 0; s <= image_surface; ++s) {
    const surface_record& r = surface_array[s];
    surface_copy& c = lens_copy[static_cast<std::size_t>(s)];
    c.had_record = r.tolerance_record != nullptr;
    if (c.had_record) c.record = *r.tolerance_record;
    c.curvature_kind = r.curvature_kind;
    c.curvature_value = r.curvature_value;
    c.curvature_factor = r.curvature_factor;
  }
}

}  // namespace

void restore_tolerance_lens() {
  for (int s = 0; s <= image_surface && s < static_cast<int>(lens_copy.size()); ++s) {
    surface_record& r = surface_array[s];
    const surface_copy& c = lens_copy[static_cast<std::size_t>(s)];
    if (c.had_record && r.tolerance_record) *r.tolerance_record = c.record;
    if (!c.had_record) r.tolerance_record = mem_free(r.tolerance_record);
    r.curvature_kind = c.curvature_kind;
    r.curvature_value = c.curvature_value;
    r.curvature_factor = c.curvature_factor;
  }
  lens_copy.clear();
  lens_setup();
  restore_lens_slot(safety_slot, 0);
}

namespace {

void clear_kind(surface_tolerances& t, int kind, bool set) {
  t.value[kind] = 0;
  if (set) t.status[kind] = 1;
}

int prepare_lens_for_tolerancing() {
  const std::vector<int> marks = element_marks();
  for (int s = 1; s <= image_surface; ++s)
    if (!ensure_surface_tolerances(s)) return status_no_room;
  for (int s = 1; s <= image_surface; ++s) {
    surface_record& r = surface_array[s];
    surface_tolerances& t = *r.tolerance_record;
    switch (r.curvature_kind) {
      case 3:
      case 4:
      case 8:
      case 9:
      case 10:
      case 11:
        r.curvature_value = 0;
        r.curvature_factor = 1.0;
        r.curvature_kind = 0;
        break;
      default: break;
    }
    if (s < image_surface) fill_default_tolerances(s, marks.data());
    if (r.thickness_kind >= 1 && r.thickness_kind <= 9 && r.thickness_kind != 7) {
      clear_kind(t, tol_THT, true);
      clear_kind(t, tol_DZT, true);
    }
    const bool own_shape =
        r.asphere_record && !(r.asphere_record->asphere_kind <= 1 || r.asphere_record->asphere_kind == 3 ||
                              r.asphere_record->asphere_kind == 10 || r.asphere_record->asphere_kind == 12);
    if (r.toric_axis != 0 || r.table_data || r.curvature_kind == 6 || own_shape) clear_kind(t, tol_IRT, true);
    if (r.curvature_kind == 1 || r.curvature_kind == 2 || r.curvature_kind == 6) {
      clear_kind(t, tol_SPT, true);
      clear_kind(t, tol_IRT, true);
      clear_kind(t, tol_RDT, false);
      clear_kind(t, tol_CCT, false);
    }
    if (r.medium_kind == medium_reflect || r.medium_kind == medium_glass_pickup || r.medium_kind == 9) {
      clear_kind(t, tol_RNT, true);
      clear_kind(t, tol_VNT, true);
    }
    const decentre_tilt_record* d = r.coordinate_record;
    if ((d && d->ref_surface != 0 && d->pickup_kind != 0) || r.curvature_kind == 6)
      for (int k : {tol_TLT, tol_TBT, tol_TCT, tol_DCT, tol_DXT, tol_DZT}) clear_kind(t, k, true);
  }
  for (int k : {tol_CDX, tol_CDY, tol_CAA, tol_CAB, tol_CCA, tol_CCB})
    surface_array[image_surface].tolerance_record->value[k] = 0;
  return lens_setup();
}

// ---- result tables

std::int32_t table_tolops = 0, table_operands = 0;

void free_tables() {
  free_tolerance_results();
  nominal_node_values.clear();
  tolerance_run.nominal_compensator_values.clear();
}

// Tables for every surface, tolerance-operand arrays for today's operands; rebuilt when the
// lens, the operands or the tolerance operands no longer match them.
int prepare_tolerance_results(int tolops) {
  const bool rebuild = image_surface >= tolerance_result_rows || tolerance_results_resize || !tolerance_index_work ||
                       tolops != table_tolops || operand_count != table_operands;
  if (rebuild) {
    free_tables();
    const int rows = image_surface + 1;
    for (tolerance_result*& table : tolerance_results) {
      table = static_cast<tolerance_result*>(mem_alloc(rows, sizeof(tolerance_result)));
      if (!table) {
        free_tables();
        return status_no_room;
      }
      std::memset(static_cast<void*>(table), 0, sizeof(tolerance_result) * static_cast<std::size_t>(rows));
    }
    tolerance_result_rows = rows;
    tolerance_index_work = static_cast<double*>(mem_alloc(std::max(wavelength_capacity, 1), sizeof(double)));
    if (!tolerance_index_work) {
      free_tables();
      return status_no_room;
    }
    nominal_node_values.assign(static_cast<std::size_t>(2 * std::max(operand_count, 1)), 0.0);
    tolerance_results_resize = 0;
    table_tolops = tolops;
    table_operands = operand_count;
    int status = 0;
    if (tolops > 0)
      for (tolerance_result* table : tolerance_results)
        for (int s = 0; s < rows; ++s) {
          table[s].tolop_changes = static_cast<double*>(mem_alloc(4 * tolops, sizeof(double)));
          if (!table[s].tolop_changes) status = status_no_room;
        }
    if (status) return status;
  }
  for (tolerance_result* table : tolerance_results)
    for (int s = 0; s < tolerance_result_rows; ++s) reset_tolerance_result(table[s]);
  tolerance_tables_stale = 0;
  return 0;
}

int prepare_compensator_results() {
  tolerance_run.nominal_compensator_values.assign(static_cast<std::size_t>(last_variable_index + 1), 0.0);
  if (last_variable_index < compensator_result_slots && !compensator_results_stale) return 0;
  free_compensator_results();
  const int n = std::max(last_variable_index + 1, 1);
  for (tolerance_result* table : tolerance_results)
    for (int s = 0; s < tolerance_result_rows; ++s) {
      table[s].plus_compensators = static_cast<double*>(mem_alloc(n, sizeof(double)));
      table[s].minus_compensators = static_cast<double*>(mem_alloc(n, sizeof(double)));
      if (!table[s].plus_compensators || !table[s].minus_compensators) {
        free_compensator_results();
        return status_no_room;
      }
    }
  compensator_result_slots = n;
  compensator_results_stale = 0;
  return 0;
}

// ---- evaluation bracket

void write_nominal_variables() {
  for (int j = 0; j <= last_variable_index; ++j)
    write_variable_value(variables[j], tolerance_run.nominal_compensator_values[static_cast<std::size_t>(j)]);
}

void measure_tolops(double* changes, int slot) {
  if (!changes) return;
  for (int i = 0; i < tolerance_run.tolop_count; ++i)
    changes[4 * i + slot] =
        operands[static_cast<std::size_t>(tolerance_run.tolop_indices[static_cast<std::size_t>(i)])].value -
        tolerance_run.tolop_nominal_values[static_cast<std::size_t>(i)];
}

int compensate() {
  opt_conditions_record& c = conditions();
  const double saved[6] = {c.damping,        c.initial_damping, c.damping_scale, c.derivative_increment,
                           c.penalty_weight, c.stop_change};
  c.damping = 0.001;
  c.initial_damping = 1e-8;
  c.damping_scale = 0.6158;
  c.derivative_increment = 1e-7;
  c.penalty_weight = 1000;
  c.stop_change = 0.01;
  compensating = true;
  const int status = reoptimize_compensators(3, 5);
  compensating = false;
  c.damping = saved[0];
  c.initial_damping = saved[1];
  c.damping_scale = saved[2];
  c.derivative_increment = saved[3];
  c.penalty_weight = saved[4];
  c.stop_change = saved[5];
  return status;
}

// What failed in each entry, kind by kind and surface by surface.
std::vector<tolerance_entry_failures> failure_marks;

tolerance_entry_failures& failure_mark(int kind, int s) {
  const std::size_t at =
      static_cast<std::size_t>(kind) * static_cast<std::size_t>(tolerance_result_rows) + static_cast<std::size_t>(s);
  const std::size_t size =
      static_cast<std::size_t>(tolerance_kind_count) * static_cast<std::size_t>(tolerance_result_rows);
  if (failure_marks.size() != size) failure_marks.assign(size, {});
  return failure_marks[at];
}

bool any_operand_failed() {
  for (int i = 0; i < operand_count; ++i)
    if (operands[static_cast<std::size_t>(i)].failed) return true;
  return false;
}

// One signed pass; false when its set-up or its compensation failed.
// Esc was pressed during a compensation: the run ends as soon as the lens is back.
bool run_stopped = false;

// The compensated change of a pass when compensation cannot help: the change itself, with
// the compensators where they stood.
void keep_uncompensated(tolerance_result& e, bool minus) {
  const int slot = minus ? 1 : 0;
  (minus ? e.minus_compensated : e.plus_compensated) = minus ? e.minus_change : e.plus_change;
  write_nominal_variables();
  for (int i = 0; e.tolop_changes && i < tolerance_run.tolop_count; ++i)
    e.tolop_changes[4 * i + slot + 2] = e.tolop_changes[4 * i + slot];
}

bool run_pass(tolerance_result& e, tolerance_entry_failures& failed, bool minus,
              const std::function<void(bool)>& perturb) {
  perturb(minus);
  const bool ok = lens_setup() == 0;
  double& change = minus ? e.minus_change : e.plus_change;
  double& compensated = minus ? e.minus_compensated : e.plus_compensated;
  double* compensators = minus ? e.minus_compensators : e.plus_compensators;
  const int slot = minus ? 1 : 0;
  const std::uint8_t sign = minus ? 2 : 1;
  bool rays_fail = false;
  if (ok) {
    evaluate_error_function();
    change = shown_error() - tolerance_run.nominal_error_function;
    measure_tolops(e.tolop_changes, slot);
    rays_fail = any_operand_failed();
    if (rays_fail) failed.rays |= sign;
  }
  // Compensators cannot bring back rays that no longer pass the lens.
  if (ok && !rays_fail && last_variable_index >= 0) {
    const int status = compensate();
    if (status == status_cancelled) {
      run_stopped = true;
      write_nominal_variables();
      return false;
    }
    if (status != 0) {
      // The compensators cannot hold the operands (a constraint none of them moves, say):
      // the pass counts as not compensated, and the listing says why.
      failed.compensation |= sign;
      failed.compensation_status = status;
      failed.compensation_text = status == status_prepared ? msg_buffer : std::string();
      keep_uncompensated(e, minus);
    } else {
      evaluate_error_function();
      compensated = shown_error() - tolerance_run.nominal_error_function;
      measure_tolops(e.tolop_changes, slot + 2);
      if (std::fabs(compensated) > std::fabs(change)) keep_uncompensated(e, minus);
    }
    for (int j = 0; compensators && j <= last_variable_index; ++j) {
      const variable_record& v = variables[j];
      compensators[j] = read_variable_value(v.type, v.surface, v.sub_index);
    }
  }
  write_nominal_variables();
  return ok;
}

tolerance_result& entry(int kind, int s) { return tolerance_results[kind][s]; }

// Both passes, then the lens put back and a last set-up. A pass that could not be set up
// makes the entry failed: it is neither listed nor summed. Esc during a compensation ends
// the run.
int bracket(int kind, int s, tolerance_perturbation& p) {
  tolerance_result& e = entry(kind, s);
  tolerance_entry_failures& failed = failure_mark(kind, s);
  failed = {};
  const bool plus_ok = run_pass(e, failed, false, p.set);
  const bool minus_ok = !run_stopped && run_pass(e, failed, true, p.set);
  p.edits.undo();
  const int status = lens_setup();
  if (run_stopped) return status_cancelled;
  e.valid = plus_ok && minus_ok;
  e.done = 1;
  return status;
}

int evaluate_item(int item, int s, int selection) {
  const int kind = item_kind(item);
  tolerance_perturbation p;
  const int status = prepare_perturbation(item, s, selection, p);
  if (status == perturbation_skipped) {
    tolerance_result& e = entry(kind, s);
    reset_tolerance_result(e);
    e.done = 1;
    return 0;
  }
  if (status != 0) return status;
  return bracket(kind, s, p);
}

struct cleared_tolerance {
  int kind;
  bool set;  // the status is set too, so that no default takes the value's place
  const char* name;
};

// The tolerances a compensator of a variable type makes meaningless on its own surface.
std::vector<cleared_tolerance> tolerances_cleared_by(int type) {
  switch (type) {
    case 1: return {{tol_SPT, true, "SPT"}, {tol_RDT, false, "RDT"}};
    case 3: return {{tol_THT, true, "THT"}, {tol_DZT, false, "DZT"}};
    case 5:
    case 6: return {{tol_RNT, true, "RNT"}, {tol_VNT, true, "VNT"}};
    case 7: return {{tol_IRT, true, "IRT"}};
    case 13: return {{tol_DXT, true, "DXT"}};
    case 14: return {{tol_DCT, true, "DCT"}};
    case 16: return {{tol_TLT, true, "TLT"}};
    case 17: return {{tol_TBT, true, "TBT"}};
    default: return {};
  }
}

// Clears them, and keeps for the listings which non-zero tolerances went, so that no row
// goes missing without a word.
void clear_compensated_tolerances() {
  tolerance_run.left_out.clear();
  tolerance_run.no_room.clear();
  for (int j = 0; j <= last_variable_index; ++j) {
    const variable_record& v = variables[j];
    if (v.surface < 1 || v.surface > image_surface) continue;
    const auto clear = [&](int s, const std::vector<cleared_tolerance>& kinds) {
      surface_tolerances& t = *surface_array[s].tolerance_record;
      std::string names;
      for (const cleared_tolerance& c : kinds) {
        if (t.value[c.kind] != 0) names += (names.empty() ? "" : ", ") + std::string(c.name);
        clear_kind(t, c.kind, c.set);
      }
      if (!names.empty()) tolerance_run.left_out.push_back({s, j, names});
    };
    clear(v.surface, tolerances_cleared_by(v.type));
    // The image surface's thickness is the focus: the thickness before it is compensated.
    if (v.type == 3 && v.surface == image_surface && v.surface > 1) clear(v.surface - 1, {{tol_THT, true, "THT"}});
  }
}

void count_tolops() {
  tolerance_run.tolop_indices.clear();
  for (int i = 0; i < operand_count; ++i)
    if (strcasecmp(operands[static_cast<std::size_t>(i)].name, "tolop") == 0) tolerance_run.tolop_indices.push_back(i);
  tolerance_run.tolop_count = static_cast<int>(tolerance_run.tolop_indices.size());
  tolerance_run.tolop_nominal_values.assign(tolerance_run.tolop_indices.size(), 0.0);
}

void take_nominal_values() {
  for (int j = 0; j <= last_variable_index; ++j) {
    const variable_record& v = variables[j];
    tolerance_run.nominal_compensator_values[static_cast<std::size_t>(j)] =
        read_variable_value(v.type, v.surface, v.sub_index);
  }
  evaluate_error_function();
  for (int j = 0; j < 2 * operand_count; ++j)
    nominal_node_values[static_cast<std::size_t>(j)] = operand_nodes[static_cast<std::size_t>(j)].value;
  tolerance_run.nominal_error_function = shown_error();
  for (int i = 0; i < tolerance_run.tolop_count; ++i)
    tolerance_run.tolop_nominal_values[static_cast<std::size_t>(i)] =
        operands[static_cast<std::size_t>(tolerance_run.tolop_indices[static_cast<std::size_t>(i)])].value;
}

// Esc between two evaluations, when the user asked for it to be watched.
bool escape_pressed() { return pref_bool(pref_check_escape) && opt_escape_poll && opt_escape_poll(); }

}  // namespace

int item_kind(int item) {
  constexpr int kinds[item_count + 1] = {-1,      tol_RDT, tol_SPT, tol_IRT, tol_CCT, tol_THT, tol_THT,
                                         tol_DZT, tol_RNT, tol_VNT, tol_DCT, tol_DXT, tol_TLT, tol_TBT,
                                         tol_TCT, tol_CDY, tol_CDX, tol_CAA, tol_CAB, tol_CCA, tol_CCB};
  return item >= 1 && item <= item_count ? kinds[item] : -1;
}

bool item_selected(int item, int selection) {
  if (selection == 29) return item >= 1 && item <= item_count;
  const bool symmetric = item == 1 || item == 2 || (item >= 4 && item <= 9);
  if (selection == 27) return symmetric;
  if (selection == 28) return item >= 1 && item <= item_count && !symmetric;
  return item == selection;
}

bool item_evaluated(int item) { return item >= 1 && item <= item_count; }

bool item_row(int item, int s) {
  if (item == 5) return air_behind(s);
  if (item == 6) return !air_behind(s);
  return true;
}

bool tolerance_item_present(int item) {
  const int kind = item_kind(item);
  if (kind < 0) return false;
  for (int s = 1; s <= image_surface; ++s) {
    const surface_tolerances* t = surface_array[s].tolerance_record;
    if (!t || std::fabs(t->value[kind]) <= tiny || !item_row(item, s)) continue;
    return item != 9 || num_wavelengths >= 3;
  }
  return false;
}

const std::vector<int>& listing_order() {
  static const std::vector<int> order = {1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  return order;
}

int run_tolerance_analysis(int selection) {
  tolerance_run_ready = false;
  // Every figure of the listing is a change of the operands' error function: without
  // operands it would be pages of "--".
  if (operand_count <= 0) return msg_no_operands;
  const std::uint32_t first_evaluation = evaluation_count;
  save_lens_slot(safety_slot);
  copy_lens();
  count_tolops();
  int status = prepare_lens_for_tolerancing();
  if (status == 0) status = prepare_tolerance_results(tolerance_run.tolop_count);
  if (status == 0) status = prepare_compensator_results();
  if (status != 0) {
    restore_tolerance_lens();
    return status;
  }
  tolerance_run_ready = true;
  compensating = false;
  run_stopped = false;
  clear_compensated_tolerances();
  take_nominal_values();
  // Items 5 and 6 share the thickness evaluator, which decides by the medium behind.
  for (int s = 1; s <= image_surface; ++s)
    for (int item = 1; item <= item_count; ++item) {
      if (item == 6) continue;
      const bool wanted =
          item == 5 ? item_selected(5, selection) || item_selected(6, selection) : item_selected(item, selection);
      if (!wanted || entry(item_kind(item), s).done) continue;
      if (escape_pressed()) {
        restore_tolerance_lens();
        tolerance_run_ready = false;
        return status_cancelled;
      }
      status = evaluate_item(item, s, selection);
      // Left out where the lens has no room for its dummy surfaces: the listings say so.
      if (status == perturbation_no_room) {
        tolerance_run.no_room.emplace_back(s, item);
        status = 0;
      }
      if (status == status_cancelled) {
        restore_tolerance_lens();
        tolerance_run_ready = false;
        return status_cancelled;
      }
    }
  tolerance_run.evaluations = evaluation_count - first_evaluation;
  return status;
}

tolerance_entry_failures tolerance_failures(int kind, int s) {
  if (kind < 0 || kind >= tolerance_kind_count || s < 0 || s >= tolerance_result_rows) return {};
  return failure_mark(kind, s);
}

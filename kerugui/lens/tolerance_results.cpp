// The result tables of the sensitivity analysis: clearing, freeing and summing entries.
#include <cmath>

#include "lens/lens_globals.h"
#include "numerics/memory.h"
#include "lens/tolerance_records.h"

tolerance_result* tolerance_results[tolerance_kind_count] = {};
std::int32_t tolerance_result_rows = 0;
std::int32_t compensator_result_slots = 0;
byte_t tolerance_results_resize = 1;
byte_t compensator_results_stale = 1;
tolerance_statistics_sums tolerance_statistics = {};

void reset_tolerance_result(tolerance_result& entry) {
  entry.plus_change = entry.minus_change = entry.plus_compensated = entry.minus_compensated = 0;
  entry.done = entry.valid = 0;
}

void reset_tolerance_entry(int kind, int s) {
  if (kind < 0 || kind >= tolerance_kind_count || !tolerance_results[kind]) return;
  if (s >= 0 && s < tolerance_result_rows) reset_tolerance_result(tolerance_results[kind][s]);
}

void reset_fringe_entries() {
  for (int s = 1; s <= image_surface; ++s) {
    reset_tolerance_entry(tol_SPT, s);
    reset_tolerance_entry(tol_IRT, s);
  }
}

void free_compensator_results() {
  for (tolerance_result* table : tolerance_results) {
    if (!table) continue;
    for (int s = 0; s < tolerance_result_rows; ++s) {
      table[s].plus_compensators = mem_free(table[s].plus_compensators);
      table[s].minus_compensators = mem_free(table[s].minus_compensators);
    }
  }
  compensator_result_slots = 0;
  compensator_results_stale = 1;
}

void free_tolerance_results() {
  for (tolerance_result*& table : tolerance_results) {
    if (!table) continue;
    for (int s = 0; s < tolerance_result_rows; ++s) {
      table[s].tolop_changes = mem_free(table[s].tolop_changes);
      table[s].plus_compensators = mem_free(table[s].plus_compensators);
      table[s].minus_compensators = mem_free(table[s].minus_compensators);
    }
    table = mem_free(table);
  }
  tolerance_result_rows = 0;
  compensator_result_slots = 0;
  compensator_results_stale = 1;
  tolerance_results_resize = 1;
  tolerance_index_work = mem_free(tolerance_index_work);
}

namespace {

// One (plus, minus) pair into a positive, negative and squared sum: a pair of one sign
// counts its larger change once, a pair of both signs counts each in its own sum.
void add_pair(double p, double m, double& positive, double& negative, double& squares) {
  if (p >= 0 && m >= 0) {
    positive += std::fmax(p, m);
  } else if (p < 0 && m < 0) {
    negative += std::fmin(p, m);
  } else if (p >= 0) {
    positive += p;
    negative += m;
  } else {
    positive += m;
    negative += p;
  }
  squares += std::fabs(p) > std::fabs(m) ? p * p : m * m;
}

}  // namespace

void accumulate_tolerance_statistics(const tolerance_result& entry, int tolops) {
  tolerance_statistics_sums& t = tolerance_statistics;
  const bool compensated = last_variable_index >= 0;
  add_pair(entry.plus_change, entry.minus_change, t.positive, t.negative, t.squares);
  if (compensated)
    add_pair(entry.plus_compensated, entry.minus_compensated, t.positive_compensated, t.negative_compensated,
             t.squares_compensated);
  if (!entry.tolop_changes) return;
  for (int i = 0; i < tolops; ++i) {
    const double* c = entry.tolop_changes + 4 * i;
    if (t.operand_sums[0]) add_pair(c[0], c[1], t.operand_sums[0][i], t.operand_sums[1][i], t.operand_sums[2][i]);
    if (compensated && t.operand_sums[3])
      add_pair(c[2], c[3], t.operand_sums[3][i], t.operand_sums[4][i], t.operand_sums[5][i]);
  }
}

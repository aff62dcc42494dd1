// The sensitivity analysis run that both tolerance listings share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Items 1..20 stand for one tolerance kind each (THT split in 5, air behind, and 6, glass
// behind); 27, 28 and 29 are groups.
constexpr int item_count = 20;
int item_kind(int item);
bool item_selected(int item, int selection);
// Whether the analysis has an evaluator for the item.
bool item_evaluated(int item);
// Whether a surface carries a non-zero tolerance of the item's kind (item 9 needs three
// wavelengths).
bool tolerance_item_present(int item);
// Whether surface s belongs in item's rows (items 5 and 6 by the medium behind it).
bool item_row(int item, int s);
// The items of a listing in their printed order (6 before 5).
const std::vector<int>& listing_order();

// Tolerances a compensator cleared on a surface: the surface, the variable's index and the
// names of the tolerances, apart by commas.
struct compensated_tolerances {
  int surface;
  int variable;
  std::string names;
};

struct tolerance_run_state {
  int tolop_count = 0;
  std::vector<int> tolop_indices;
  std::vector<double> tolop_nominal_values;
  std::vector<double> nominal_compensator_values;
  double nominal_error_function = 0;
  std::vector<compensated_tolerances> left_out;
  // (surface, item) of the tolerances left out for want of room for their dummy surfaces.
  std::vector<std::pair<int, int>> no_room;
  // Error-function evaluations of the run, those of the compensator runs included.
  std::uint32_t evaluations = 0;
};
extern tolerance_run_state tolerance_run;
// The last run got past its preparation: its tables may be listed.
extern bool tolerance_run_ready;
extern std::vector<double> nominal_node_values;

// What failed on the lens perturbed for the entry of the kind on surface s in the last run,
// each as bit 0 with the plus tolerance and bit 1 with the minus one.
struct tolerance_entry_failures {
  // Rays of an operand failed: the entry's changes measure the failure's stand-in value,
  // not the tolerance.
  std::uint8_t rays = 0;
  // The compensators could not be re-optimized, the optimizer's status (a message number)
  // saying why: the pass's compensated change is its change, the compensators at their
  // nominal values.
  std::uint8_t compensation = 0;
  int compensation_status = 0;
  // The optimizer's own words where it prepared them (the constraint it names).
  std::string compensation_text;
};
tolerance_entry_failures tolerance_failures(int kind, int s);

// Prepares the lens and the tables and evaluates every selected entry; 0 (or the last
// evaluator's status) or a failure status, after which the lens is already back.
int run_tolerance_analysis(int selection);
// After the listing of a run: the solves, records and tolerances the preparation changed
// come back as they were before it.
void restore_tolerance_lens();

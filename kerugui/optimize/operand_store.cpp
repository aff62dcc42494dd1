// The operand store: records and their node pairs, defining, inserting and deleting with
// the renumbering of operand references, the operand row and the lens-file block.
#include <cstdio>
#include <cstring>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "textout/textout.h"

// Keeps the operands in two parallel arrays of fixed capacity: record i goes with nodes 2i and
// 2i+1, and operand_count says how many are in use. A node of kind 10 holds in code the zero-based
// index of an operand that must come before its own. insert_blank_operand and remove_operand_at
// move both arrays together, then correct those indexes and clear operands_ordered so that the
// next evaluation orders afresh. allocate_operands has to succeed before anything is stored. The
// listing and lens-file rows are built from the same arrays.
std::vector<operand_record> operands;
std::vector<operand_node> operand_nodes;
int operand_count = 0;
int operand_capacity = 0;
int next_operand_number = 1;
bool operands_ordered = false;
std::uint8_t operand_list_all = 1;
std::uint8_t operand_list_values = 0;

operand_record blank_operand_record() {
  operand_record r{};
  r.weight = 1.0;
  return r;
}

int allocate_operands() {
  // Once room is held, later calls return here. After a failed allocation both arrays are empty
  // and the capacity is still 0, so the next call tries again.
  if (operand_capacity > 0) return 0;
  int capacity = pref_int(pref_max_operands);
  if (capacity <= 0) {
    capacity = 300;
    set_pref_int(pref_max_operands, capacity);
  }
  try {
    operands.assign(std::size_t(capacity), blank_operand_record());
    operand_nodes.assign(std::size_t(2 * capacity), blank_operand_node());
  } catch (const std::bad_alloc&) {
    operands.clear();
    operand_nodes.clear();
    return status_no_room;
  }
  operand_capacity = capacity;
  return 0;
}

namespace {

// Adds delta to the references to index at_or_above and higher, looking only at nodes from
// from_operand to the end. It goes by operand_count, so callers must set the new count first.
void shift_references(int from_operand, int at_or_above, int delta) {
  for (int k = 2 * from_operand; k < 2 * operand_count; ++k) {
    operand_node& n = operand_nodes[std::size_t(k)];
    if (n.kind == 10 && n.code >= at_or_above) n.code += delta;
  }
}

bool is_bracket(const operand_node& first) { return first.kind == 9 || first.kind == 11; }

}  // namespace

int insert_blank_operand(int i) {
  if (operand_count >= operand_capacity) return opt_store_full;
  ++operand_count;
  // Copies from the end down so that no row is overwritten before it has moved. The index i may
  // run from 0 to the old count, where nothing moves and the blank is appended.
  for (int k = operand_count - 1; k > i; --k) {
    operands[std::size_t(k)] = operands[std::size_t(k - 1)];
    operand_nodes[std::size_t(2 * k)] = operand_nodes[std::size_t(2 * k - 2)];
    operand_nodes[std::size_t(2 * k + 1)] = operand_nodes[std::size_t(2 * k - 1)];
  }
  // Inserting at index 2 turns a reference to 3 into 4. Rows before the gap need no look, since a
  // reference names an earlier operand.
  shift_references(i + 1, i, 1);
  if (next_operand_number < operand_capacity) ++next_operand_number;
  operands[std::size_t(i)] = blank_operand_record();
  operand_nodes[std::size_t(2 * i)] = operand_nodes[std::size_t(2 * i + 1)] = blank_operand_node();
  operands_ordered = false;
  return 0;
}

// Needs an existing index that no node refers to any more. The shift lowers only indexes above i:
// with index 1 removed, 3 becomes 2 and 0 stays, but a leftover reference to 1 would silently name
// the row that moved in.
void remove_operand_at(int i) {
  for (int k = i; k + 1 < operand_count; ++k) {
    operands[std::size_t(k)] = operands[std::size_t(k + 1)];
    operand_nodes[std::size_t(2 * k)] = operand_nodes[std::size_t(2 * k + 2)];
    operand_nodes[std::size_t(2 * k + 1)] = operand_nodes[std::size_t(2 * k + 3)];
  }
  --operand_count;
  if (next_operand_number > 1) --next_operand_number;
  shift_references(i, i + 1, -1);
  operands_ordered = false;
}

// The number n counts from 1. Text and references are checked on local nodes before any operand
// changes, so a refused definition leaves the set as it was. Mode 3 inserts before operand n;
// otherwise an existing operand is replaced in place, and n = operand_count + 1 appends.
int store_operand(int n, int mode, const char* text, double weight, const char* name) {
  if (int status = allocate_operands()) return status;
  if (std::strlen(name) > operand_name_limit || std::strchr(name, '"')) {
    msg_format(opt_name_too_long, {static_cast<int>(operand_name_limit)});
    return status_prepared;
  }
  if (std::strlen(text) > operand_text_limit) {
    msg_format(opt_definition_too_long, {static_cast<int>(operand_text_limit)});
    return status_prepared;
  }
  const int i = n - 1;
  // Numbers run without gaps: a new operand takes at most the next free number.
  if (i < 0 || i > operand_count) return opt_no_operand;
  operand_node a{}, b{};
  if (int status = compile_operand_definition(a, b, text)) return status;
  // A reference names an earlier operand; anything else could not be evaluated in order.
  for (const operand_node* node : {&a, &b})
    if (node->kind == 10 && node->code >= i) return opt_bad_definition;
  // A bracket row takes no second term, and its weight of 0 makes evaluate_error_function pass
  // over it.
  if (is_bracket(a)) {
    a.op = b.op = 0;
    b.kind = 0;
    weight = 0;
  }
  if (mode == 3 || i >= operand_count) {
    if (const int status = insert_blank_operand(i); status != 0) return status;
    if (i != operand_count - 1) msg_print(-2928);
  }
  operand_record& r = operands[std::size_t(i)];
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.value = r.saved_value = 0;
  r.failed = 0;
  r.kind = 0;
  r.target = 0;
  r.weight = weight;
  r.active = 1;
  operand_nodes[std::size_t(2 * i)] = a;
  operand_nodes[std::size_t(2 * i + 1)] = b;
  operands_ordered = false;
  return 0;
}

int delete_operand(int n) {
  const int i = n - 1;
  if (i < 0 || i >= operand_count) return opt_no_operand;
  // The scan starts after the operand because only later ones can refer to it. One reference is
  // enough to refuse, before anything moves.
  for (int k = 2 * (i + 1); k < 2 * operand_count; ++k) {
    const operand_node& node = operand_nodes[std::size_t(k)];
    if (node.kind == 10 && node.code == i) return opt_referenced;
  }
  remove_operand_at(i);
  print_formatted("%c %-2d ", 'O', n);
  msg_print(-2929);
  print_newline();
  return 0;
}

// "O %-2d ", " C" or " M", the weight or target (a blank and eleven characters),
// " %-10s" with the name; with values the value, a blank and the contribution "%6.2f", then
// " %-27s" with the definition; without them " %-46s".
const column_layout operand_value_rows{
    "operands listing with values",
    {{0, -2949}},
    "O [ 0-9]",
    {{"N", 4}, {"M/C", 4}, {"WT/TARGET", 11}, {"NAME", 11}, {"VALUE", 12}, {"CONTRIB", 7}, {"DEFINITION", 28}}};
const column_layout operand_rows{"operands listing",
                                 {{0, -2948}},
                                 "O [ 0-9]",
                                 {{"N", 4}, {"M/C", 4}, {"WT/TARGET", 11}, {"NAME", 11}, {"DEFINITION", 47}}};

void print_operand_row(int i) {
  const operand_record& r = operands[std::size_t(i)];
  print_formatted("O %-2d ", i + 1);
  print_text(r.kind == 1 ? " C" : " M");
  const double w = r.kind == 1 ? r.target : (r.weight > 0 ? r.weight : 0);
  print_real_field(w);
  print_formatted(" %-10s", r.name);
  const std::string text = operand_definition_text(i);
  if (operand_list_values) {
    print_real_field(r.value);
    print_blanks(1);
    const double e = error_function_sums.error_sum, W = error_function_sums.weight_sum;
    const bool plain = conditions().plain_sum;
    const double eff = r.kind == 1 || (r.failed && conditions().zero_failed_weights) ? 0 : w;
    double share = 0;
    // Without plain_sum the error was divided by the weight sum, so W * e restores the total.
    // Weight 3 and value 0.1 in a total of 0.07 give 42.86 percent. A bound penalty is part of e,
    // so the shares can then add up to less than 100.
    if (e > 0 && (plain || W > 0)) share = 100 * eff * r.value * r.value / (plain ? e : W * e);
    if (share == 0 && !pref_bool(pref_print_zero)) {
      print_text("   -- ");
    } else {
      record_number_field(share);
      print_formatted("%6.2f", share);
    }
    // A text of 30 characters is cut to 24 and three dots, which fills the 27-character column
    // exactly.
    const std::string shown = text.size() > 27 ? text.substr(0, 24) + "..." : text;
    print_formatted(" %-27s", shown.c_str());
  } else {
    print_formatted(" %-46s", text.c_str());
  }
  print_newline();
}

std::vector<std::string> operand_block_rows() {
  std::vector<std::string> rows;
  int written = 0;
  for (int i = 0; i < operand_count; ++i) {
    if (operand_nodes[std::size_t(2 * i)].kind == 0) continue;
    const operand_record& r = operands[std::size_t(i)];
    // The number comes from written, not from i, so the rows count up without gaps even after a
    // blank operand was skipped.
    std::string row = "O " + std::to_string(++written) + " " + ccl_quoted_text(operand_definition_text(i));
    if (r.kind == 1) row += " CON " + round_trip_number(r.target);
    else row += " " + round_trip_number(r.weight);
    row += " " + ccl_quoted_text(r.name);
    rows.push_back(row);
  }
  if (rows.empty()) return rows;
  rows.insert(rows.begin(), "OPE NEW");
  rows.emplace_back("END");
  return rows;
}

std::vector<std::string> variable_block_rows() {
  std::vector<std::string> rows;
  int written = 0;
  // A null array gives no rows, and entries of type 0 are left out. With nothing to write, the
  // heading and END are dropped as well.
  for (int k = 0; variables && k <= last_variable_index; ++k) {
    const variable_record& v = variables[k];
    if (v.type == 0) continue;
    std::string row = "V " + std::to_string(++written) + " " + std::to_string(v.surface) + " " +
                      std::to_string(v.configuration) + " " + v.name;
    for (const double x : {v.lower_bound, v.upper_bound, v.damping_weight, v.step}) row += " " + round_trip_number(x);
    rows.push_back(row);
  }
  if (rows.empty()) return rows;
  rows.insert(rows.begin(), "VAR NEW");
  rows.emplace_back("END");
  return rows;
}

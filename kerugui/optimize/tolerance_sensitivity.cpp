// The sensitivity and inverse-sensitivity listings with their totals, and the commands
// that run them.
#include <cmath>
#include <vector>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/opt_internal.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_analysis.h"
#include "optimize/tolerance_builtins.h"
#include "optimize/tolerance_internal.h"
#include "textout/textout.h"

namespace {

constexpr double tiny = 1e-40;
// The command-table rows of the two listings.
constexpr int cmd_sensitivity = 867, cmd_inverse_sensitivity = 868;
constexpr int msg_no_such_listing = -3640, msg_rays_fail = -3641, msg_compensated_tolerances = -3297;
constexpr int msg_compensation_fails = -3642, msg_uncompensated_totals = -3643, msg_no_room_left_out = -3858;
constexpr int msg_compensated_column = -3857;
constexpr double uniform_factor = 0.5773502691896258;
constexpr double truncated_gaussian_factor = 0.4398128305171199;

int item_heading(int item) {
  constexpr int headings[item_count + 1] = {0,     -3272, -3279, -3280, -3403, -3369, -3281, -3370, -3282, -3404, -3283,
                                            -3292, -3284, -3293, -3633, -3371, -3412, -3372, -3413, -3373, -3414};
  return headings[item];
}

bool has_variables() { return last_variable_index >= 0; }

// "%3d" with the surface, two blanks and the tolerance in eleven characters, then the
// changes for the plus and the minus tolerance (eleven characters after two and three
// blanks) and, with variables, the compensated changes (after five and three).
const std::vector<layout_column> change_columns{{"SRF", 3},    {"TOLERANCE", 13},        {"CHANGE PLUS", 13},
                                                {"MINUS", 14}, {"COMPENSATED PLUS", 16}, {"MINUS", 14}};
const std::vector<layout_column> plain_change_columns{{"SRF", 3}, {"TOLERANCE", 13}, {"PLUS", 13}, {"MINUS", 14}};
const std::vector<layout_column> operand_change_columns{
    {"SRF", 3}, {"TOLERANCE", 13}, {"OPERAND PLUS", 13}, {"CHANGE MINUS", 14}, {"COMPENSATED PLUS", 16}, {"MINUS", 14}};
const std::vector<layout_column> plain_operand_change_columns{
    {"SRF", 3}, {"TOLERANCE", 13}, {"OPERAND PLUS", 13}, {"CHANGE MINUS", 14}};
constexpr std::string_view change_row_start = " {0,2}\\d{1,3}  ";
const column_layout change_rows{"sensitivity", {{0, -3273, 0, true}, {0, -3274}}, change_row_start, change_columns};
const column_layout plain_change_rows{
    "sensitivity without variables", {{0, -3378, 0, true}, {0, -3379}}, change_row_start, plain_change_columns};
const column_layout operand_change_rows{
    "tolerance operand sensitivity", {{0, -3491, 0, true}, {0, -3274}}, change_row_start, operand_change_columns};
const column_layout plain_operand_change_rows{"tolerance operand sensitivity without variables",
                                              {{0, -3492, 0, true}, {0, -3379}},
                                              change_row_start,
                                              plain_operand_change_columns};
// "%3d" with the surface, six blanks and the inverse tolerance in eleven characters, then
// with variables five blanks and the compensated one.
const column_layout inverse_rows{
    "inverse sensitivity", {{0, -3291}}, change_row_start, {{"SRF", 3}, {"TOLERANCE", 17}, {"COMPENSATED", 16}}};
const column_layout plain_inverse_rows{
    "inverse sensitivity without variables", {{0, -3380}}, change_row_start, {{"SRF", 3}, {"TOLERANCE", 17}}};

// The totals: each estimate's name in twenty-two characters, then as a change row its value
// and, with variables, the compensated one. The worst case comes first, then the statistical
// estimates under a line of their own.
constexpr std::string_view totals_row_start = "[A-Z][a-z]+[ a-zA-Z]*( {2,}|$)";
constexpr int estimate_width = 22;
const column_layout totals_rows{"tolerance totals",
                                {{0, -3294}},
                                totals_row_start,
                                {{"ESTIMATE", estimate_width}, {"CHANGE", 12}, {"COMPENSATED", 16}}};
const column_layout plain_totals_rows{"tolerance totals without variables",
                                      {{0, -3295}},
                                      totals_row_start,
                                      {{"ESTIMATE", estimate_width}, {"CHANGE", 12}}};
// A blank, the variable's name with "%-4s ", its surface with "%3d", then the mean, the
// standard deviation, the largest change and the root sum of squares after two blanks each.
const column_layout compensator_rows{
    "compensator statistics",
    {{0, -3296}},
    " [A-Z][A-Z0-9]{0,4} +\\d{1,3}  ",
    {{"VAR", 6}, {"SRF", 3}, {"MEAN", 13}, {"DEVIATION", 13}, {"LARGEST", 13}, {"RSS", 13}}};

void print_headings(const column_layout& with_variables, const column_layout& without) {
  print_column_headings(has_variables() ? with_variables : without);
  print_newline();
}

void message_line(int n) {
  msg_print(n);
  print_newline();
}

// The tolerances a compensator took out of the run: their rows are missing, and this says why.
// The notes before the sections: what the COMPENSATED column holds, the tolerances the
// compensators cleared, and those left out.
void print_run_notes() {
  if (has_variables()) {
    msg_print(msg_compensated_column, {});
    print_newline();
  }
  for (const compensated_tolerances& c : tolerance_run.left_out) {
    const variable_record& v = variables[c.variable];
    msg_print(msg_compensated_tolerances, {c.surface, c.names.c_str(), v.name, v.surface});
    print_newline();
  }
  for (const auto& [s, item] : tolerance_run.no_room) {
    msg_print(msg_no_room_left_out, {s, sink::msg_text(item_heading(item)), pref_int(pref_max_surfaces)});
    print_newline();
  }
}

bool section_shown(int item, int selection) {
  if (!item_selected(item, selection)) return false;
  return item == selection || (item_evaluated(item) && tolerance_item_present(item));
}

const tolerance_result* shown_entry(int item, int s) {
  const int kind = item_kind(item);
  if (!tolerance_results[kind] || s >= tolerance_result_rows || !item_row(item, s)) return nullptr;
  const tolerance_result& e = tolerance_results[kind][s];
  return e.valid ? &e : nullptr;
}

double tolerance_value(int item, int s) {
  const surface_tolerances* t = surface_array[s].tolerance_record;
  return t ? t->value[item_kind(item)] : 0;
}

// The tolerance with trailing zeros blanked, the user's setting kept.
void print_trimmed_tolerance(double x) {
  const bool trimmed = pref_bool(pref_trim_numeric_output);
  set_pref_bool(pref_trim_numeric_output, true);
  print_number(x);
  set_pref_bool(pref_trim_numeric_output, trimmed);
}

// An entry whose rays failed is said in a line of its own, with no change: the change would
// be the failure's stand-in value.
int rays_failed(int item, int s) { return tolerance_failures(item_kind(item), s).rays & 3; }
// The passes whose compensation failed: their compensated figures are no compensation.
int compensation_failed(int item, int s) { return tolerance_failures(item_kind(item), s).compensation & 3; }

constexpr const char* signs[] = {"", "plus", "minus", "plus and minus"};

void print_failed_row(int item, int s) {
  msg_print(msg_rays_fail, {s, tolerance_value(item, s), signs[rays_failed(item, s)]});
  print_newline();
}

// Under the row: which compensation failed and the optimizer's word for why.
void print_compensation_failure(int item, int s) {
  if (!compensation_failed(item, s)) return;
  const tolerance_entry_failures failures = tolerance_failures(item_kind(item), s);
  const std::string why = failures.compensation_text.empty() ? std::string(sink::msg_text(failures.compensation_status))
                                                             : failures.compensation_text;
  msg_print(msg_compensation_fails, {signs[compensation_failed(item, s)], why});
  print_newline();
}

// A compensated figure in its eleven characters, or the word where compensation failed (the
// value table keeps the figure that counts in the totals).
void print_compensated(double x, bool failed) {
  if (!failed) {
    print_number(x);
    return;
  }
  record_number_field(x);
  print_formatted("%11s", "failed");
}

// failed: the compensation of the plus (bit 0) and the minus (bit 1) pass failed.
void print_changes(int s, double tolerance, const double four[4], int failed) {
  print_formatted("%3d", s);
  print_blanks(2);
  print_trimmed_tolerance(tolerance);
  print_blanks(2);
  print_number(four[0]);
  print_blanks(3);
  print_number(four[1]);
  if (has_variables()) {
    print_blanks(5);
    print_compensated(four[2], failed & 1);
    print_blanks(3);
    print_compensated(four[3], failed & 2);
  }
  print_newline();
}

void print_operand_title(int i) {
  const int index = tolerance_run.tolop_indices[static_cast<std::size_t>(i)];
  msg_print(-3475, {i + 1, index + 1});
  print_formatted("%s", operand_definition_text(index).c_str());
  print_newline();
}

void print_sensitivity_section(int item, int selection) {
  message_line(item_heading(item));
  print_headings(change_rows, plain_change_rows);
  for (int s = 1; s <= image_surface; ++s)
    if (const tolerance_result* e = shown_entry(item, s)) {
      const double four[4] = {e->plus_change, e->minus_change, e->plus_compensated, e->minus_compensated};
      if (rays_failed(item, s)) {
        print_failed_row(item, s);
        continue;
      }
      print_changes(s, tolerance_value(item, s), four, compensation_failed(item, s));
      print_compensation_failure(item, s);
    }
  for (int i = 0; i < tolerance_run.tolop_count; ++i) {
    print_newline();
    print_newline();
    print_operand_title(i);
    msg_print(-3476);
    print_blanks(1);
    print_number(tolerance_run.tolop_nominal_values[static_cast<std::size_t>(i)]);
    print_newline();
    print_headings(operand_change_rows, plain_operand_change_rows);
    for (int s = 1; s <= image_surface; ++s)
      if (const tolerance_result* e = shown_entry(item, s); e && rays_failed(item, s))
        print_failed_row(item, s);
      else if (e && e->tolop_changes)
        print_changes(s, tolerance_value(item, s), e->tolop_changes + 4 * i, compensation_failed(item, s));
  }
  if (tolerance_run.tolop_count > 0 && selection >= 27) {
    print_newline();
    message_line(-3395);
  }
}

void print_total_line(int message, double plain, double compensated) {
  sink::print_label(message, estimate_width + 1);
  print_number(plain);
  if (has_variables()) {
    print_blanks(5);
    print_number(compensated);
  }
  print_newline();
}

void print_totals(double pos, double neg, double sq, double pos_c, double neg_c, double sq_c) {
  const tolerance_totals a = totals_of(pos, neg, sq), b = totals_of(pos_c, neg_c, sq_c);
  print_total_line(-3277, a.worst, b.worst);
  message_line(-3278);
  print_total_line(-3285, a.root_sum_of_squares, b.root_sum_of_squares);
  print_total_line(-3286, a.uniform, b.uniform);
  print_total_line(-3287, a.truncated_gaussian, b.truncated_gaussian);
}

void print_sensitivity_totals(int selection) {
  const int n = tolerance_run.tolop_count;
  std::vector<double> sums[6];
  tolerance_statistics = {};
  for (int k = 0; k < 6; ++k) {
    sums[k].assign(static_cast<std::size_t>(n), 0.0);
    tolerance_statistics.operand_sums[k] = n > 0 ? sums[k].data() : nullptr;
  }
  bool uncompensated = false;
  for (int item : listing_order()) {
    if (!item_selected(item, selection)) continue;
    for (int s = 1; s <= image_surface; ++s)
      if (const tolerance_result* e = shown_entry(item, s); e && !rays_failed(item, s)) {
        accumulate_tolerance_statistics(*e, n);
        uncompensated |= compensation_failed(item, s) != 0;
      }
  }
  if (uncompensated) message_line(msg_uncompensated_totals);
  message_line(has_variables() ? -3276 : -3377);
  print_headings(totals_rows, plain_totals_rows);
  const tolerance_statistics_sums& t = tolerance_statistics;
  print_totals(t.positive, t.negative, t.squares, t.positive_compensated, t.negative_compensated,
               t.squares_compensated);
  for (int i = 0; i < n; ++i) {
    print_newline();
    print_operand_title(i);
    print_headings(totals_rows, plain_totals_rows);
    const auto at = [&](int k) { return sums[k][static_cast<std::size_t>(i)]; };
    print_totals(at(0), at(1), at(2), at(3), at(4), at(5));
  }
  for (double*& p : tolerance_statistics.operand_sums) p = nullptr;
}

void print_compensator_statistics(int selection) {
  message_line(-3275);
  print_column_headings(compensator_rows);
  print_newline();
  for (int j = 0; j <= last_variable_index; ++j) {
    const double nominal = tolerance_run.nominal_compensator_values[static_cast<std::size_t>(j)];
    int n = 0;
    double sum_p2 = 0, sum_m2 = 0, sum = 0, sum2 = 0, largest = 0;
    for (int s = 1; s <= image_surface; ++s)
      for (int item = 1; item <= item_count; ++item) {
        if (!item_selected(item, selection)) continue;
        const tolerance_result* e = shown_entry(item, s);
        if (!e || rays_failed(item, s) || !e->plus_compensators || !e->minus_compensators) continue;
        const double dp = e->plus_compensators[j] - nominal, dm = e->minus_compensators[j] - nominal;
        ++n;
        sum_p2 += dp * dp;
        sum_m2 += dm * dm;
        sum += dp + dm;
        sum2 += dp * dp + dm * dm;
        largest = std::fmax(largest, std::fmax(std::fabs(dp), std::fabs(dm)));
      }
    double mean = 0, deviation = 0, rss = 0;
    if (n > 0) {
      mean = sum / (2 * n);
      const double q = sum2 / (2 * n);
      deviation = q - mean * mean < 0 ? 0 : std::sqrt(q - mean * mean);
      rss = std::sqrt(std::fmax(sum_p2, sum_m2));
    }
    const variable_record& v = variables[j];
    print_blanks(1);
    print_formatted("%-4s ", v.name);
    print_formatted("%3d", v.surface);
    for (double x : {mean, deviation, largest, rss}) {
      print_blanks(2);
      print_number(x);
    }
    print_newline();
  }
}

// The tolerance of an inverse row: a default fringe count counts over the class's test
// plate and is rescaled to the whole aperture by the ratio of the sags.
double inverse_row_tolerance(int item, int s) {
  double t = tolerance_value(item, s);
  const int kind = item_kind(item);
  const surface_record& r = surface_array[s];
  if ((item != 2 && item != 3) || !r.tolerance_record || r.tolerance_record->status[kind] != 0) return t;
  const double d = fringe_test_plate_mm(diameter_class(std::fabs(r.AP) * lens_unit_mm)) / lens_unit_mm;
  if (std::fabs(d) < tiny) return t;
  double factor = 4 * r.AP * r.AP / (d * d);  // the limit of the sag ratio for a flat surface
  if (std::fabs(r.CV) >= tiny) {
    // 1 - sqrt(1 - q^2) as q^2 / (1 + sqrt(1 - q^2)): on a nearly flat surface the
    // difference would keep none of its digits.
    const auto sag_ratio = [](double q) {
      const double u = 1 - q * q;
      return u <= 0 ? -1 : q * q / (1 + std::sqrt(u));
    };
    const double l = sag_ratio(0.5 * d * r.CV), m = sag_ratio(r.CV * r.AP);
    if (l > 0 && m > 0) factor = m / l;
  }
  return std::fabs(factor - 1) > tiny ? t * factor : t;
}

void print_inverse_sensitivity_section(int item) {
  message_line(item_heading(item));
  print_blanks(has_variables() ? 16 : 7);
  message_line(-3290);
  print_headings(inverse_rows, plain_inverse_rows);
}

int print_inverse_rows(int item, double allowed) {
  int printed = 0;
  for (int s = 1; s <= image_surface; ++s) {
    const tolerance_result* e = shown_entry(item, s);
    if (!e) continue;
    ++printed;
    if (rays_failed(item, s)) {
      print_failed_row(item, s);
      continue;
    }
    const double t = inverse_row_tolerance(item, s);
    print_formatted("%3d", s);
    print_blanks(6);
    print_number(inverse_tolerance(e->plus_change, e->minus_change, t, allowed));
    if (has_variables()) {
      print_blanks(5);
      print_compensated(inverse_tolerance(e->plus_compensated, e->minus_compensated, t, allowed),
                        compensation_failed(item, s) != 0);
    }
    print_newline();
    print_compensation_failure(item, s);
  }
  return printed;
}

int sensitivity_listing(int selection) {
  const int status = run_tolerance_analysis(selection);
  if (status != 0 && !tolerance_run_ready) return status;
  message_line(-3270);
  msg_print(-3271);
  print_blanks(1);
  print_number(tolerance_run.nominal_error_function);
  print_newline();
  print_run_notes();
  for (int item : listing_order())
    if (section_shown(item, selection)) print_sensitivity_section(item, selection);
  print_sensitivity_totals(selection);
  if (has_variables()) print_compensator_statistics(selection);
  restore_tolerance_lens();
  return status;
}

int inverse_listing(int selection, double allowed) {
  int status = run_tolerance_analysis(selection);
  if (status != 0 && !tolerance_run_ready) return status;
  allowed = std::fabs(allowed);
  message_line(-3288);
  msg_print(-3271);
  print_blanks(1);
  print_number(tolerance_run.nominal_error_function);
  print_newline();
  msg_print(-3289);
  print_blanks(1);
  print_number(allowed);
  print_newline();
  print_run_notes();
  for (int item : listing_order()) {
    if (!section_shown(item, selection)) continue;
    print_inverse_sensitivity_section(item);
    if (print_inverse_rows(item, allowed) > 0) status = 0;
  }
  restore_tolerance_lens();
  return status;
}

int sensitivity_command() { return sensitivity_listing(argument_int(0)); }
int inverse_sensitivity_command() { return inverse_listing(argument_int(0), argument_double(1)); }

// The listing chosen by the first argument runs as its own command, so that the command
// history keeps the specific command with its arguments. Any other choice is refused with
// a word: taken silently, a mistyped line (an item number typed first) looks like a run
// with nothing to list.
int tolerance_analysis_command() {
  const int listing = argument_int(0);
  if (listing != 0 && listing != 1) {
    msg_format(msg_no_such_listing, {listing});
    return status_prepared;
  }
  const int kept = listing + 1;
  for (int k = 0; k < kept; ++k) ccl_args[k] = k + 1 < ccl_nargs ? ccl_args[k + 1] : nullptr;
  ccl_nargs = kept;
  ccl_command = listing == 0 ? cmd_sensitivity : cmd_inverse_sensitivity;
  submit_current_command();
  return listing == 0 ? sensitivity_command() : inverse_sensitivity_command();
}

}  // namespace

tolerance_totals totals_of(double positive, double negative, double squares) {
  const double r = squares > 0 ? std::sqrt(squares) : 0;
  return {std::fabs(positive) > std::fabs(negative) ? positive : negative, r, r * uniform_factor,
          r * truncated_gaussian_factor};
}

double inverse_tolerance(double plus, double minus, double t, double x) {
  if (std::fabs(x) < tiny) return 0;
  const double s = plus + minus, d = plus - minus;
  if (std::fabs(s) < tiny) return std::fabs(d) < tiny ? 0 : std::fabs(2 * t * x / d);
  if (std::fabs(d) < tiny) return std::sqrt(std::fabs(2 * x / s)) * std::fabs(t);
  const double o = 8 * s * x / (d * d);
  const double q = 1 + o < 0 ? 1 - o : 1 + o;
  const double u = std::sqrt(std::fmax(q, 0.0)), g = d * t / (2 * s);
  return std::fmin(std::fabs((u - 1) * g), std::fabs((-1 - u) * g));
}

void register_sensitivity_builtins() {
  ccl_builtin_table[275] = &sensitivity_command;
  ccl_builtin_table[276] = &inverse_sensitivity_command;
  ccl_builtin_table[277] = &tolerance_analysis_command;
}

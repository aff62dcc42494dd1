// The optimization conditions: defaults, the conditions command and its lens-file rows.
#include <cmath>
#include <cstring>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/finite_value.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "textout/textout.h"

namespace {

constexpr const char* standard_procedure = "oprds";

// What a real condition may hold. The damping values and the penalty weight scale a
// least-squares step and the merit the damping control compares: a negative one turns the
// control upside down, so that a step that raises the error function counts as a gain. The
// damping scale lowers the damping after a successful trial, so it lies below 1. A 0 in
// any of them stands for the default at the start of a run.
enum class condition_range { finite, not_negative, fraction };

struct real_condition {
  int command;
  const char* keyword;
  double opt_conditions_record::*field;
  double fallback;
  condition_range range;
};

// Record order, which is also the order of the lens-file rows. OPCT has no command of the
// conditions table; 911 is a row of ours.
constexpr real_condition real_conditions[] = {
    {535, "OPDF", &opt_conditions_record::damping, 0.001, condition_range::not_negative},
    {536, "OPDS", &opt_conditions_record::initial_damping, 1e-8, condition_range::not_negative},
    {537, "OPDM", &opt_conditions_record::damping_scale, 0.6158, condition_range::fraction},
    {538, "OPDI", &opt_conditions_record::derivative_increment, 1e-7, condition_range::finite},
    {539, "OPBW", &opt_conditions_record::penalty_weight, 1000, condition_range::not_negative},
    {540, "OPST", &opt_conditions_record::stop_change, 0.01, condition_range::finite},
    {911, "OPCT", &opt_conditions_record::constraint_tolerance, 1e-6, condition_range::finite},
};
constexpr const char* bound_keywords[] = {"OMNA", "OMXA", "OMNG", "OMXG"};
constexpr double bound_defaults[] = {0.1, 10000, 0.5, 100};

// Switch commands: 545 OPVI, 546 OPVD, 547 OPSS and ours, 912 OPAC and 913 OPZW.
std::uint8_t* switch_field(opt_conditions_record& c, int command) {
  switch (command) {
    case 545: return &c.auto_steps;
    case 546: return &c.derivative_scaling;
    case 547: return &c.plain_sum;
    case 912: return &c.opt_aperture_check;
    case 913: return &c.zero_failed_weights;
    default: return nullptr;
  }
}

bool differs(double a, double b) { return !(a - b <= 1e-40 && b - a <= 1e-40); }

// 0, or status_prepared after the message that says what the condition may hold.
int refuse_out_of_range(const char* keyword, double x, condition_range range) {
  switch (range) {
    case condition_range::not_negative:
      if (x >= 0) return 0;
      msg_format(opt_condition_negative, {keyword, x});
      return status_prepared;
    case condition_range::fraction:
      if (x >= 0 && x < 1) return 0;
      msg_format(opt_condition_not_fraction, {keyword, x});
      return status_prepared;
    case condition_range::finite: break;
  }
  return refuse_not_finite(keyword, x);
}

std::string row(const char* keyword, double x) { return std::string(keyword) + " " + round_trip_number(x); }

}  // namespace

int refuse_not_finite(const char* what, double x) {
  if (std::isfinite(x)) return 0;
  msg_format(opt_condition_not_finite, {what, x});
  return status_prepared;
}

int refuse_operand_weight(double w) {
  if (const int refused = refuse_not_finite("The weight", w)) return refused;
  return refuse_value_outside("The weight", w, -largest_weight, largest_weight);
}

opt_conditions_record& conditions() { return *ensure_opt_conditions(); }

opt_conditions_record* ensure_opt_conditions() {
  // One record for the run, like the other condition records: a reset of the lens database
  // forgets the pointer, and a fresh record must start from zero again.
  static opt_conditions_record the_record;
  if (!opt_conditions) {
    the_record = {};
    opt_conditions = &the_record;
    init_opt_conditions();
  }
  return opt_conditions;
}

void init_opt_conditions() {
  opt_conditions_record& c = *opt_conditions;
  for (const real_condition& r : real_conditions) c.*r.field = r.fallback;
  for (int k = 0; k < 4; ++k) c.thickness_bounds[k] = bound_defaults[k];
  std::memset(c.operand_procedure, 0, sizeof c.operand_procedure);
  std::strcpy(c.operand_procedure, standard_procedure);
  for (auto& text : c.spare_text) text[0] = 0;
  c.auto_steps = 1;
  c.opt_aperture_check = c.zero_failed_weights = c.derivative_scaling = c.plain_sum = 0;
  c.spare_switches[0] = c.spare_switches[1] = 0;
}

// Slot 149: the first argument chooses the default (1) or the given value (0), the second
// is the value: a real, a switch or the procedure text.
int conditions_command() {
  opt_conditions_record* c = ensure_opt_conditions();
  if (!c) return status_no_room;
  const bool fallback = argument_int(0) == 1;
  for (const real_condition& r : real_conditions) {
    if (r.command != ccl_command) continue;
    const double value = fallback ? r.fallback : argument_double(1);
    if (const int status = refuse_out_of_range(r.keyword, value, r.range); status != 0) return status;
    const double before = c->*r.field;
    c->*r.field = value;
    if (r.command == 538 && before == 0 && c->*r.field != 0) set_default_variable_steps();
    return 0;
  }
  if (ccl_command >= 541 && ccl_command <= 544) {
    const int k = ccl_command - 541;
    const double value = fallback ? bound_defaults[k] : argument_double(1);
    if (const int status = refuse_out_of_range(bound_keywords[k], value, condition_range::finite); status != 0)
      return status;
    c->thickness_bounds[k] = value;
    return 0;
  }
  if (std::uint8_t* field = switch_field(*c, ccl_command)) {
    const bool standard_on = ccl_command == 545;
    *field = fallback ? (standard_on ? ccl_on : ccl_off) : (argument_int(1) ? ccl_on : ccl_off);
    return 0;
  }
  if (ccl_command == 548) {
    // Only the name of a command-language procedure runs as the operand procedure; a
    // longer text or one with separators could run arbitrary lines at every evaluation.
    const std::string name = fallback ? standard_procedure : text_of(builtin_argument(1));
    bool plain = !name.empty() && name.size() <= procedure_name_limit;
    for (const char ch : name) plain = plain && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
    // A name not yet defined is taken: the user's procedure may be built later.
    int type = 0;
    const int callee = plain ? ccl_resolve_callee(name, type) : -1;
    if (!plain || std::isdigit(static_cast<unsigned char>(name[0])) ||
        (callee >= 0 && !operand_procedure_callable(name.c_str()))) {
      msg_format(opt_procedure_name, {static_cast<int>(procedure_name_limit)});
      return status_prepared;
    }
    std::memset(c->operand_procedure, 0, sizeof c->operand_procedure);
    std::memcpy(c->operand_procedure, name.data(), name.size());
    // Taken, and said: until it is built, the operands that read its results fail.
    if (callee < 0 && !reading_lens_file) {
      msg_print(opt_procedure_missing, {name.c_str()});
      print_newline();
    }
    return 0;
  }
  return 0;
}

int check_opt_conditions() {
  const opt_conditions_record& c = conditions();
  for (const real_condition& r : real_conditions)
    if (const int status = refuse_out_of_range(r.keyword, c.*r.field, r.range); status != 0) return status;
  for (int k = 0; k < 4; ++k)
    if (const int status = refuse_out_of_range(bound_keywords[k], c.thickness_bounds[k], condition_range::finite);
        status != 0)
      return status;
  return 0;
}

bool operand_procedure_callable(const char* name) {
  // The name is run as a line of its own: only a name may stand there.
  if (!ccl_is_name(name)) return false;
  int type = 0;
  const int callee = ccl_resolve_callee(name, type);
  return callee >= 0 && (callee & ccl_function_id) != 0;
}

std::vector<std::string> opt_condition_rows() {
  std::vector<std::string> rows;
  if (!opt_conditions) return rows;
  const opt_conditions_record& c = *opt_conditions;
  for (const real_condition& r : real_conditions)
    if (differs(c.*r.field, r.fallback)) rows.push_back(row(r.keyword, c.*r.field));
  for (int k = 0; k < 4; ++k)
    if (differs(c.thickness_bounds[k], bound_defaults[k]))
      rows.push_back(row(bound_keywords[k], c.thickness_bounds[k]));
  if (c.derivative_scaling) rows.emplace_back("OPVD On");
  if (c.auto_steps != 1) rows.emplace_back("OPVI Off");
  if (c.opt_aperture_check) rows.emplace_back("OPAC On");
  if (c.zero_failed_weights) rows.emplace_back("OPZW On");
  if (c.plain_sum) rows.emplace_back("OPSS On");
  if (std::strcmp(c.operand_procedure, standard_procedure) != 0)
    rows.push_back("OPOC " + ccl_quoted_text(c.operand_procedure));
  return rows;
}

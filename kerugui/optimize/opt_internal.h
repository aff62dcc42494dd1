// What the files of the optimizer share: the variable table's rules, the operand store and
// its compiled terms, the error function, and the least-squares machinery.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/base.h"
#include "lens/lens.h"

struct cell_event_record;

// ---- status numbers (message file)
enum opt_status : int {
  opt_last_step_invalid = -2906,
  opt_no_variable = -2908,
  opt_already_variable = -2909,
  opt_table_full = -2910,
  opt_bad_definition = -2919,
  opt_no_operand = -2915,
  opt_store_full = -2916,
  opt_referenced = -2920,
  opt_no_equations = -2922,
  opt_no_variables = -2923,
  opt_no_operands = -2924,
  opt_no_constraints = -2925,
  opt_too_many_constraints = -2926,
  opt_bad_sub_index = -3046,
  opt_axial_parallel = -3059,
  opt_condition_negative = -3097,
  opt_condition_not_fraction = -3098,
  opt_condition_not_finite = -3099,
  opt_operand_failed = -3101,
  opt_procedure_missing = -3863,
  opt_constraint_immovable = -3862,
  opt_constraint_not_computed = -3861,
  opt_constraint_procedure_missing = -3860,
  opt_stopped_small_change = -3108,
  opt_stopped_no_lower_step = -3109,
  opt_stopped_constraints_met = -3111,
  opt_stopped_last_iteration = -3112,
  opt_stopped_last_iteration_off = -3113,
  opt_operand_infinite = -3110,
  opt_name_too_long = -3147,
  opt_definition_too_long = -3148,
  opt_procedure_name = -3149,
};

// ---- conditions
opt_conditions_record& conditions();
// Whether the operand procedure's name calls a procedure of the definitions: only then does
// the operand evaluation run it. A lens file names it, so a command's name (quit, a file
// command) must never run in its place.
bool operand_procedure_callable(const char* name);
// 0, or status_prepared after saying which condition holds a value the optimizer cannot
// work with (one a command would refuse, stored through its lens item).
int check_opt_conditions();

// ---- variables
extern std::int32_t variable_capacity;
extern std::int32_t variable_rows;
extern std::int32_t first_sorted_variable;
extern std::uint8_t bounds_violated;
extern std::uint8_t bounds_present;

int allocate_variables();
double read_variable_value(int type, int surface, int sub_index);
void write_variable_value(variable_record& v, double value);
// The medium's types (index and dispersion of a model glass, gradient coefficients and
// their dispersion, profile coefficients): true when the type is one of them.
bool read_medium_variable(int type, const surface_record& s, int sub_index, double& out);
bool write_medium_variable(const variable_record& v, surface_record& s, double x);
// The other wavelengths of a gradient coefficient c rescaled for a first-wavelength value x.
void update_grin_dispersion(double* c, double x);
void default_variable_step(variable_record& v);
void set_default_variable_steps();
bool variable_index_invalid(int type, int sub_index, int surface);
void check_variable_bounds(variable_record& v);
void order_variables();
void sort_variables();
// The display name of a type and sub-index from the type list, or "" when not listed.
std::string variable_type_name(int type, int sub_index);
// 0 or -2910 / -2909 / -3046 / -2908; v is 0-based.
struct variable_arguments {
  int number;  // 1-based
  int action;  // 0 define, 1 delete, 2 list, 3 insert, 4 value, 5 lower, 6 upper, 7 weight, 8 step
  int surface;
  int configuration;
  int code;  // type, or type x 10000 + sub-index
  double lower, upper, weight, step, value;
  bool quiet;  // no row printed (variables added by the sheet's buttons)
};
int add_variable(const variable_arguments& a);
int apply_variable_field(int index, int field, double x);
bool air_after(int surface);
// The bounds a new thickness variable on a surface takes from the conditions.
void default_thickness_bounds(int surface, double& lower, double& upper);
// The buttons of the sheet and the commands: 32 curvatures, 33 thicknesses, 34 air spaces.
int add_variables_of_kind(int kind);
extern const column_layout variable_rows_layout;
void print_variable_row(int index);
// A block of variable lines, which end_optimization_block(770, ...) closes.
void open_variable_block();
int end_optimization_block(int command, bool echo);
// Closing the variables or operands sheet: its block ends; a close that keeps the sheet's
// slot (sub-code 1) leaves the lens as edited, any other puts back the undo slot (-1: the
// cancel) and clears the sheet's open flag.
int close_optimization_sheet(int block_command, int sub_code, int undo_slot, int open_flag, int& slot_kept);
// Showing either sheet: its open and block flags set, the buffered-rows flag as the sheet's
// row buffer has rows, and the sheet's context current.
void mark_optimization_sheet_shown(int open_flag, int block_flag, bool rows_buffered, char context);
// The events the two sheets answer alike: shown, cancel (the undo slot compared), close and
// a cell's text entered; any other is the sheet's own edit.
struct optimization_sheet {
  int undo_slot;
  int (*shown)();
  int (*closing)(int sub_code);
  void (*put_cell_text)(cell_event_record& e);
  int (*edited)(cell_event_record& e);
};
int answer_optimization_sheet(const optimization_sheet& sheet, cell_event_record& e);

// ---- operands
struct operand_node {
  double value;
  void* work;
  std::int32_t order_key;
  std::int32_t next;
  std::int16_t op;  // 0 none, 1 -, 2 +, 3 *, 4 /, 5 ^, 6 <, 7 >
  std::int16_t kind;
  std::int32_t code;
  std::int32_t index_a, index_b, index_c, index_d;
  std::int32_t configuration;
  std::int16_t spare;
  std::uint8_t failed;
  std::uint8_t fresh;
};

struct operand_record {
  double value;
  double saved_value;
  double weight;
  double target;
  std::uint8_t kind;  // 0 error term, 1 constraint
  std::uint8_t active;
  std::uint8_t failed;
  char name[13];
};

constexpr std::size_t operand_name_limit = 12;
constexpr std::size_t operand_text_limit = 79;
constexpr std::size_t procedure_name_limit = 23;
constexpr int operand_result_count = 51;
constexpr double failed_operand_value = 1e20;
// What a division by zero or a fractional power of a negative number gives.
constexpr double infinite_operand_value = 1e40;

extern std::vector<operand_record> operands;
extern std::vector<operand_node> operand_nodes;
extern int operand_count;
extern int operand_capacity;
extern int next_operand_number;
extern bool operands_ordered;
extern std::uint8_t operand_list_all;
extern std::uint8_t operand_list_values;

int allocate_operands();
operand_node blank_operand_node();
operand_record blank_operand_record();
// Compiles text into the two nodes; 0 or a status (message -3118 prepared for status_prepared).
int compile_operand_definition(operand_node& first, operand_node& second, const char* text);
std::string operand_definition_text(int i);
// Stores definition text as operand n (1-based), mode 0 define or 3 insert.
int store_operand(int n, int mode, const char* text, double weight, const char* name);
int delete_operand(int n);
// A blank operand at index i, later ones and their references moved up; 0 or -2916.
int insert_blank_operand(int i);
// Operand i taken out without checks: later ones and their references move down.
void remove_operand_at(int i);
extern const column_layout iteration_rows;
extern const column_layout automatic_damping_rows;
extern const column_layout operand_value_rows;
extern const column_layout operand_rows;
void print_operand_row(int i);

// ---- evaluation
struct error_function_state {
  double error_sum, bound_penalty, weight_sum, constraint_sum, constraint_weight_sum;
};
extern error_function_state error_function_sums;
extern std::uint32_t evaluation_count;
void order_operand_evaluation();
void evaluate_operands();
void evaluate_error_function();
// Whether operand i reads a result of the operand procedure while that procedure does not
// exist (a name in the conditions that no procedure bears yet): it cannot be computed.
bool operand_reads_missing_procedure(int i);
// Says once which procedure is missing when an operand reads its results: the 1e20 of
// those operands has that cause.
void report_missing_operand_procedure();
// The error function and constraint error as shown: roots unless plain_sum.
double shown_error();
double shown_constraint_error();

// ---- least squares
extern std::uint8_t last_step_valid;
extern std::vector<double> step_vector;
extern bool compensating;
double effective_variable_step(const variable_record& v, double x);
int reoptimize_compensators(int mode, int last_iteration);
// The lens set up after a change of variables (status ignored by the optimizer).
void setup_lens_quietly();

// ---- slots
int variables_command();
int single_variable_command();
int variable_by_number_command();
int variable_command();
int list_variables_command();
int list_variable_types_command();
// Why a surface does not offer the variable type typed, prepared as the report of
// status_prepared (a solve or pickup that holds the parameter, or the type is none of the
// surface's); 0 when the name is no variable type at all (with whole_name, when it is not
// the whole name of one).
int variable_type_refusal(const char* typed, int surface, bool whole_name = false);
int operands_block_command();
int define_operand_command();
int define_operand2_command();
int optimize_command();
int autofocus_command();
int variables_of_kind_command();
int real_ray_value_function();
int field_spot_size_function();
int add_variables_of_kind_command();
int open_variables_spreadsheet();
int open_operands_spreadsheet();

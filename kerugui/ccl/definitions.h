#pragma once
// The definition file and the tables the run time builds from it: names, commands,
// argument descriptors, constants, strings, functions, permanent variables and rules.

#include <cstdint>
#include <string>
#include <vector>

#include "ccl/amo_access.h"

// A command's number is its row index; built-ins switch on it.
struct ccl_command_row {
  uint16_t change_bits = 0;
  uint16_t first_descriptor = 0;
  int16_t builtin_slot = -1;
  int16_t dialog_slot = -1;
  uint8_t kind = 0;
  uint8_t rule = 255;
  uint8_t context = 0;
  uint8_t arg_count = 0;
};

struct ccl_arg_descriptor {
  uint16_t label = 0;
  uint16_t selection = 0;
  uint16_t choice_source = 0;
  uint16_t second_list = 0;
  uint16_t lower_limit = 0;
  uint16_t upper_limit = 0;
  uint16_t name = 0;  // offset in the string block
  uint8_t value_type = 0;
  uint8_t prompt_style = 0;
  uint8_t rule = 255;
  uint8_t flags = 0;
};

// A function or procedure id is 0x2000 + its row.
struct ccl_function_row {
  int32_t file_offset = 0;
  int32_t code_offset = -1;  // in the code buffer; -1 not loaded
  uint16_t length = 0;
  uint16_t first_descriptor = 0;
  uint8_t kind = 0;
  uint8_t rule = 255;
  uint8_t arg_count = 0;
  uint8_t is_private = 0;
};

constexpr int ccl_command_row_size = 12;
constexpr int ccl_arg_descriptor_size = 18;
constexpr int ccl_function_row_size = 16;
constexpr int ccl_function_id = 0x2000;
// The most arguments a command or procedure takes, and the largest code buffer and local
// stack: what the build tools write, and so all a definition file may ask for.
constexpr int ccl_max_arguments = 24;
// A call of one argument without a descriptor takes a list of up to ccl_max_arguments
// values, ended early by an empty one.
inline bool ccl_free_arguments(int arg_count, int first_descriptor) {
  return arg_count == 1 && (first_descriptor & 0x3FFF) == 0;
}
constexpr int32_t ccl_max_work_area = 8388608;

extern std::vector<unsigned char> ccl_name_index;
extern std::vector<ccl_command_row> ccl_command_rows;
extern std::vector<ccl_arg_descriptor> ccl_arg_descriptors;
extern int ccl_arg_descriptor_count;
extern std::vector<double> ccl_constants;
extern std::vector<uint16_t> ccl_arg_lists;
extern std::vector<char> ccl_string_block;
extern std::vector<unsigned char> ccl_global_names;
extern std::vector<int32_t> ccl_global_values;
extern std::vector<ccl_function_row> ccl_function_rows;
extern int ccl_function_count;
extern int ccl_debug_info;
extern int ccl_variable_count;
extern amo_zeroed_block ccl_variable_area;
extern std::vector<unsigned char*> ccl_variables;
// Where each permanent variable's storage ends: at the next variable's start or the end of
// the permanent area (null when not known).
extern std::vector<const unsigned char*> ccl_variable_ends;
const unsigned char* ccl_variable_end(int index);
extern int ccl_rule_count;
extern std::vector<unsigned char> ccl_rules;
// True from a successful load to a failed reload: without it the tables are empty.
extern bool ccl_definitions_loaded;

// The zero-terminated text at an offset of the string block ("" beyond its end).
std::string ccl_string_at(int offset);

int ccl_load_definitions(int mode);
void ccl_reload_definitions();
// Frees every table, the rules included (tests).
void ccl_reset_definitions();

// Decoding of the fixed-size records (little-endian fields).
ccl_command_row ccl_decode_command_row(const unsigned char* p);
ccl_arg_descriptor ccl_decode_arg_descriptor(const unsigned char* p);
ccl_function_row ccl_decode_function_row(const unsigned char* p);

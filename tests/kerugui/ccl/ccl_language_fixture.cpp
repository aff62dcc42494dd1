/*
 * Builds a small command language for tests that compile and run typed lines. SetUp puts built-ins
 * into table slots; load_language writes and loads the definitions whose command rows point at
 * those slots, along with a list file and, when procedures are given, their code file. Lines
 * compiled afterwards reach the built-ins, many of which log their call in calls(), and tests
 * compare that log and the variables. The log and the failure status are statics shared by all
 * tests, so SetUp resets them.
 */
#include "ccl_language_fixture.h"

#include <cstring>

namespace {

// With one argument, first_descriptor is the descriptor itself, possibly with flag bits such as
// 0x4000; with more, it is the index in arg_lists where the command's run of descriptors begins.
ccl_command_row command(int slot, int args, int first_descriptor, int kind = 0) {
  ccl_command_row r;
  r.builtin_slot = static_cast<int16_t>(slot);
  r.arg_count = static_cast<uint8_t>(args);
  r.first_descriptor = static_cast<uint16_t>(first_descriptor);
  r.kind = static_cast<uint8_t>(kind);
  return r;
}

// Each argument adds one entry to origins, texts and numbers, so an index means the same argument
// in all three. A text gets the number 0, and a number gets an empty text.
int record() {
  seen_call c{ccl_command, ccl_nargs, {}, {}, {}};
  for (int i = 0; i < ccl_nargs; ++i) {
    const ccl_value& v = *ccl_args[i];
    c.origins.push_back(v.origin);
    // A character value with a dimension holds a pointer to its text, which is copied into the
    // log; other values are read from the union itself.
    if (v.type == ccl_type_char && v.dim1 > 0) {
      c.texts.emplace_back(static_cast<const char*>(v.value.p));
      c.numbers.push_back(0);
    } else {
      c.texts.emplace_back();
      c.numbers.push_back(v.type == ccl_type_double ? v.value.d : v.value.i);
    }
  }
  ccl_language::calls().push_back(c);
  return 0;
}

}  // namespace

std::vector<seen_call>& ccl_language::calls() {
  static std::vector<seen_call> seen;
  return seen;
}

int& ccl_language::fail_status() {
  static int status = -20;
  return status;
}

void ccl_language::SetUp() {
  ccl_fixture::SetUp();
  calls().clear();
  fail_status() = -20;
  ccl_builtin_table[slot_record] = &record;
  ccl_builtin_table[slot_getval] = [] {
    ccl_return_int(ccl_args[0]->value.i * 10);
    return 0;
  };
  // The command row declares an integer result (kind 1) but this returns a double, which is how "a
  // = badtype" comes to give -15.
  ccl_builtin_table[slot_badtype] = [] {
    ccl_return_double(1.5);
    return 0;
  };
  ccl_builtin_table[slot_noresult] = [] { return 0; };
  // Logs before failing, so a failed call still counts in calls().
  ccl_builtin_table[slot_fail] = [] {
    record();
    return fail_status();
  };
  ccl_builtin_table[slot_setref] = [] {
    ccl_args[0]->value.i += 40;
    return 0;
  };
  ccl_builtin_table[slot_colour_list] = [] {
    // The names are matched against typed text and the texts are what the command receives. Braces
    // mark a short form: both "G" and "green" give "Green".
    static const char* names[] = {"red", "{g} green"};
    static const char* texts[] = {"Red", "Green"};
    for (int i = 0; i < 2; ++i) ccl_list[i] = {names[i], texts[i], 0};
    ccl_list_count = 2;
    return 0;
  };
  ccl_builtin_table[slot_shade_list] = [] {
    static const char* names[] = {"blue", "grey"};
    static const char* texts[] = {"Blue", "Grey"};
    for (int i = 0; i < 2; ++i) ccl_list[i] = {names[i], texts[i], 0};
    ccl_list_count = 2;
    return 0;
  };
  // Compiles a text into cache slot 1 and runs it twice, the second time from the cache.
  ccl_builtin_table[slot_cached] = [] {
    ccl_operand result;
    // "$$$" stands for the code already held in the slot. Starting from b = 0 the two runs leave
    // 2; an error in the first run is returned without trying the second.
    const int first = ccl_compile_and_run(1, "b = b + 1", result, 1);
    return first != 0 ? first : ccl_compile_and_run(1, "$$$", result, 1);
  };
  ccl_builtin_table[slot_fixit] = [] {
    record();
    // Clearing the hook status is what turns the failure into success, so the rest of the line
    // goes on.
    ccl_hook_status = 0;
    return 0;
  };
}

void ccl_language::load_language(const std::vector<procedure>& procedures, int code_size) {
  amo_definition_content c;
  c.code_size = code_size;
  c.commands.resize(cmd_count);
  c.commands[cmd_empty] = command(slot_record, 0, 0);
  c.commands[cmd_xeq] = command(slot_record, 1, 0);
  c.commands[cmd_s] = command(slot_record, 2, 0);
  c.commands[cmd_show] = command(slot_record, 3, 2);
  c.commands[cmd_getval] = command(slot_getval, 1, d_int, 1);
  c.commands[cmd_badtype] = command(slot_badtype, 0, 0, 1);
  c.commands[cmd_noresult] = command(slot_noresult, 0, 0, 2);
  c.commands[cmd_fail] = command(slot_fail, 0, 0);
  c.commands[cmd_setref] = command(slot_setref, 1, 0x4000 | d_int);
  c.commands[cmd_colour] = command(slot_record, 1, d_colour);
  // SetUp fills no slot 280, and running this command gives -441.
  c.commands[cmd_na] = command(280, 0, 0);
  c.commands[cmd_fixit] = command(slot_fixit, 0, 0);
  c.commands[cmd_limited] = command(slot_record, 1, d_limited);
  c.commands[cmd_paint] = command(slot_record, 2, 5);
  c.commands[cmd_size] = command(slot_record, 2, 7);
  c.commands[cmd_cached] = command(slot_cached, 1, d_text);
  c.commands[cmd_note] = command(slot_record, 1, d_text);
  c.commands[cmd_tag] = command(slot_record, 2, 9);
  // Commands with several arguments share this list: show starts at 2 and takes entries 2 to 4,
  // paint starts at 5, size at 7 and tag at 9. Inserting an entry shifts those starts.
  c.arg_lists = {d_int, d_int_default, d_int, d_int, d_int_default, d_colour_carry, d_shade, d_size, d_int, d_text, d_int_default};
  c.descriptors.resize(10);
  c.descriptors[d_text].value_type = 0x13;
  // A size chosen from list 0 of the list file; a word that is no size leaves the
  // selected size (item 1) in place and moves on.
  c.descriptors[d_size].value_type = 1;
  c.descriptors[d_size].choice_source = 0x4000 | 0;
  c.descriptors[d_size].flags = 2;
  c.descriptors[d_size].prompt_style = 2;
  c.descriptors[d_size].selection = 0xC000 | 1;
  c.descriptors[d_int].value_type = 1;
  c.descriptors[d_int_default].value_type = 1;
  c.descriptors[d_int_default].prompt_style = 2;
  // 0x2000 with an index selects from constants: entry 0 is 7, so "show 1 2" passes 7 as its third
  // argument. The upper limit of d_limited uses entry 1 in the same way, so 9.5 passes and 10.5
  // does not.
  c.descriptors[d_int_default].selection = 0x2000 | 0;
  c.descriptors[d_colour].value_type = 0x13;
  // 0x2000 with a slot number names the built-in that fills the choices, where d_size names a list
  // of the list file with 0x4000.
  c.descriptors[d_colour].choice_source = 0x2000 | slot_colour_list;
  c.descriptors[d_colour].flags = 2;
  // A colour whose unmatched text carries over to the shade, taking its first choice.
  c.descriptors[d_colour_carry] = c.descriptors[d_colour];
  c.descriptors[d_colour_carry].flags = 2 | 4;
  c.descriptors[d_colour_carry].prompt_style = 2;
  // 0xC000 plus an item number selects that choice, counted from 0: here Red, and for d_size item
  // 1, whose value is 2.
  c.descriptors[d_colour_carry].selection = 0xC000;
  c.descriptors[d_shade] = c.descriptors[d_colour];
  c.descriptors[d_shade].choice_source = 0x2000 | slot_shade_list;
  c.descriptors[d_limited].value_type = 2;
  c.descriptors[d_limited].upper_limit = 0x2000 | 1;
  c.constants = {7.0, 10.0};
  c.names = {{"_", cmd_empty},           {"xeq", cmd_xeq},       {"s_", cmd_s},
             {"show", cmd_show},         {"getval", cmd_getval}, {"badtype", cmd_badtype},
             {"noresult", cmd_noresult}, {"fail", cmd_fail},     {"setref", cmd_setref},
             {"colour", cmd_colour},     {"na", cmd_na},         {"fixit", cmd_fixit},
             {"limited", cmd_limited},   {"paint", cmd_paint},   {"size", cmd_size},
             {"cached", cmd_cached},     {"note", cmd_note},     {"tag", cmd_tag}};
  // Permanent variables: kind byte 0x10 + type, dimension byte 16 for one dimension.
  c.globals = {{"a", var_a | 0x11 << 16},
               {"b", var_b | 0x11 << 16},
               {"x", var_x | 0x12 << 16},
               {"v", var_v | 0x15 << 16 | 16 << 24},
               {"t", var_t | 0x17 << 16 | 16 << 24}};
  c.variable_area.assign(64, 0);
  // a and b take four bytes each and x eight; v and t take 24 each, which fills the 64 bytes
  // exactly.
  c.variable_offsets = {0, 4, 8, 16, 40};
  c.variable_area[16 + 1] = 5;   // v: five elements
  c.variable_area[40 + 1] = 20;  // t: twenty characters
  std::vector<amo_code_procedure> code_procedures;
  for (const auto& p : procedures) code_procedures.push_back({p.body, {}});
  std::vector<int32_t> offsets;
  // Also fills offsets, which the loop below reads, so the code file has to be built first.
  if (!procedures.empty()) write_amo(true, "macode.amo", amo_code_file_bytes(code_procedures, false, 22257, offsets));
  for (std::size_t k = 0; k < procedures.size(); ++k) {
    ccl_function_row f;
    f.file_offset = offsets[k];
    // The length field has 16 bits, so a body must stay below 65536 bytes.
    f.length = static_cast<uint16_t>(procedures[k].body.size());
    f.kind = static_cast<uint8_t>(procedures[k].type);
    f.arg_count = static_cast<uint8_t>(procedures[k].args.size());
    if (procedures[k].args.size() == 1) {
      f.first_descriptor = procedures[k].args[0];
    } else if (!procedures[k].args.empty()) {
      // Several descriptors are appended to the shared list and the row keeps the index of the
      // first; the size is taken before the insert for that reason.
      f.first_descriptor = static_cast<uint16_t>(c.arg_lists.size());
      c.arg_lists.insert(c.arg_lists.end(), procedures[k].args.begin(), procedures[k].args.end());
    }
    c.functions.push_back(f);
    c.names.push_back({procedures[k].name, ccl_function_id + static_cast<int>(k)});
  }
  // Comes after the loop, which still adds functions, names and argument lists to the content.
  ASSERT_EQ(load_definitions(c), 0);
  std::vector<amo_list> lists(1);
  lists[0] = {"sizes", false, true, {{"small", "1"}, {"{l} large", "2"}}};
  write_amo(true, "alists.amo", amo_list_file_bytes(lists, 0, 22257));
  ASSERT_EQ(ccl_reopen_lists(0), 0);
}

// Resets the interpreter first, so state left by an earlier line does not carry over. The code is
// returned even when status reports an error.
code ccl_language::compile_only(const std::string& line, int& status) {
  ccl_reset_interpreter();
  code compiled;
  status = ccl_compile_only(line.c_str(), compiled);
  return compiled;
}

// Copies four bytes whatever the variable's type, so n must be an integer variable.
int32_t ccl_language::int_var(int n) const {
  int32_t v;
  std::memcpy(&v, ccl_variables[n], 4);
  return v;
}

double ccl_language::double_var(int n) const {
  double v;
  std::memcpy(&v, ccl_variables[n], 8);
  return v;
}

void ccl_language::set_int_var(int n, int32_t value) { std::memcpy(ccl_variables[n], &value, 4); }

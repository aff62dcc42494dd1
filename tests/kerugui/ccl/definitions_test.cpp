// The definition file: fields read in file order, the private and public copies, sizes the
// run time depends on, and reloads.

#include <algorithm>
#include <functional>

#include "ccl_test_support.h"

namespace {

class definition_file : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    load_file_messages();
    write_small_lists();
  }

  static amo_definition_content sample() {
    amo_definition_content c;
    amo_string_block strings;
    const uint16_t radius = strings.add("lens_radius");
    c.names = {{"rdy", 0}, {"radius", 0}, {"spot", 1}, {"fit", 0x2000}};
    c.commands = {{1, 5, 12, -1, 2, 255, 'l', 1}, {0, 0x8003, 40, 41, 0x41, 7, 0, 3}};
    ccl_arg_descriptor d;
    d.label = 0x6000 | 17;
    d.selection = 0x2000 | 1;
    d.choice_source = 0x4000 | 3;
    d.second_list = 2;
    d.lower_limit = 0x2000;
    d.upper_limit = 0x2001;
    d.name = radius;
    d.value_type = 2;
    d.prompt_style = 0;
    d.rule = 255;
    d.flags = 0x0A;
    c.descriptors = {d};
    c.constants = {0.0, -1e300, 6.02214076e23};
    c.arg_lists = {0, 0, 0xFFFF};
    c.strings = strings.bytes();
    c.globals = {{"zeta", 8}, {"alpha", 0}};
    c.code_size = 0x9000;
    c.local_stack_size = 5000;
    c.variable_area = amo_bytes(24, 0);
    c.variable_area[8] = 0x2A;
    c.variable_offsets = {0, 8};
    c.rules = {amo_rule_bytes(0, {1})};
    return c;
  }

  // The byte position of the name-index size: after the header and the version text.
  static constexpr std::size_t name_index_at = 12 + 1 + 4;
};

TEST_F(definition_file, EveryTableReadsBackAsWritten) {
  const amo_definition_content c = sample();
  ASSERT_EQ(load_definitions(c), 0);
  EXPECT_EQ(amo_definitions_source, 1);
  ASSERT_EQ(ccl_command_rows.size(), 2u);
  const ccl_command_row& r = ccl_command_rows[1];
  EXPECT_EQ(r.change_bits, 0);
  EXPECT_EQ(r.first_descriptor, 0x8003);
  EXPECT_EQ(r.builtin_slot, 40);
  EXPECT_EQ(r.dialog_slot, 41);
  EXPECT_EQ(r.kind, 0x41);
  EXPECT_EQ(r.rule, 7);
  EXPECT_EQ(r.arg_count, 3);
  EXPECT_EQ(ccl_command_rows[0].context, 'l');
  ASSERT_EQ(ccl_arg_descriptor_count, 1);
  EXPECT_EQ(ccl_arg_descriptors[0].upper_limit, 0x2001);
  EXPECT_EQ(ccl_arg_descriptors[0].flags, 0x0A);
  EXPECT_EQ(ccl_string_at(ccl_arg_descriptors[0].name), "lens_radius");
  EXPECT_EQ(ccl_string_at(100000), "");
  ASSERT_EQ(ccl_constants.size(), 3u);
  EXPECT_EQ(ccl_constants[2], 6.02214076e23);
  EXPECT_EQ(ccl_arg_lists, c.arg_lists);
  // Debugger names are sorted; values pair with them.
  ASSERT_EQ(ccl_global_values.size(), 2u);
  EXPECT_EQ(ccl_global_values[0], 0);
  EXPECT_EQ(ccl_global_values[1], 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(ccl_global_names.data() + amo_get_u16le(&ccl_global_names[2])), "alpha");
  ASSERT_EQ(ccl_variable_count, 2);
  EXPECT_EQ(*ccl_variables[1], 0x2A);
  EXPECT_EQ(ccl_code_size, 0x9000);
  EXPECT_EQ(ccl_code_buffer.size(), 0x9000u + ccl_code_guard);
  EXPECT_EQ(ccl_local_slot_count, 4000);
  EXPECT_EQ(ccl_rule_count, 1);
  EXPECT_EQ(list_count, 2);
}

// The permanent area is read a page at a time into zeroed memory and only pages holding
// other than zeros are written: bytes on both sides of each page boundary, a page of zeros
// between others and a last partial page come back as written; a file that ends inside
// the area is short.
TEST_F(definition_file, PermanentAreaReadsBackByteForByteAcrossPages) {
  amo_definition_content c = sample();
  c.variable_area = amo_bytes(3 * 4096 + 100, 0);
  for (const std::size_t at : {std::size_t(0), std::size_t(4095), std::size_t(4096), std::size_t(8191),
                               std::size_t(3 * 4096), c.variable_area.size() - 1})
    c.variable_area[at] = static_cast<unsigned char>(0x11 + at % 200);
  c.variable_offsets = {0, 4096};
  ASSERT_EQ(load_definitions(c), 0);
  ASSERT_EQ(ccl_variable_area.size(), c.variable_area.size());
  EXPECT_TRUE(std::equal(c.variable_area.begin(), c.variable_area.end(), ccl_variable_area.data()));
  EXPECT_EQ(ccl_variables[1], ccl_variable_area.data() + 4096);

  amo_bytes bytes = amo_definition_bytes(c, 22257, "22.2");
  bytes.resize(bytes.size() - 2000);
  write_amo(true, "rtdefs.amo", bytes);
  EXPECT_EQ(ccl_load_definitions(0), -1);
  EXPECT_TRUE(reported("Short file: " + amo_file_path(true, "rtdefs.amo")));
  EXPECT_TRUE(ccl_variable_area.empty());
}

TEST_F(definition_file, LocalSlotsFollowTheStackSize) {
  amo_definition_content c;
  c.local_stack_size = 1200;
  ASSERT_EQ(load_definitions(c), 0);
  EXPECT_EQ(ccl_local_slot_count, 1200);
  EXPECT_EQ(ccl_locals.size(), 1200u);
}

TEST_F(definition_file, WrongStampOrVersionNamesThePath) {
  const struct {
    int build;
    const char* version;
  } cases[] = {{22256, "22.2"}, {22257, "22.1"}};
  for (const auto& c : cases) {
    reports().clear();
    write_definitions(sample(), true, c.build, c.version);
    EXPECT_EQ(ccl_load_definitions(0), -1);
    EXPECT_FALSE(ccl_definitions_loaded);
    EXPECT_EQ(amo_definitions_source, -1);
    EXPECT_TRUE(reported("Wrong file: " + amo_file_path(true, "rtdefs.amo"))) << c.build;
  }
}

TEST_F(definition_file, PrivateCopyFromAnotherBuildGivesWayToThePublicOne) {
  amo_definition_content private_defs;
  private_defs.commands = {{}};
  write_definitions(private_defs, false, 22000);
  ASSERT_EQ(load_definitions(sample()), 0);
  EXPECT_EQ(amo_definitions_source, 1);
  EXPECT_EQ(ccl_command_rows.size(), 2u);
  EXPECT_TRUE(reports().empty());

  write_definitions(private_defs, false);
  ASSERT_EQ(ccl_load_definitions(0), 0);
  EXPECT_EQ(amo_definitions_source, 0);
  EXPECT_EQ(ccl_command_rows.size(), 1u);

  ccl_recompile_flag = true;  // a failed recompile: the private copy is ignored
  ASSERT_EQ(ccl_load_definitions(0), 0);
  EXPECT_EQ(amo_definitions_source, 1);
  ccl_recompile_flag = false;

  // The right stamp with another version text is refused; the public copy is not tried.
  write_definitions(private_defs, false, 22257, "21.9");
  EXPECT_EQ(ccl_load_definitions(0), -1);
  EXPECT_TRUE(reported("Wrong file: " + amo_file_path(false, "rtdefs.amo")));
}

TEST_F(definition_file, EmptyTablesLoadAndAnEmptyNameIndexIsRefusedByName) {
  amo_definition_content empty;
  std::vector<int32_t> offsets;
  write_amo(true, "macode.amo", amo_code_file_bytes({}, false, 1, offsets));  // not opened without functions
  ASSERT_EQ(load_definitions(empty), 0);
  EXPECT_EQ(ccl_code_file, nullptr);
  EXPECT_TRUE(ccl_constants.empty());
  EXPECT_TRUE(ccl_arg_descriptors.empty());
  EXPECT_TRUE(ccl_function_rows.empty());
  EXPECT_EQ(ccl_variable_count, 0);
  EXPECT_TRUE(reports().empty());

  amo_bytes bytes = amo_definition_bytes(empty, 22257, "22.2");
  ASSERT_EQ(amo_get_u16be(&bytes[name_index_at]), 2);
  bytes.erase(bytes.begin() + name_index_at + 2, bytes.begin() + name_index_at + 4);
  bytes[name_index_at + 1] = 0;
  write_amo(true, "rtdefs.amo", bytes);
  EXPECT_EQ(ccl_load_definitions(0), -1);
  EXPECT_TRUE(reported("(name index)"));
}

TEST_F(definition_file, CodeBufferMustHoldTheCompileArea) {
  amo_definition_content c;
  c.code_size = 0x7FFF;
  EXPECT_EQ(load_definitions(c), -1);
  EXPECT_TRUE(reported("(code-buffer size)"));
  c.code_size = 0x8000;
  EXPECT_EQ(load_definitions(c), 0);
}

// Counts and sizes beyond what the build tools write are refused before anything is
// allocated or used: 2 GiB work areas, argument masks shifted past 31 bits.
TEST_F(definition_file, DamagedFieldsAreRefusedByName) {
  struct damage {
    const char* field;
    std::function<void(amo_definition_content&)> apply;
  };
  const damage cases[] = {
      {"(variable offsets)",
       [](amo_definition_content& c) {
         c.variable_offsets = {0, 24};
       }},
      {"(local-stack size)", [](amo_definition_content& c) { c.local_stack_size = -1; }},
      {"(local-stack size)", [](amo_definition_content& c) { c.local_stack_size = 0x7FFFFFFF; }},
      {"(code-buffer size)", [](amo_definition_content& c) { c.code_size = 0x7FFFFFFF; }},
      {"(code-buffer size)", [](amo_definition_content& c) { c.code_size = ccl_max_work_area + 1; }},
      {"(command argument count)", [](amo_definition_content& c) { c.commands[0].arg_count = 25; }},
      {"(procedure argument count)",
       [](amo_definition_content& c) {
         ccl_function_row f;
         f.arg_count = 40;
         c.functions.push_back(f);
       }},
  };
  for (const auto& d : cases) {
    SCOPED_TRACE(d.field);
    amo_definition_content c = sample();
    d.apply(c);
    reports().clear();
    EXPECT_EQ(load_definitions(c), -1);
    EXPECT_TRUE(reported(d.field));
    EXPECT_FALSE(ccl_definitions_loaded);
  }
  // The largest sizes and counts the tools write still load.
  amo_definition_content largest = sample();
  largest.code_size = ccl_max_work_area;
  largest.local_stack_size = ccl_max_work_area;
  largest.commands[0].arg_count = ccl_max_arguments;
  EXPECT_EQ(load_definitions(largest), 0);
}

TEST_F(definition_file, DebugFlagIsAFlagNotACount) {
  amo_definition_content c;
  c.debug_info = -1;  // 0xFFFF: set
  ASSERT_EQ(load_definitions(c), 0);
  EXPECT_NE(ccl_debug_info, 0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(definition_file, ShortFileIsReportedWithItsPath) {
  amo_bytes bytes = amo_definition_bytes(sample(), 22257, "22.2");
  bytes.resize(bytes.size() - 30);
  write_amo(true, "rtdefs.amo", bytes);
  EXPECT_EQ(ccl_load_definitions(0), -1);
  EXPECT_TRUE(reported("Short file: " + amo_file_path(true, "rtdefs.amo")));
}

TEST_F(definition_file, FailedReloadLeavesTheDefinitionsAbsentUntilOneSucceeds) {
  ASSERT_EQ(load_definitions(sample()), 0);
  amo_bytes bytes = amo_definition_bytes(sample(), 22257, "22.2");
  bytes.resize(bytes.size() / 2);
  write_amo(true, "rtdefs.amo", bytes);
  ccl_reload_definitions();
  EXPECT_FALSE(ccl_definitions_loaded);
  EXPECT_TRUE(ccl_command_rows.empty());
  EXPECT_TRUE(ccl_name_index.empty());
  EXPECT_EQ(ccl_find_command("rdy"), -1);
  write_definitions(sample());
  ccl_reload_definitions();
  EXPECT_TRUE(ccl_definitions_loaded);
  EXPECT_EQ(ccl_find_command("rdy"), 0);
}

TEST_F(definition_file, ReloadKeepsBuffersOfUnchangedSizeAndResetsPermanentVariables) {
  ASSERT_EQ(load_definitions(sample()), 0);
  const unsigned char* code = ccl_code_buffer.data();
  const unsigned char* stack = ccl_local_stack.data();
  *ccl_variables[1] = 7;
  ccl_reload_definitions();
  ASSERT_TRUE(ccl_definitions_loaded);
  EXPECT_EQ(ccl_code_buffer.data(), code);
  EXPECT_EQ(ccl_local_stack.data(), stack);
  EXPECT_EQ(*ccl_variables[1], 0x2A);
}

TEST_F(definition_file, PublicCodeFileIsOptionalButMustBeOfThisBuild) {
  amo_definition_content c = sample();
  std::vector<int32_t> offsets;
  const amo_bytes code_file =
      amo_code_file_bytes({{{129, 0x21}, {{"x", 4}, {"count", 0}}}, {{136}, {}}}, true, 22257, offsets);
  c.functions = {{offsets[0], -1, 2, 0, 1, 255, 0, 0}, {offsets[1], -1, 1, 0, 0, 255, 0, 0}};
  c.debug_info = 1;
  ASSERT_EQ(load_definitions(c), 0);
  EXPECT_EQ(ccl_code_file, nullptr);

  write_amo(true, "macode.amo", code_file);
  ASSERT_EQ(ccl_load_definitions(0), 0);
  ASSERT_NE(ccl_code_file, nullptr);
  EXPECT_EQ(ccl_function_rows[0].code_offset, -1);

  // The debugger reads the locals of the procedure below the innermost call once.
  ccl_call_depth = 2;
  ccl_call_ids[0] = 0x2000;
  ccl_call_ids[1] = 5;
  ccl_load_debug_names(0);
  ASSERT_EQ(ccl_local_names_id, 0x2000);
  ASSERT_EQ(ccl_local_names.size(), 2u + 4u + 6u + 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&ccl_local_names[amo_get_u16le(&ccl_local_names[2])]), "count");
  EXPECT_EQ(amo_get_i32le(&ccl_local_values[4]), 4);
  ccl_load_debug_names(1);
  EXPECT_EQ(ccl_local_names_id, 0);
  EXPECT_TRUE(ccl_local_names.empty());
  ccl_call_ids[0] = 0x2001;  // compiled without local names
  ccl_load_debug_names(0);
  EXPECT_EQ(ccl_local_names_id, 0);
  EXPECT_TRUE(ccl_local_names.empty());

  write_amo(true, "macode.amo", amo_code_file_bytes({}, false, 1, offsets));
  EXPECT_EQ(ccl_load_definitions(0), -1);
  EXPECT_TRUE(reported("Wrong file: " + amo_file_path(true, "macode.amo")));
}

}  // namespace

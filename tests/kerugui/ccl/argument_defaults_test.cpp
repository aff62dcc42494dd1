// Defaults of arguments not written in a call, taken from variables, and the prompt text a
// descriptor names.

#include <cstring>
#include <string>

#include "base/status_codes.h"
#include "ccl/call_machinery.h"
#include "ccl/definitions.h"
#include "ccl_language_fixture.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"

namespace {

class argument_defaults : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    // Permanent variable 0: a double; 1: an integer; 2: a text after its 4-byte header.
    ccl_variable_area.assign(64, 0);
    ccl_variables = {ccl_variable_area.data(), ccl_variable_area.data() + 8, ccl_variable_area.data() + 16};
    const double x = 2.5;
    const int32_t n = 7;
    std::memcpy(ccl_variables[0], &x, 8);
    std::memcpy(ccl_variables[1], &n, 4);
    std::strcpy(reinterpret_cast<char*>(ccl_variables[2] + 4), "Lens title");
  }
  void TearDown() override {
    ccl_prompt_function = nullptr;
    ccl_variables.clear();
    ccl_variable_area.clear();
    ccl_fixture::TearDown();
  }
  static ccl_arg_descriptor descriptor(int value_type, int selection) {
    ccl_arg_descriptor d;
    d.value_type = static_cast<uint8_t>(value_type);
    d.selection = static_cast<uint16_t>(selection);
    d.prompt_style = 2;
    return d;
  }
};

// A number is read from its variable with the argument's own type.
TEST_F(argument_defaults, NumbersFromVariablesKeepTheirType) {
  const struct {
    int value_type;
    int selection;
    double expected;
  } cases[] = {
      {2, 0x8000 | 0, 2.5},
      {1, 0x8000 | 1, 7},
      {2, 0xA000 | 0x1000 | computed_first_index, 1.62004},
  };
  for (const auto& c : cases) {
    const ccl_arg_descriptor d = descriptor(c.value_type, c.selection);
    char buffer[ccl_string_buffer_size] = {};
    ccl_value v;
    const char* shown = nullptr;
    ASSERT_EQ(ccl_argument_default(&d, buffer, v, &shown), 2) << c.selection;
    const double got = v.type == ccl_type_double ? v.value.d : v.value.i;
    EXPECT_DOUBLE_EQ(got, c.expected) << c.selection;
  }
}

// A text default from a computed variable comes through its hook.
TEST_F(argument_defaults, TextFromComputedVariable) {
  current_surface = 3;
  const ccl_arg_descriptor d = descriptor(0x10 | ccl_type_char, 0xA000 | 0x1000 | computed_glass_name);
  char buffer[ccl_string_buffer_size] = {};
  ccl_value v;
  const char* shown = nullptr;
  ASSERT_EQ(ccl_argument_default(&d, buffer, v, &shown), 2);
  EXPECT_STREQ(buffer, "GLASS3");
  EXPECT_EQ(v.dim1, 7);
}

// A prompt-source word naming a permanent variable asks with that variable's text.
TEST_F(argument_defaults, PromptTextFromPermanentVariable) {
  static std::string asked;
  ccl_prompt_function = [](const char* prompt, const char*, std::string&, int) {
    asked = prompt;
    return status_cancelled;
  };
  ccl_arg_descriptor d = descriptor(ccl_type_int, 0);
  d.prompt_style = 6;
  d.label = 0x8000 | 2;
  char buffer[ccl_string_buffer_size] = {};
  ccl_value v;
  ccl_prompt_mode = 1;
  EXPECT_EQ(ccl_obtain_argument(&d, buffer, v), status_cancelled);
  EXPECT_EQ(asked, "Lens title");
}

// A real default is offered in the program's standard number style.
TEST_F(argument_defaults, RealDefaultShownInStandardStyle) {
  static std::string offered;
  ccl_host.format_number_full = [](double x) { return "<" + std::to_string(static_cast<int>(4 * x)) + ">"; };
  ccl_prompt_function = [](const char*, const char* shown, std::string&, int) {
    offered = shown ? shown : "";
    return status_cancelled;
  };
  ccl_arg_descriptor d = descriptor(ccl_type_double, 0x8000 | 0);
  d.prompt_style = 6;
  char buffer[ccl_string_buffer_size] = {};
  ccl_value v;
  ccl_prompt_mode = 1;
  EXPECT_EQ(ccl_obtain_argument(&d, buffer, v), status_cancelled);
  EXPECT_EQ(offered, "<10>");
  ccl_host.format_number_full = nullptr;
}

}  // namespace

namespace {

class keyword_lists : public ccl_language {
 protected:
  void SetUp() override {
    ccl_language::SetUp();
    load_language();
    write_messages(true, "rtmsgs.amo", {{-239, 0, "<command>"}});
    ASSERT_EQ(amo_load_messages(), 0);
    std::vector<amo_list> lists(3);
    lists[0] = {"sizes", false, true, {{"small", "1"}, {"{l} large", "2"}}};
    lists[1] = {"shades", false, true, {{"<command>", "colour"}}};
    lists[2] = {"nothing", false, true, {}};
    write_amo(true, "alists.amo", amo_list_file_bytes(lists, 0, 22257));
    ASSERT_EQ(ccl_reopen_lists(0), 0);
  }
};

// A one-item list naming a command has that command fill it, and then offers its first item.
TEST_F(keyword_lists, CommandFilledListOffersItsFirstItem) {
  ccl_arg_descriptor& d = ccl_arg_descriptors[d_int];
  d.choice_source = 0x4000 | 1;
  EXPECT_EQ(ccl_load_descriptor_list(&d), 0);
  EXPECT_EQ(ccl_list_from_command, 1);
  EXPECT_EQ(d.prompt_style, 6);
  EXPECT_EQ(d.selection, 0xC000);
}

// Selecting in a numbered list without items selects nothing and is no failure; loading the
// same list for a prompt still refuses it.
TEST_F(keyword_lists, EmptyNumberedListSelectsNothing) {
  ccl_arg_descriptor& d = ccl_arg_descriptors[d_int];
  d.choice_source = 0x4000 | 2;
  d.selection = 0x2000;
  ccl_value v;
  v.value.i = 1;
  EXPECT_EQ(ccl_select_argument_choice(d_int, v), 0);
  EXPECT_EQ(d.selection, 0x2000);
  EXPECT_EQ(ccl_load_descriptor_list(&d), -43);
}

}  // namespace

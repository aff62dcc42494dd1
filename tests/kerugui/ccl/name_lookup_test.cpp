// Name lookup over the sorted name index, reverse lookups and lists by name.

#include "ccl_test_support.h"

namespace {

class name_lookup : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    amo_definition_content c;
    c.names = {{"thickness", 3},         {"th", 3},      {"th_l", 7},   {"spot", 4},  {"sp_x", 9},
               {"fitproc", 0x2001},      {"fp", 0x2001}, {"ray_l", 12}, {"trace", 5}, {"trace_l", 6},
               {"sno", 10},              {"sno_", 10},   {"wv_", 11},   {"wavelength", 11},
               {std::string(47, 'a'), 8}};
    c.commands.resize(13);
    c.commands[5].rule = 17;
    c.commands[4].rule = 0;
    c.functions.resize(2);
    c.functions[1].rule = 33;
    ASSERT_EQ(load_definitions(c), 0);
  }
};

TEST_F(name_lookup, CommandNameAtTheStartOfAText) {
  const std::pair<const char*, int> cases[] = {
      {"th", 3},
      {"  \t THICKNESS 5 10", 3},
      // Bytes of 0x80 and above are text (UTF-8), never blanks: a word that begins with one is
      // no name, not the name after it.
      {"\x85\xA0trace;", -1},
      {"\xC3\x89trace", -1},
      {"Spot(1)", 4},
      {"fp", 0x2001},
      {"3d", -1},
      {"(th", -1},
      {".th", -1},
      {"", -1},
      {"unknown", -1},
      {"sp", -1},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(ccl_find_command(text), id) << text;
  EXPECT_EQ(ccl_find_command(std::string(47, 'A').c_str()), 8);
  EXPECT_EQ(ccl_find_command(std::string(48, 'a').c_str()), -1);
}

TEST_F(name_lookup, ContextVariant) {
  EXPECT_EQ(ccl_find_command_in_context("th 3", 'L'), 7);
  EXPECT_EQ(ccl_find_command_in_context("trace", 'l'), 6);
  EXPECT_EQ(ccl_find_command_in_context("spot", 'L'), 4);
  EXPECT_EQ(ccl_find_command_in_context("ray", 'L'), -1);  // the plain name is absent
}

TEST_F(name_lookup, ExactNamesInAnyTable) {
  EXPECT_EQ(find_name_id(ccl_name_index, "spot"), 4);
  EXPECT_EQ(find_name_id(ccl_name_index, "Spot"), -1);
  EXPECT_EQ(find_name_id(ccl_name_index, " spot"), -1);
  EXPECT_EQ(find_name_id(ccl_name_index, ""), -1);
  EXPECT_EQ(find_name_id({}, "spot"), -1);
  EXPECT_EQ(find_name_id(list_name_index, "colours"), 0);
}

TEST_F(name_lookup, NamesOfAnId) {
  EXPECT_STREQ(command_title_name(3), "thickness");
  EXPECT_STREQ(command_abbreviation(3), "th");
  EXPECT_STREQ(command_full_name(3), "thickness");
  EXPECT_STREQ(command_title_name(9), "sp");  // context suffix cut
  EXPECT_STREQ(command_full_name(9), "sp_x");
  EXPECT_STREQ(command_title_name(0x2001), "fitproc");
  EXPECT_STREQ(command_abbreviation(0x2001), "fp");
  EXPECT_STREQ(command_title_name(1234), "?");
}

// A report names a command as the compiled text last called it, whatever the index's title
// for it; one never called by a name gets the shorter name, never a numbered form's base
// ("sno_") nor a context variant. New definitions forget the names.
TEST_F(name_lookup, ReportNameIsTheNameItWasCalledBy) {
  const std::pair<int, const char*> untyped[] = {{3, "th"}, {10, "sno"}, {11, "wv"}, {9, "sp"}, {0x2001, "fp"}};
  for (const auto& [id, name] : untyped) EXPECT_STREQ(command_report_name(id), name) << id;
  ccl_remember_call_name(3, "TH");
  ccl_remember_call_name(10, "SNO3");
  ccl_remember_call_name(0x2001, "fp");
  const std::pair<int, const char*> typed[] = {{3, "TH"}, {10, "SNO3"}, {11, "wv"}, {9, "sp"}, {0x2001, "fp"}};
  for (const auto& [id, name] : typed) EXPECT_STREQ(command_report_name(id), name) << id;
  ccl_forget_call_names();
  for (const auto& [id, name] : untyped) EXPECT_STREQ(command_report_name(id), name) << id;
}

TEST_F(name_lookup, ListsAndMenusByName) {
  EXPECT_EQ(ccl_find_list("colours", 0), 0);
  EXPECT_EQ(ccl_find_list("colours", 1), -1);
  EXPECT_EQ(ccl_find_list("main_menu", 1), 1);
  EXPECT_EQ(ccl_find_list("main_menu", 0), -1);
  EXPECT_EQ(ccl_find_list("nothing", 0), -1);
  EXPECT_EQ(ccl_find_list("", 0), -1);
}

TEST_F(name_lookup, RuleOfACommandLine) {
  EXPECT_EQ(ccl_command_line_rule("Trace 1 2"), 17);
  EXPECT_EQ(ccl_command_line_rule("fp(2)"), 33);
  EXPECT_EQ(ccl_command_line_rule("gwx \"trace\""), 17);
  EXPECT_EQ(ccl_command_line_rule("gwe(trace)"), 17);
  EXPECT_EQ(ccl_command_line_rule("spot"), 0);
  EXPECT_EQ(ccl_command_line_rule(""), 255);
  EXPECT_EQ(ccl_command_line_rule("nothing"), 255);
}

// The preset part of a menu text: from the keyword (message -238) up to the first ";" after
// it, found in any case within the first 255 characters, returned as the text has it.
TEST_F(name_lookup, PresetPartOfAMenuText) {
  write_messages(true, "rtmsgs.amo", {{-238, 0, "dialog_once"}});
  ASSERT_EQ(amo_load_messages(), 0);
  const std::string pad(240, ' ');
  const std::pair<std::string, std::string> cases[] = {
      {"dialog_o", ""},                // shorter than the keyword
      {"dialog_once", ""},             // the keyword alone
      {"dialog_once = 3 trace", ""},   // no ";" after it
      {"trace; dialog_once = 3", ""},  // the ";" before it does not count
      {"dialog_once = 3; trace 1", "dialog_once = 3"},
      {"Dialog_Once = 3, Title = \"A\"; Trace", "Dialog_Once = 3, Title = \"A\""},
      {"x = 1; dialog_once=3;trace", "dialog_once=3"},                          // the part starts at the keyword
      {pad + "dialog_once=3;" + std::string(46, 'x'), "dialog_once=3"},         // ";" at 253
      {pad + "dialog_once = 3;" + std::string(44, 'x'), ""},                    // ";" at 255: cut off
      {std::string(250, ' ') + "dialog_once = 3;" + std::string(34, 'x'), ""},  // keyword cut
  };
  for (const auto& [text, part] : cases) EXPECT_EQ(ccl_preset_part(text.c_str()), part) << "[" << text << "]";
  EXPECT_EQ(ccl_preset_part(nullptr), "");
  // The rule is the command's after the preset part.
  EXPECT_EQ(ccl_command_line_rule("DIALOG_ONCE = 3; trace 1"), 17);
  EXPECT_EQ(ccl_command_line_rule("dialog_once = 3;"), 255);
}

}  // namespace

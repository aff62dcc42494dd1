// The argument sheet of a command: rows and labels from the command table, the arguments
// that a chosen item leaves out hidden or greyed, the field codes of values, choices and
// hidden places, and the command line composed back from the edited arguments.

#include <cstring>

#include "../ccl/ccl_test_support.h"
#include "ccl/amo_writers.h"
#include "ccl/argument_choices.h"
#include "ccl/choice_lists.h"
#include "ccl/command_table.h"
#include "ccl/definitions.h"
#include "textout/sheets/argument_sheet.h"
#include "textout/sheets/sheet_levels.h"
#include "textout_fixture.h"
#include "../sink_answers.h"

namespace {

constexpr int command = 1;
constexpr int list_slot = 250;

// Items of the built-in list: a dozen numbered 10, 11, ...
int twelve_items() {
  static const char* names[12] = {"{a}ten", "{b}eleven", "{c}twelve", "{d}13", "{e}14", "{f}15",
                                  "{g}16",  "{h}17",     "{i}18",     "{j}19", "{k}20", "{l}21"};
  static const char* texts[12] = {"10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21"};
  for (int k = 0; k < 12; ++k) ccl_list[k] = {names[k], texts[k], 0};
  ccl_list_count = 12;
  return 0;
}

class argument_sheet : public ccl_fixture {
 protected:
  using field = area_field;
  void SetUp() override {
    ccl_fixture::SetUp();
    start_print_layer();
    write_messages(true, "rtmsgs.amo", {{1, 0, "Arguments"}});
    ASSERT_EQ(amo_load_messages(), 0);
    set_report_sink(text_output_sink());
    keep_sink_answers();
    connect_text_output();
    // List 1: the mode, whose first item keeps only the arguments 3 and 5 after it.
    std::vector<amo_list> lists(2);
    lists[1] = {"modes",
                false,
                true,
                {{"{m}Mixed",
                  "\x01\x03\x05"
                  "7"},
                 {"{p}Plain", "8"}}};
    write_amo(true, "alists.amo", amo_list_file_bytes(lists, 300, 22257));
    ASSERT_EQ(ccl_open_lists(0), 0);
    ccl_builtin_table[list_slot] = twelve_items;
    values.fill({});
    for (int k = 0; k < 7; ++k) pointers[k] = &values[k];
    ccl_args = pointers.data();
    ccl_nargs = 7;
    ccl_command = command;
  }
  void TearDown() override {
    stop_print_layer();
    ccl_fixture::TearDown();
  }

  // Command 1 with seven arguments on descriptors 2-8, all integers unless a test says so.
  void seven_arguments(bool greyed) {
    ccl_command_rows.assign(2, ccl_command_row{});
    ccl_command_rows[command].arg_count = 7;
    ccl_command_rows[command].first_descriptor = 0;
    ccl_arg_lists = {2, 3, 4, 5, 6, 7, 8};
    ccl_arg_descriptors.assign(9, ccl_arg_descriptor{});
    for (int k = 2; k <= 8; ++k) ccl_arg_descriptors[k].value_type = ccl_type_int;
    ccl_arg_descriptors[3].choice_source = 0x4000 | 1;  // argument 1: the modes, required
    ccl_arg_descriptors[3].flags = 2;
    for (int k = 0; k < 7; ++k) {
      values[k].type = ccl_type_int;
      values[k].value.i = 40 + k;
    }
    values[1].value.i = 7;
    std::vector<std::pair<std::string, std::string>> texts = {{"[]", "Seven"}};
    for (int k = 0; k < 7; ++k) {
      texts.push_back({std::string{static_cast<char>(k), '\\'}, "A" + std::to_string(k)});
      texts.push_back({std::string{static_cast<char>(k), ']'}, "."});
    }
    texts.push_back({std::string{'\x01', '\x00'}, "<m"});
    texts.push_back({std::string{'\x01', '\x01'}, "<p"});
    std::vector<std::optional<amo_ctable_record>> records(2);
    records[command] = amo_ctable_record{7, greyed, texts};
    write_amo(true, "ctable.amo", amo_command_table_bytes(records, 22257));
    ccl_reset_command_table();
  }

  std::vector<std::string> sheet() {
    clear_text_area(3, 0);
    EXPECT_EQ(ccl_argument_sheet(), 0);
    return area_lines(3);
  }

  std::array<ccl_value, 7> values{};
  std::array<ccl_value*, 7> pointers{};
};

TEST_F(argument_sheet, AChosenItemHidesTheLaterArgumentsItDoesNotName) {
  seven_arguments(false);
  // An integer is "%5d " and five blanks, a row ends with a blank and its label after.
  EXPECT_EQ(sheet(), (std::vector<std::string>{"Seven", "A0   40       .", "A1  Mixed<m  Plain<p.", "A3   43       .",
                                               "A5   45       ."}));
  for (int k = 0; k < 7; ++k) EXPECT_EQ(values[k].origin, (k == 2 || k == 4 || k == 6) ? -1 : 0) << k;
  // Value fields carry the command and item 999; the chosen item is marked (kind 6).
  EXPECT_EQ(area_fields(3, 1), (std::vector<field>{{command, 0x4000 + 999, 2, 8}}));
  EXPECT_EQ(area_fields(3, 2),
            (std::vector<field>{{command | 0x3000, 0x4400, 2, 9}, {command | 0x2000, 0x4401, 11, 18}}));
  // The other item names no argument: everything shows again on the next redraw.
  values[1].value.i = 8;
  EXPECT_EQ(sheet().size(), 8u);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(values[k].origin, 0) << k;
}

TEST_F(argument_sheet, HiddenArgumentsAreGreyedWhenTheRecordSaysSo) {
  seven_arguments(true);
  const std::vector<std::string> lines = sheet();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], "A2            .");
  // An empty inactive field six columns wide (an integer), padded to eleven.
  EXPECT_EQ(area_fields(3, 3), (std::vector<field>{{0xC000, 0x4800 + 999, 2, 8}}));
  EXPECT_EQ(area_fields(3, 5), (std::vector<field>{{0xC000, 0x5000 + 999, 2, 8}}));
}

TEST_F(argument_sheet, LongListsShowTheChosenTextAndUnmatchedValuesTakeTheFirstItem) {
  seven_arguments(false);
  ccl_arg_descriptors[4].choice_source = 0x2000 | list_slot;  // argument 2: a dozen, required
  ccl_arg_descriptors[4].flags = 2;
  ccl_arg_descriptors[5].choice_source = 0x2000 | list_slot;  // argument 3: optional
  values[1].value.i = 8;
  values[2].value.i = 12;
  std::vector<std::string> lines = sheet();
  EXPECT_EQ(lines[3], "A2twelve      .");
  EXPECT_EQ(area_fields(3, 3), (std::vector<field>{{command + 0x7000, 0x4800 + 999, 2, 8}}));
  // An optional list leaves the value a number field, marked as also choosable.
  EXPECT_EQ(area_fields(3, 4), (std::vector<field>{{command + 0x4000, 0x4C00 + 999, 2, 8}}));
  values[2].value.i = 99;
  lines = sheet();
  EXPECT_EQ(values[2].value.i, 10);
  EXPECT_EQ(lines[3], "A2ten         .");
}

TEST_F(argument_sheet, RealsTextsAndCharacters) {
  seven_arguments(false);
  values[1].value.i = 8;
  ccl_arg_descriptors[2].value_type = ccl_type_double;
  values[0].type = ccl_type_double;
  values[0].value.d = 2.5;
  char text[] = "abc";
  values[4].type = ccl_type_char;
  values[4].dim1 = 4;
  values[4].value.p = text;
  values[5].type = ccl_type_char;
  values[5].value = {};
  values[5].value.c = 65;
  const std::vector<std::string> lines = sheet();
  EXPECT_EQ(lines[1], "A0   2.500000 .");
  EXPECT_EQ(lines[5], "A4abc         .");
  EXPECT_EQ(lines[6], "A5 65         .");
}

TEST_F(argument_sheet, TheComposedCommandLeavesHiddenArgumentsOutAndNamesChoices) {
  seven_arguments(false);
  sheet();
  std::string line = compose_command_text_for(0, 4);
  EXPECT_EQ(line.substr(line.find(' ')), " 40 m 43 45");
  // A text reads back as written: its quotes and backslashes are escaped.
  char text[] = "a\"b\\c";
  values[3].type = ccl_type_char;
  values[3].dim1 = static_cast<int16_t>(std::strlen(text) + 1);
  values[3].value.p = text;
  line = compose_command_text_for(0, 4);
  EXPECT_EQ(line.substr(line.find(' ')), " 40 m \"a\\\"b\\\\c\" 45");
}

TEST_F(argument_sheet, ALevelOfADialogFormKeepsCopiesOfTheArguments) {
  static int requested = 0;
  sheet_hooks.request_pending_action = [](int code) { requested = code; };
  char text[] = "lens.len";
  values[2].type = ccl_type_char;
  values[2].dim1 = 9;
  values[2].value.p = text;
  values[0].type = ccl_type_int;
  values[0].value.i = 12;
  ccl_dialog_mode = -1;
  push_sheet_level([](cell_event_record&) { return 0; }, 7, 0);
  EXPECT_EQ(ccl_dialog_mode, -2);
  EXPECT_EQ(requested, 108);
  text[0] = 'X';  // the command's own records go when it returns
  values[0].value.i = 0;
  ccl_args = nullptr;
  ccl_dialog_mode = -2;
  recall_saved_arguments();
  EXPECT_EQ(ccl_command, command);
  EXPECT_EQ(ccl_nargs, 7);
  EXPECT_EQ(ccl_args[0]->value.i, 12);
  EXPECT_STREQ(static_cast<const char*>(ccl_args[2]->value.p), "lens.len");
  EXPECT_EQ(ccl_args[2]->dim1, 9);
  // A level above it is one more level of the dialog form.
  sheet_level = 1;
  push_sheet_level([](cell_event_record&) { return 0; }, 7, 0);
  EXPECT_EQ(ccl_dialog_mode, -3);
  // With every level in use the request is dropped, and the dialog form does not stay open.
  requested = 0;
  sheet_level = sheet_level_limit;
  ccl_dialog_mode = -1;
  push_sheet_level([](cell_event_record&) { return 0; }, 7, 0);
  EXPECT_EQ(requested, 0);
  EXPECT_EQ(ccl_dialog_mode, 0);
}

TEST_F(argument_sheet, FindChoiceByNumberTextAndKey) {
  ccl_list[0] = {"{a}abc", nullptr, 0};
  ccl_list[1] = {"{b}two",
                 "\x01\x03"
                 "12",
                 0};
  ccl_list[2] = {"{c}x", "2.5", 0};
  ccl_list_count = 3;
  const struct {
    ccl_value value;
    int expected;
  } cases[] = {
      {{{.i = 12}, ccl_type_int}, 1},  // the number after the control characters
      {{{.i = 0}, ccl_type_int}, 0},   // an item without text stands for its index
      {{{.d = 2.5}, ccl_type_double}, 2},
      {{{.i = 5}, ccl_type_int}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ccl_find_choice(c.value), c.expected);
  char abc[] = "abc";
  ccl_value text{};
  text.type = ccl_type_char;
  text.dim1 = 4;
  text.value.p = abc;
  EXPECT_EQ(ccl_find_choice(text), 0);  // compared with the name after its key
  ccl_list_count = 0;
  EXPECT_EQ(ccl_find_choice(text), -1);
}

}  // namespace

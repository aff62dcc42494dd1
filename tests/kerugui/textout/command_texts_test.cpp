// Texts of the command table record printed as plain text or as linked fields, the button
// line of an open spreadsheet level, the spreadsheet's title and help topic, choice-list
// item texts and keys, and the names of database files.

#include "../ccl/ccl_test_support.h"
#include "ccl/amo_writers.h"
#include "ccl/argument_choices.h"
#include "ccl/choice_lists.h"
#include "ccl/command_table.h"
#include "textout/sheets/sheet_levels.h"
#include "textout_fixture.h"
#include "base/program_folders.h"
#include "../sink_answers.h"

namespace {

class command_texts : public ccl_fixture {
 protected:
  using field = area_field;
  static std::vector<std::string> lines(int n) { return area_lines(n); }
  static std::vector<field> fields(int n, int k) { return area_fields(n, k); }
  void SetUp() override {
    ccl_fixture::SetUp();
    start_print_layer();
    write_messages(true, "rtmsgs.amo", {{-300, 0, "Apply"}, {-301, 0, "Undo"}, {-302, 0, "Lens sheet"}});
    ASSERT_EQ(amo_load_messages(), 0);
    set_report_sink(text_output_sink());
    keep_sink_answers();
    connect_text_output();
  }
  void TearDown() override {
    stop_print_layer();
    ccl_fixture::TearDown();
  }
  // Command 1 gets a record with the texts, linked or not.
  void command_record(bool linked, std::vector<std::pair<std::string, std::string>> texts) {
    std::vector<std::optional<amo_ctable_record>> records(3);
    records[1] = amo_ctable_record{7, linked, std::move(texts)};
    write_amo(true, "ctable.amo", amo_command_table_bytes(records, 22257));
    ccl_reset_command_table();
    ASSERT_EQ(ccl_ctable_entry(1), 7);
  }
  static std::string key(char a, char b) { return std::string{a, b}; }
};

TEST_F(command_texts, PlainAndLinkedTextsOfTheRecord) {
  command_record(true, {{"ab", "Run this##"}, {"cd", "one\\3x\ntwo#"}, {"ef", "##"}});
  EXPECT_EQ(print_command_text('a', 'b', 1), 128);
  EXPECT_EQ(print_command_text('c', 'd', 1), 128);
  EXPECT_EQ(print_command_text('e', 'f', 1), 128);
  EXPECT_EQ(print_command_text('x', 'y', 1), 128);  // no such key: nothing printed
  print_newline();
  EXPECT_EQ(lines(1), (std::vector<std::string>{"Run this##one   x", "two###"}));
  EXPECT_EQ(fields(1, 0), (std::vector<field>{{0x8000, 0, 0, 8}, {0x8000, 0, 10, 17}}));
  EXPECT_EQ(fields(1, 1), (std::vector<field>{{0x8000, 0, 0, 3}}));
}

TEST_F(command_texts, LinkedPrintingNeedsTheRecordsLinkBit) {
  command_record(false, {{"ab", "Run this##"}});
  EXPECT_EQ(print_command_text('a', 'b', 1), 0);
  EXPECT_TRUE(lines(1).empty());
  EXPECT_EQ(print_command_text('a', 'b', 0), 0);
  print_newline();
  EXPECT_EQ(lines(1), (std::vector<std::string>{"Run this##"}));
  EXPECT_TRUE(fields(1, 0).empty());
  // Without a record nothing is printed.
  ccl_reset_command_table();
  EXPECT_EQ(print_command_text('a', 'b', 0), 0);
  EXPECT_EQ(lines(1).size(), 1u);
}

TEST_F(command_texts, TheLevelsButtonLineHasOnePushButtonPerItem) {
  command_record(false, {{key(']', '\\'), "Actions: "}, {key(']', 0), "now"}, {key(']', 1), "last"}});
  push_sheet_level([](cell_event_record&) { return 0; }, 10, 0);
  const int pairs[] = {-300, 0x0041, -301, 0x0042};
  set_level_menu_items(2, pairs);
  sheet_level = 1;
  print_level_menu_bar();
  EXPECT_EQ(lines(1), (std::vector<std::string>{"Actions: Apply nowUndo last"}));
  EXPECT_EQ(fields(1, 0), (std::vector<field>{{0x6041, 0, 9, 14}, {0x6042, 1, 18, 22}}));
  // A level without items prints nothing.
  sheet_levels[1].menu_item_count = 0;
  print_level_menu_bar();
  EXPECT_EQ(lines(1).size(), 1u);
}

TEST_F(command_texts, TheTitleAndHelpTopicAreSetOncePerLevel) {
  static std::vector<std::string> titles;
  titles.clear();
  textout_hooks.set_window_slot_title = [](int slot, const char* text) {
    titles.push_back(std::to_string(slot) + ":" + text);
  };
  const struct { int topic, help; } cases[] = {{-1021, 1021}, {0, 8191}, {513, 0}};
  for (const auto& c : cases) {
    push_sheet_level([](cell_event_record&) { return 0; }, 10, 0);
    set_spreadsheet_title(c.topic, -302);
    set_spreadsheet_title(-7, -300);  // the level's title stands
    EXPECT_EQ(sheet_help_topic, c.help) << c.topic;
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"3:Lens sheet", "3:Lens sheet", "3:Lens sheet"}));
}

TEST_F(command_texts, ItemTextsAndKeysOfTheCurrentList) {
  const struct {
    std::vector<std::pair<const char*, const char*>> items;  // name, text
    int n;
    const char* text;
    const char* key;
  } cases[] = {
      {{{"{Lens_Data}Lens data", nullptr}, {"Other_one", nullptr}}, 0, "Lens data", "Lens Data"},
      {{{"{Lens_Data}Lens data", nullptr}, {"Other_one", nullptr}}, 1, "Other one", "Other one"},
      {{{"a", nullptr}}, 1, "?", "?"},
      {{}, 0, "?", "?"},
      // Numbered by their texts, leading control characters passed over; "@" items last.
      {{{"@all", "5"},
        {"five",
         "\x03"
         "5"},
        {"ten", "10"}},
       5,
       "five",
       "five"},
      {{{"@all", "5"}, {"ten", "10"}}, 5, "@all", "@all"},
      {{{"x", "1"}, {"ten", "10"}}, 2, "?", "?"},
      {{{"{k}_a_b_", "3"}}, 3, " a b ", "k"},  // blanks after the key only before underscores turn
      {{{"{unclosed", nullptr}}, 0, "{unclosed", "{unclosed"},
  };
  for (const auto& c : cases) {
    ccl_list_count = static_cast<int>(c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) ccl_list[i] = {c.items[i].first, c.items[i].second, 0};
    EXPECT_STREQ(list_item_text(c.n), c.text) << c.n;
    EXPECT_STREQ(list_item_key(c.n), c.key) << c.n;
  }
  const std::string long_name(60, 'n');
  ccl_list_count = 1;
  ccl_list[0] = {long_name.c_str(), nullptr, 0};
  EXPECT_EQ(std::string(list_item_text(0)), long_name.substr(0, 47));
  ccl_list_count = 0;
}

TEST_F(command_texts, DatabaseFileNames) {
  private_directory = "/home/u/private";
  const struct {
    const char* name;
    const char* out;
    int absolute;
  } cases[] = {
      {"parts/a.cdb", "/home/u/private/cdb/parts/a.cdb", 0},
      {"parts\\b.cdb", "/home/u/private/cdb/parts/b.cdb", 0},
      {"/data/x.cdb", "/data/x.cdb", 1},
      {"\\data\\y.cdb", "/data/y.cdb", 1},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    std::string out;
    EXPECT_EQ(cdb_path(name, out), c.absolute) << c.name;
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(command_texts, TheShowStatementGetsFullPrecision) {
  ASSERT_NE(ccl_host.format_number_full, nullptr);
  EXPECT_EQ(ccl_host.format_number_full(0.1), format_number(0.1, 2, 0));
  // Eleven significant digits at least ("%17.10e"; fixed texts keep 13 decimals).
  for (const double x : {1.0 / 3.0, 2.0 / 3.0 * 1e-7, 6.02214076e23, 12345.678901234}) {
    EXPECT_NEAR(std::stod(ccl_host.format_number_full(x)) / x, 1.0, 5e-11) << x;
  }
}

}  // namespace

// Spreadsheet levels opened and closed by the main loop's pending actions, and the events
// their callbacks receive.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../textout/textout_fixture.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "shell/pending_actions.h"
#include "shell/sheet_level_actions.h"
#include "textout/browse_list.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

// What the callbacks saw: "L<level> k<kind>/<sub-code>".
std::vector<std::string>& seen() {
  static std::vector<std::string> events;
  return events;
}
int cancel_answer = 0;

template <int tag>
int recorder(cell_event_record& e) {
  seen().push_back(std::to_string(tag) + " k" + std::to_string(e.kind) + "/" + std::to_string(e.sub_code));
  return e.kind == cell_kind_cancel ? cancel_answer : 0;
}

class sheet_levels_test : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_text_output();
    reset_pending_actions();
    install_sheet_level_actions();
    seen().clear();
  }
  void TearDown() override {
    reset_pending_actions();
    reset_text_output();
  }
  // A command pushes a level; the main loop opens it after the command.
  static void open_level(cell_callback callback) {
    push_sheet_level(callback, 11, 1);
    perform_pending_action();
  }
  // Levels of sheets of their own: opening the sheet that is open shows it, no new level.
  template <int... tags>
  static void open_levels(std::integer_sequence<int, tags...>) {
    (open_level(recorder<100 + tags>), ...);
  }
};

TEST_F(sheet_levels_test, SixteenLevelsAtMostAndTheLowerOneStaysOpen) {
  open_level(recorder<1>);
  open_level(recorder<2>);
  EXPECT_EQ(sheet_level, 2);
  EXPECT_EQ(seen(), (std::vector<std::string>{"1 k8/0", "1 k7/1", "2 k8/0"}));
  open_levels(std::make_integer_sequence<int, 14>());
  ASSERT_EQ(sheet_level, 16);
  seen().clear();
  pending_action = 0;
  push_sheet_level(recorder<4>, 5, 0);
  EXPECT_EQ(pending_action, 0);
  EXPECT_EQ(sheet_levels[16].callback, &recorder<113>);
  EXPECT_TRUE(seen().empty());
}

TEST_F(sheet_levels_test, MenuItemsHeadingsAndPromptAreCut) {
  push_sheet_level(recorder<1>, 11, 1);
  const int pairs[] = {1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60};
  set_level_menu_items(6, pairs);
  EXPECT_EQ(sheet_levels[1].menu_item_count, 4);
  EXPECT_EQ(sheet_levels[1].menu_codes[3], 40);
  EXPECT_EQ(sheet_levels[1].menu_messages[3], 4);
  set_level_menu_items(0, pairs);
  EXPECT_EQ(sheet_levels[1].menu_item_count, 0);
  set_level_prompt(std::string(60, 'p').c_str());
  EXPECT_EQ(sheet_levels[1].prompt.size(), 47u);
  perform_pending_action();
  set_heading_lines(12);
  EXPECT_EQ(sheet_levels[1].heading_lines, 9);
}

TEST_F(sheet_levels_test, CancelClosesNormallyAsCancelledOrStays) {
  const struct {
    int answer;
    int level_after;
    std::vector<std::string> events;
  } cases[] = {
      {1, 0, {"1 k22/0", "1 k7/0"}},
      {0, 0, {"1 k22/0", "1 k7/-1"}},
      {-9999, 1, {"1 k22/0"}},
  };
  for (const auto& c : cases) {
    reset_text_output();
    reset_pending_actions();
    install_sheet_level_actions();
    open_level(recorder<1>);
    seen().clear();
    cancel_answer = c.answer;
    pending_action = action_cancel_level;
    perform_pending_action();
    EXPECT_EQ(sheet_level, c.level_after) << c.answer;
    EXPECT_EQ(seen(), c.events) << c.answer;
    EXPECT_EQ(pending_action, 0) << c.answer;
  }
}

TEST_F(sheet_levels_test, ClosingTheTopLevelRedrawsTheOneBelow) {
  open_level(recorder<1>);
  open_level(recorder<2>);
  seen().clear();
  pending_action = action_close_level;
  perform_pending_action();
  EXPECT_EQ(sheet_level, 1);
  EXPECT_EQ(seen(), (std::vector<std::string>{"2 k7/0", "1 k8/0"}));
}

// Asks on its close for the sheet below it, as a button that leaves for the sheet under it.
int asks_for_level_below(cell_event_record& e) {
  seen().push_back("below k" + std::to_string(e.kind) + "/" + std::to_string(e.sub_code));
  if (e.kind == cell_kind_close && e.sub_code == 0) push_sheet_level(recorder<1>, 11, 1);
  return 0;
}

// The sheet asked for while it is open prints itself again, told first that it is covered
// (it keeps its starting point and cursor), and stays one level whichever path asks.
TEST_F(sheet_levels_test, TheOpenSheetAskedForAgainPrintsItselfAgainAsOneLevel) {
  const struct {
    const char* path;
    std::vector<cell_callback> open;
    cell_callback asked;
    int level_after;
    std::vector<std::string> events;
  } cases[] = {
      {"the open level", {recorder<1>}, recorder<1>, 1, {"1 k7/1", "1 k8/0"}},
      {"under another level", {recorder<1>, recorder<2>}, recorder<1>, 1, {"2 k7/0", "1 k8/0"}},
      {"another sheet", {recorder<1>}, recorder<2>, 2, {"1 k7/1", "2 k8/0"}},
  };
  for (const auto& c : cases) {
    reset_text_output();
    reset_pending_actions();
    install_sheet_level_actions();
    for (const cell_callback callback : c.open) open_level(callback);
    seen().clear();
    open_level(c.asked);
    while (pending_action != 0) perform_pending_action();
    EXPECT_EQ(sheet_level, c.level_after) << c.path;
    EXPECT_EQ(sheet_levels[static_cast<std::size_t>(sheet_level)].callback, c.asked) << c.path;
    EXPECT_EQ(seen(), c.events) << c.path;
  }
  // Asked for by the closing level's own close: the level below shows once, and no record
  // of the level that closed comes back.
  reset_text_output();
  reset_pending_actions();
  install_sheet_level_actions();
  open_level(recorder<1>);
  open_level(asks_for_level_below);
  seen().clear();
  pending_action = action_close_level;
  while (pending_action != 0) perform_pending_action();
  EXPECT_EQ(sheet_level, 1);
  EXPECT_EQ(seen(), (std::vector<std::string>{"below k7/0", "1 k8/0"}));
  EXPECT_FALSE(open_level_again);
}

// Flag 2 stands while any level is shown, flag 17 follows the mode word of the level shown;
// a level's new row count is kept for its next showing.
TEST_F(sheet_levels_test, TheShownLevelsModeWordAndRowsDriveTheSpreadsheetFlags) {
  ccl_reset_flags();
  EXPECT_EQ(set_level_rows(12), 0);
  EXPECT_EQ(sheet_levels[0].rows_shown, 0);
  open_level(recorder<1>);  // mode 1
  EXPECT_EQ(ccl_flag_test(flag_spreadsheet_shown), 1);
  EXPECT_EQ(ccl_flag_test(flag_sheet_mode_one), 1);
  // The level below keeps the rows it shows when another opens: 5 body rows (the last one
  // cut by the window's edge) under 2 heading lines are 6 rows of the window.
  text_areas[3].visible_rows = 5;
  sheet_levels[1].heading_lines = 2;
  push_sheet_level(recorder<2>, 4, 0);
  EXPECT_EQ(sheet_levels[1].rows_shown, 6);
  perform_pending_action();
  EXPECT_EQ(ccl_flag_test(flag_spreadsheet_shown), 1);
  EXPECT_EQ(ccl_flag_test(flag_sheet_mode_one), 0);
  EXPECT_EQ(set_level_rows(6), 0);
  EXPECT_EQ(sheet_levels[2].rows_shown, 6);
  // Back to the level of mode 1.
  pending_action = action_close_level;
  perform_pending_action();
  EXPECT_EQ(ccl_flag_test(flag_sheet_mode_one), 1);
  pending_action = action_close_level;
  perform_pending_action();
  ASSERT_EQ(sheet_level, 0);
  EXPECT_EQ(ccl_flag_test(flag_spreadsheet_shown), 0);
  EXPECT_EQ(ccl_flag_test(flag_sheet_mode_one), 0);
}

// The level draws "<tag>" into the area it is given when it is shown.
template <int tag>
int drawer(cell_event_record& e) {
  seen().push_back(std::to_string(tag) + " k" + std::to_string(e.kind) + "/" + std::to_string(e.sub_code));
  if (e.kind == cell_kind_shown) {
    print_text_line(("level " + std::to_string(tag)).c_str());
    refresh_output_window();
  }
  return 0;
}

TEST_F(sheet_levels_test, TheBrowseListsLevelDrawsInThePaneAndLeavesTheSpreadsheetToTheLevelBelow) {
  start_print_layer();
  install_sheet_level_actions();
  ASSERT_EQ(create_text_area(platform::no_window, 4, 5, 488, 121), 0);
  open_level(drawer<1>);
  EXPECT_EQ(active_area, 3);
  // The preview window starts browsing: its level opens over the sheet.
  browse_active = 1;
  open_level(drawer<2>);
  EXPECT_EQ(sheet_level, 2);
  EXPECT_EQ(active_area, 4);
  EXPECT_EQ(area_lines(4), std::vector<std::string>{"level 2"});
  EXPECT_EQ(area_lines(3), std::vector<std::string>{"level 1"});
  EXPECT_TRUE(browse_list_has_keyboard());
  // Closing the browse level ends browsing and gives the keyboard back to the sheet,
  // which draws the level below again.
  seen().clear();
  pending_action = action_close_level;
  perform_pending_action();
  EXPECT_EQ(sheet_level, 1);
  EXPECT_EQ(browse_active, 0);
  EXPECT_EQ(active_area, 3);
  EXPECT_FALSE(browse_list_has_keyboard());
  EXPECT_EQ(seen(), (std::vector<std::string>{"2 k7/0", "1 k8/0"}));
  EXPECT_EQ(area_lines(3), std::vector<std::string>{"level 1"});
  stop_print_layer();
}

}  // namespace

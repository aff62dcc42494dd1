// The list window over the current choice list: which rows it shows, where a question's
// default puts the view, how the keys step the choice into the command line, and its size.

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "Platform/Controls.h"
#include "Platform/Messages.h"
#include "Platform/Window.h"
#include "ccl/choice_lists.h"
#include "ccl/runtime_host.h"
#include "lens/preferences.h"
#include "shell_windows_fixture.h"
#include "shell/list_window.h"
#include "shell/main_loop.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

std::vector<std::string> names;
std::vector<std::string> texts;

// n items "item1" .. "itemn" (or with another stem) standing for the numbers 1 .. n.
void set_numbered_list(int n, const std::string& stem = "item") {
  names.clear();
  texts.clear();
  for (int k = 1; k <= n; ++k) {
    names.push_back(stem + std::to_string(k));
    texts.push_back(std::to_string(k));
  }
  ccl_list_count = n;
  for (int k = 0; k < n; ++k) ccl_list[static_cast<std::size_t>(k)] = {names[k].c_str(), texts[k].c_str(), 0};
}

class list_window : public shell_windows_test {
 protected:
  void SetUp() override {
    shell_windows_test::SetUp();
    main_loop_running = 1;
    interaction_active = 1;
  }
  void TearDown() override {
    interaction_active = 0;
    main_loop_running = 0;
    chosen_list_item = 0;
    ccl_list_count = 0;
    shell_windows_test::TearDown();
  }
  static platform::Window box() { return window_table[4].aux_window; }
  static int top_row() { return platform::list_top_index(box()) + 1; }
  static int selected_row() { return platform::list_selection(box()) + 1; }
  static std::string line() { return command_line_text(nullptr, nullptr); }
  static void press(int key) {
    platform::Message m;
    m.code = platform::msg_key_down;
    m.param = static_cast<std::uintptr_t>(key);
    EXPECT_TRUE(route_list_key(m));
  }
};

TEST_F(list_window, DefaultRowSetsTheSelectionAndTheTopOfALongList) {
  struct row {
    int items;
    const char* shown;
    int selected;
    int top;
  };
  // Top row for 31 items or more: min(count - 29, max(k - 14, 1)).
  const row rows[] = {
      {40, "item30", 30, 11},  // min(11, 16)
      {40, "item20", 20, 6},   // min(11, 6)
      {40, "item3", 3, 1},     // max(-11, 1)
      {40, "item40", 40, 11},  // min(11, 26)
      {40, nullptr, 1, 1},     // no default: the first row
      {12, "item9", 9, 1},     // a short list does not scroll
  };
  for (const row& r : rows) {
    set_numbered_list(r.items);
    EXPECT_EQ(open_choice_list(r.shown), r.selected) << r.items << " " << (r.shown ? r.shown : "-");
    EXPECT_EQ(window_slot_shown(4), 1);
    EXPECT_EQ(platform::list_count(box()), r.items);
    EXPECT_EQ(selected_row(), r.selected) << r.items << " " << (r.shown ? r.shown : "-");
    EXPECT_EQ(top_row(), r.top) << r.items << " " << (r.shown ? r.shown : "-");
    show_choice_list(0);
    EXPECT_EQ(window_slot_shown(4), 0);
    EXPECT_EQ(chosen_list_item, 0);
  }
}

TEST_F(list_window, KeysStepTheChoiceIntoTheCommandLine) {
  set_numbered_list(40);
  open_choice_list("item30");
  ASSERT_EQ(chosen_list_item, 30);
  // A page is min(rows, 36) = 36 rows: Page Down goes 35 on, Page Up 35 back, both clamped.
  struct step {
    int key;
    int row;
  };
  const step steps[] = {
      {platform::key_down, 31},      {platform::key_up, 30},     {platform::key_up, 29},
      {platform::key_page_down, 40}, {platform::key_page_up, 5},
  };
  for (const step& s : steps) {
    press(s.key);
    EXPECT_EQ(chosen_list_item, s.row);
    EXPECT_EQ(selected_row(), s.row);
    EXPECT_EQ(line(), "item" + std::to_string(s.row));
  }
  // Above the view: Page Up landed on row 5, so the view starts there.
  EXPECT_EQ(top_row(), 5);
  press(platform::key_up);
  EXPECT_EQ(top_row(), 4);
}

TEST_F(list_window, WithoutADefaultTheFirstRowIsOfferedAndAClearedChoiceStepsFromTheMiddle) {
  set_numbered_list(40);
  // A question without a default offers its first row, in the list and in the command line,
  // so that Enter takes it as it takes a default.
  open_choice_list(nullptr);
  EXPECT_EQ(chosen_list_item, 1);
  EXPECT_EQ(selected_row(), 1);
  EXPECT_EQ(line(), "item1");
  press(platform::key_down);
  EXPECT_EQ(chosen_list_item, 2);
  clear_list_selection();
  ASSERT_EQ(chosen_list_item, 0);
  press(platform::key_down);
  // Top 0 (from 0), page 36: (0 + 36 + 1 + 0) / 2 = 18.
  EXPECT_EQ(chosen_list_item, 18);
  EXPECT_EQ(line(), "item18");
}

TEST_F(list_window, TitleAndSublistHeadsAreNoRows) {
  names = {"@Pick one", "{a}Alpha", "Sub", "{b}Beta", "Gamma_"};
  texts = {"0", "1", "$1", "2", "3"};
  ccl_list_count = 5;
  for (int k = 0; k < 5; ++k) ccl_list[static_cast<std::size_t>(k)] = {names[k].c_str(), texts[k].c_str(), 0};
  open_choice_list(nullptr);
  ASSERT_EQ(platform::list_count(box()), 3);
  EXPECT_EQ(platform::list_item(box(), 0), "Alpha");
  EXPECT_EQ(platform::list_item(box(), 1), "Beta");
  EXPECT_EQ(list_first_item, 1);
  // A row's key is what goes into the command line; a text ending in "_" waits there
  // without it, and is not entered.
  select_list_item(2, 0, 0);
  EXPECT_EQ(line(), "b");
  select_list_item(3, 0, 1);
  EXPECT_EQ(line(), "Gamma");
  std::string answer;
  EXPECT_EQ(take_command_line_answer(answer), 0);
  select_list_item(1, 0, 1);
  EXPECT_EQ(take_command_line_answer(answer), 1);
  EXPECT_EQ(answer, "a");
}

TEST_F(list_window, SizedToItsWidestRowAndThirtyRowsAndNotResizable) {
  // The fixed font of headless runs is 13 pixels high and (13 x 3 + 2) / 5 = 8 wide; the
  // width is (widest + 1) x 8 inside the list's border and 4 pixels more, plus the scroll
  // bar beyond 30 rows, at least 100.
  const int bar = platform::system_metric(platform::SystemMetric::scroll_bar_width);
  const int border = 2 * platform::system_metric(platform::SystemMetric::edge) + 4;
  struct size_case {
    int items;
    const char* stem;
    int width;
    int shown_rows;
  };
  const size_case cases[] = {
      {30, "a rather long item name ", (26 + 1) * 8 + border, 30},        // "... name 30": 26 characters
      {31, "a rather long item name ", (26 + 1) * 8 + border + bar, 30},  // a scroll bar, still 30 rows
      {2, "item", 100, 2},                                                // (5 + 1) x 8 = 48: the narrowest
      {12, "x", 100, 12},
  };
  const platform::Window w = window_table[4].window;
  for (const size_case& c : cases) {
    set_numbered_list(c.items, c.stem);
    show_choice_list(1);
    const platform::Rect client = platform::client_rect(w);
    const int height = c.shown_rows * platform::list_row_height(box()) + 2;
    EXPECT_EQ(client.width(), c.width) << c.items;
    EXPECT_EQ(client.height(), height) << c.items;
    EXPECT_EQ(platform::window_rect(box()).width(), c.width) << c.items;
    // The tracking sizes are the window's own: the frame cannot drag it to another size.
    const window_slot& s = window_table[4];
    EXPECT_EQ(s.min_width, s.max_width);
    EXPECT_EQ(s.min_height, s.max_height);
    EXPECT_EQ(s.min_width, platform::window_rect(w).width());
    const QWidget* outer = platform::qt_widget(w)->window();
    EXPECT_EQ(outer->minimumSize(), outer->maximumSize()) << c.items;
    const platform::Rect at = platform::window_rect(w);
    platform::move_window(w, platform::rect_of_size(at.left, at.top, at.width() + 50, at.height() + 40));
    platform::settle_geometry(w);
    EXPECT_EQ(platform::client_rect(w).width(), c.width) << c.items;
    EXPECT_EQ(platform::client_rect(w).height(), height) << c.items;
    show_choice_list(0);
  }
}

}  // namespace

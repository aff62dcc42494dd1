// The browse list of the preview window: where select_list_row puts the view, the keys and
// the dragging mouse that move the highlighted row, the one report 200 ms after the keys
// stop, and closing the list when another level opens over it.

#include <string>
#include <vector>

#include "Platform/Messages.h"
#include "Platform/Timers.h"
#include "textout/browse_list.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout_fixture.h"

namespace {

struct seen_browse {
  int kind, row;
  std::string text;
  bool operator==(const seen_browse&) const = default;
};

std::vector<seen_browse>& browsed() {
  static std::vector<seen_browse> events;
  return events;
}

int answer = 0;

int record(const browse_event& e) {
  browsed().push_back({e.kind, e.row, e.text ? e.text : ""});
  return answer;
}

constexpr int shown_rows = 20;

class browse_list_test : public textout_fixture {
 protected:
  void SetUp() override {
    textout_fixture::SetUp();
    reset_sheet_levels();
    platform::use_fake_clock(1000);
    browsed().clear();
    answer = 0;
    text_area probe;
    // A pane exactly 20 rows high.
    ASSERT_EQ(create_text_area(platform::no_window, 0, 4000, 200, shown_rows * probe.row_height + probe.top_margin), 0);
    ASSERT_EQ(list().visible_rows, shown_rows);
    browse_callback = record;
  }
  void TearDown() override {
    reset_sheet_levels();
    platform::use_real_clock();
    textout_fixture::TearDown();
  }
  static text_area& list() { return text_areas[0]; }
  // count rows "row 0", "row 1", ... with row `row` highlighted (-1 none).
  static void fill(int count, int row) {
    select_list_row(count, row < 0 ? 0 : row);
    for (int r = 0; r < count; ++r) print_text_line(("row " + std::to_string(r)).c_str());
    if (row < 0) select_list_row(0, -1);
  }
  static void advance(unsigned ms) {
    platform::advance_fake_clock(ms);
    platform::Message m;
    while (platform::peek_message(m, platform::no_window, platform::msg_timer, platform::msg_timer, true)) {
      platform::dispatch_message(m);
    }
  }
  static void mouse(std::uint32_t message, int row) {
    const int y = list().top_margin + row * list().row_height + 2;
    browse_list_mouse(platform::mouse_left, platform::pack_point(10, y), message);
  }
};

TEST_F(browse_list_test, the_highlighted_row_stands_in_the_middle_of_the_view) {
  struct {
    int count, row, top;
  } cases[] = {{100, 3, 0}, {100, 95, 80}, {100, 50, 41}, {10, 5, 0}, {0, 7, 0}};
  for (const auto& c : cases) {
    fill(c.count, c.row);
    EXPECT_EQ(list().top_line, c.top) << c.count << " rows, row " << c.row;
    EXPECT_EQ(list_row, c.row);
  }
  // The rows are the pane's lines, without fields, and nothing else reached a text window.
  EXPECT_EQ(lines(0).size(), 0u);
  fill(3, 1);
  EXPECT_EQ(lines(0), (std::vector<std::string>{"row 0", "row 1", "row 2"}));
  EXPECT_EQ(list().field_map(0)[0], 0);
  EXPECT_TRUE(lines(1).empty());
  EXPECT_EQ(output_window, 0);
}

TEST_F(browse_list_test, five_quick_downs_report_the_fifth_row_once) {
  fill(10, -1);
  // The list's level is on top: its sheet pane has the keyboard.
  browse_active = 1;
  sheet_level = 1;
  active_area = 4;
  for (int k = 0; k < 5; ++k) {
    sheet_navigate_key(vk_down);
    advance(50);
  }
  EXPECT_EQ(list_row, 4);
  advance(149);
  EXPECT_TRUE(browsed().empty());
  advance(1);
  EXPECT_EQ(browsed(), (std::vector<seen_browse>{{browse_kind_selected, 4, "row 4"}}));
  advance(1000);
  EXPECT_EQ(browsed().size(), 1u);
}

TEST_F(browse_list_test, keys_stop_at_the_ends_of_the_list) {
  fill(3, -1);
  browse_list_key(vk_up);  // no highlight: up starts at row 0
  EXPECT_EQ(list_row, 0);
  browse_list_key(vk_up);
  EXPECT_EQ(list_row, 0);
  for (int k = 0; k < 5; ++k) browse_list_key(vk_down);
  EXPECT_EQ(list_row, 2);
  advance(200);
  EXPECT_EQ(browsed(), (std::vector<seen_browse>{{browse_kind_selected, 2, "row 2"}}));
  // Without the browse list the arrows are the sheet's.
  browse_active = 0;
  sheet_level = 1;
  sheet_navigate_key(vk_up);
  EXPECT_EQ(list_row, 2);
}

TEST_F(browse_list_test, a_row_out_of_view_is_scrolled_in) {
  fill(100, 0);
  struct {
    int row, top;
  } steps[] = {{19, 0}, {25, 6}, {24, 6}, {2, 2}, {99, 80}};
  for (const auto& s : steps) {
    highlight_list_row(s.row);
    EXPECT_EQ(list_row, s.row);
    EXPECT_EQ(list().top_line, s.top) << "row " << s.row;
  }
}

TEST_F(browse_list_test, dragging_below_the_list_scrolls_until_its_last_line_shows) {
  fill(22, 0);
  mouse(platform::msg_left_down, 3);
  EXPECT_EQ(list_row, 3);
  // Below the last row: one row at once, then one every 50 ms.
  mouse(platform::msg_mouse_move, shown_rows + 1);
  EXPECT_EQ(list_row, 20);
  EXPECT_EQ(list().top_line, 1);
  advance(50);
  EXPECT_EQ(list_row, 21);
  EXPECT_EQ(list().top_line, 2);
  // The last line shows: the scrolling stops and lets the held key go.
  advance(50);
  EXPECT_EQ(held_key, 0);
  EXPECT_FALSE(held_key_timer_running());
  EXPECT_EQ(list_row, 21);
  mouse(platform::msg_left_up, 5);
  EXPECT_EQ(browsed(), (std::vector<seen_browse>{{browse_kind_selected, 21, "row 21"}}));
}

TEST_F(browse_list_test, a_double_click_on_the_row_reported_last_chooses_it) {
  fill(5, 0);
  mouse(platform::msg_left_down, 2);
  mouse(platform::msg_left_up, 2);
  mouse(platform::msg_left_double, 2);
  mouse(platform::msg_left_up, 2);  // the release after a double click reports nothing more
  mouse(platform::msg_left_down, 3);
  mouse(platform::msg_left_up, 3);
  EXPECT_EQ(browsed(), (std::vector<seen_browse>{{browse_kind_selected, 2, "row 2"},
                                                 {browse_kind_chosen, 2, "row 2"},
                                                 {browse_kind_selected, 3, "row 3"}}));
}

TEST_F(browse_list_test, a_level_opened_over_the_list_closes_it_first) {
  static int ended = 0;
  static std::vector<int> hidden;
  ended = 0;
  hidden.clear();
  preview_end_hook = [] { ++ended; };
  textout_hooks.hide_window_slot = [](int slot) { hidden.push_back(slot); };
  static int requested = 0;
  sheet_hooks.request_pending_action = [](int code) { requested = code; };
  fill(4, 1);
  sheet_level = 2;
  browse_active = 1;
  active_area = 4;
  push_sheet_level([](cell_event_record&) { return 0; }, 5, 0);
  EXPECT_EQ(sheet_level, 1);
  EXPECT_EQ(browse_active, 0);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(hidden, std::vector<int>{40});
  EXPECT_EQ(browsed(), (std::vector<seen_browse>{{browse_kind_closed, -1, ""}}));
  EXPECT_EQ(browse_callback, nullptr);
  EXPECT_TRUE(status_text.empty());
  EXPECT_EQ(requested, pending_open_level);
  // A second push finds no browse list to close.
  push_sheet_level([](cell_event_record&) { return 0; }, 5, 0);
  EXPECT_EQ(sheet_level, 1);
  EXPECT_EQ(ended, 1);
}

}  // namespace

// Cells of a spreadsheet level printed into the spreadsheet area: the cursor moved by the
// arrows, the entered notice under a hand-driven clock, digits stepped in place, and the
// events the level's callback receives.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Messages.h"
#include "Platform/Timers.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/sheets/sheet_mouse.h"
#include "textout/text_area.h"
#include "textout_fixture.h"

namespace {

struct seen_event {
  int kind, row, field;
  std::string text;
  int number = 0;
  bool operator==(const seen_event&) const = default;
};

std::vector<seen_event>& seen() {
  static std::vector<seen_event> events;
  return events;
}

int& pending() {
  static int code = 0;
  return code;
}

int record(cell_event_record& e) {
  const bool text = e.kind == cell_kind_text || (e.kind == cell_kind_activated && e.value_type == 3);
  seen().push_back({e.kind, e.row, e.field_code, text && e.value.p ? static_cast<const char*>(e.value.p) : "",
                    e.value_type == 1 ? e.value.i : 0});
  return 0;
}

constexpr int number_field = 0x0001;
constexpr int spin_field = 0x1000 + 2;  // kind 2

class sheet_cells_test : public textout_fixture {
 protected:
  void SetUp() override {
    textout_fixture::SetUp();
    reset_sheet_levels();
    platform::use_fake_clock(1000);
    seen().clear();
    pending() = 0;
    sheet_level = 1;
    sheet_levels[1].callback = record;
    sheet_hooks.run_level_command = [](cell_event_record& e) {
      cell_callback_running = 1;
      const int result = sheet_levels[sheet_level].callback(e);
      cell_callback_running = 0;
      return result;
    };
    sheet_hooks.request_pending_action = [](int code) { pending() = code; };
    sheet_hooks.pending_action = [] { return pending(); };
    active_area = 3;
    clear_text_area(3, 0);
    sheet_refresh_state = 1;
  }
  void TearDown() override {
    reset_sheet_levels();
    platform::use_real_clock();
    textout_fixture::TearDown();
  }

  // One sheet line: each pair a field code and its printed text; id = the line number.
  static void sheet_line(int id, const std::vector<std::pair<int, std::string>>& cells) {
    for (const auto& [code, text] : cells) {
      print_text("|");
      begin_output_field(code, id);
      print_text(text.c_str());
    }
    print_newline();
  }

  static void advance(unsigned ms) {
    platform::advance_fake_clock(ms);
    platform::Message m;
    while (platform::peek_message(m, platform::no_window, platform::msg_timer, platform::msg_timer, true)) {
      platform::dispatch_message(m);
    }
  }

  // Makes the cell (code, id) current the way a click would, without its entered notice.
  static void enter(int code, int id) {
    cursor_cell = {};
    cursor_cell.field_code = code;
    cursor_cell.id = id;
    ASSERT_TRUE(find_field());
    enter_cursor_cell(0);
    cell_edit_active = 0;
    current_cell.decimals = 0;
    classify_cell_value();
    current_cell.entry_value = current_cell.value;
  }

  static std::string cell_text() {
    return std::string(current_cell.text, static_cast<std::size_t>(current_cell.width));
  }
};

TEST_F(sheet_cells_test, arrows_within_200_ms_announce_only_the_last_cell) {
  sheet_line(0,
             {{number_field, "  1"}, {number_field + 1, "  2"}, {number_field + 2, "  3"}, {number_field + 3, "  4"}});
  refresh_output_window();
  sheet_navigate_key(vk_right);
  advance(60);
  sheet_navigate_key(vk_right);
  advance(60);
  sheet_navigate_key(vk_right);
  advance(199);
  EXPECT_TRUE(seen().empty());
  advance(1);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].kind, cell_kind_entered);
  EXPECT_EQ(seen()[0].field, number_field + 3);
  advance(1000);
  EXPECT_EQ(seen().size(), 1u);
}

TEST_F(sheet_cells_test, vertical_moves_keep_the_column_and_skip_a_line_without_fields) {
  sheet_line(0, {{number_field, "  1"}, {number_field + 1, "  2"}});
  print_text("   no fields here\n");
  sheet_line(2, {{number_field, "  5"}, {number_field + 1, "  6"}});
  refresh_output_window();
  // The level starts on its first field; right, then down twice lands under it.
  EXPECT_EQ(current_cell.field_code, number_field);
  sheet_navigate_key(vk_right);
  sheet_navigate_key(vk_down);
  EXPECT_EQ(current_cell.field_code, number_field + 1);
  EXPECT_EQ(current_cell.id, 2);
  EXPECT_EQ(cell_text(), "  6");
  // Nothing below the last line: the cursor stays.
  sheet_navigate_key(vk_down);
  EXPECT_EQ(current_cell.id, 2);
}

// The arrows from a cell, or with no cell current, to the field they mean: up and down keep
// the middle column of the cell, and a field right under it two lines away wins over a
// misaligned one on the line between.
TEST_F(sheet_cells_test, arrows_find_the_field_in_their_direction) {
  resize_text_area(text_areas[3], 600, 400);
  const int between = number_field + 7;
  sheet_line(0, {{number_field, "  1"}, {number_field + 1, "  2"}});  // |  1|  2
  print_text(" |");                                                   //  |x
  begin_output_field(between, 1);
  print_text("x");
  print_newline();
  sheet_line(2, {{number_field, "  5"}, {number_field + 1, "  6"}});
  refresh_output_window();
  const struct {
    int from_code, from_id;  // code 0: no cell current
    int key;
    int code, id;  // code 0: no field that way
  } cases[] = {
      {number_field + 1, 0, vk_down, number_field + 1, 2},  // two lines down, right under it
      {number_field, 0, vk_down, between, 1},               // the line between holds its column
      {number_field, 2, vk_up, between, 1},
      {number_field + 1, 2, vk_down, 0, 0},  // nothing below the newest line
      {number_field, 2, vk_right, number_field + 1, 2},
      {0, 0, vk_left, number_field + 1, 2},  // the last field of the last visible line
      {0, 0, vk_up, number_field + 1, 2},
      {0, 0, vk_right, number_field, 0},  // the first field
  };
  for (const auto& c : cases) {
    if (c.from_code != 0) enter(c.from_code, c.from_id);
    else current_cell = {};
    cursor_cell = {};
    EXPECT_EQ(move_cursor_by_key(c.key, 3), c.code != 0) << c.from_code << "/" << c.from_id << " key " << c.key;
    EXPECT_EQ(cursor_cell.field_code, c.code) << c.from_code << "/" << c.from_id << " key " << c.key;
    if (c.code != 0) {
      EXPECT_EQ(cursor_cell.id, c.id) << c.from_code << "/" << c.from_id << " key " << c.key;
    }
  }
}

// A click in a text window: its rows (17 pixels, the text 16) have no gap, and a click
// beside a number selects nothing, as only the sheet with the cursor takes a label for
// the field after it.
TEST_F(sheet_cells_test, a_pixel_of_a_text_window_finds_only_the_field_under_it) {
  text_area& w = text_areas[1];
  resize_text_area(w, 600, 400);
  output_window = 1;
  print_text(" W: ");
  begin_output_field(5, 1);
  print_text("42");
  print_newline();
  ASSERT_EQ(w.row_height, w.char_height + 1);
  const struct {
    int column, pixel_in_row;
    int code;
  } cases[] = {
      {4, 0, 5},
      {5, 16, 5},  // the row's last pixel row
      {2, 8, 0},   // the label: no field
      {6, 8, 0},   // beyond the line's text
  };
  for (const auto& c : cases) {
    select_text_area(1);
    sheet_cell hit;
    hit_test_field(w.left_margin + c.column * w.char_width + 3, w.top_margin + c.pixel_in_row, hit);
    EXPECT_EQ(hit.field_code, c.code) << "column " << c.column << " pixel " << c.pixel_in_row;
  }
  // Below the last line.
  sheet_cell below;
  EXPECT_FALSE(hit_test_field(w.left_margin + 4 * w.char_width + 3, w.top_margin + w.row_height + 2, below));
  output_window = current_text_window;
}

// A digit under the caret stepped up in place, the number keeping its printed form.
struct spin_case {
  const char* shown;
  int caret;          // offset of the caret in the cell
  int steps;          // up (positive) or down
  const char* after;  // the cell's text after the steps
};

TEST_F(sheet_cells_test, stepping_the_digit_under_the_caret) {
  const spin_case cases[] = {
      {"   42", 3, 1, "   52"},       // tens digit: +10
      {"   42", 0, 1, "   52"},       // a leading blank steps the first digit
      {"999", 2, 1, "999"},           // 1000 does not fit three columns
      {"99998", 4, 3, "99999"},       // the widest five-column value
      {"  1.250", 5, 1, "  1.260"},   // hundredths
      {"1.5e+03", 6, 1, "1.5e+04"},   // in the exponent: times ten
      {"  1.250", 2, -2, " -0.750"},  // units down through zero
  };
  for (const spin_case& c : cases) {
    SCOPED_TRACE(c.shown);
    clear_text_area(3, 0);
    sheet_line(0, {{number_field, c.shown}});
    enter(number_field, 0);
    cell_edit_state(1);
    current_cell.caret_column = current_cell.start_column + c.caret;
    for (int k = 0; k < (c.steps > 0 ? c.steps : -c.steps); ++k) cell_edit_key(c.steps > 0 ? vk_up : vk_down);
    EXPECT_EQ(cell_text(), c.after);
  }
}

TEST_F(sheet_cells_test, stepped_values_match_the_arithmetic) {
  sheet_line(0, {{number_field, "1.5e+03"}});
  enter(number_field, 0);
  cell_edit_state(1);
  current_cell.caret_column = current_cell.start_column + 6;
  cell_edit_key(vk_up);
  EXPECT_DOUBLE_EQ(current_cell.value.d, 15000.0);
  EXPECT_EQ(current_cell.value_changed, 1);
  // A fixed real stepped past 999.999999 turns exponential.
  clear_text_area(3, 0);
  sheet_line(0, {{number_field, "990.000"}});
  enter(number_field, 0);
  cell_edit_state(1);
  current_cell.caret_column = current_cell.start_column + 1;
  cell_edit_key(vk_up);
  EXPECT_DOUBLE_EQ(current_cell.value.d, 1000.0);
  // Three decimals do not fit seven columns in exponential form: one is left.
  EXPECT_EQ(cell_text(), "1.0e+03");
}

TEST_F(sheet_cells_test, the_caret_skips_the_point) {
  sheet_line(0, {{number_field, "  12.5"}});
  enter(number_field, 0);
  cell_edit_state(1);
  current_cell.caret_column = current_cell.start_column + 5;
  cell_edit_key(vk_left);
  EXPECT_EQ(current_cell.caret_column - current_cell.start_column, 3);
  cell_edit_key(vk_up);
  EXPECT_EQ(cell_text(), "  13.5");
}

TEST_F(sheet_cells_test, escape_gives_back_the_entry_value_and_enter_sends_the_change) {
  sheet_line(0, {{number_field, "   42"}});
  refresh_output_window();
  advance(200);
  seen().clear();
  cell_edit_state(1);
  current_cell.caret_column = current_cell.start_column + 4;
  cell_edit_key(vk_up);
  EXPECT_EQ(cell_text(), "   43");
  cell_edit_state(0);
  EXPECT_EQ(cell_text(), "   42");
  EXPECT_EQ(current_cell.value.i, 42);
  cell_edit_state(1);
  current_cell.caret_column = current_cell.start_column + 4;
  cell_edit_key(vk_down);
  sheet_key_event_2(sheet_code_activate);
  ASSERT_FALSE(seen().empty());
  EXPECT_EQ(seen()[0].kind, cell_kind_value);
  EXPECT_EQ(seen()[0].number, 41);
}

TEST_F(sheet_cells_test, a_held_button_steps_at_once_after_200_ms_then_every_50_ms) {
  sheet_line(0, {{number_field, "   50"}});
  enter(number_field, 0);
  cell_edit_state(1);
  current_cell.caret_column = current_cell.start_column + 4;
  held_key = held_down;
  cell_hold_repeat(false);
  EXPECT_EQ(current_cell.value.i, 49);
  advance(199);
  EXPECT_EQ(current_cell.value.i, 49);
  advance(1);
  EXPECT_EQ(current_cell.value.i, 48);
  advance(49);
  EXPECT_EQ(current_cell.value.i, 48);
  advance(1);
  EXPECT_EQ(current_cell.value.i, 47);
  advance(50);
  EXPECT_EQ(current_cell.value.i, 46);
  stop_held_key();
  advance(500);
  EXPECT_EQ(current_cell.value.i, 46);
  EXPECT_EQ(cell_text(), "   46");
}

TEST_F(sheet_cells_test, a_spin_field_asks_the_callback_for_its_values) {
  sheet_levels[1].callback = [](cell_event_record& e) {
    record(e);
    if (e.kind == sheet_code_spin_up) std::snprintf(entered_text.data(), entered_text.size(), "%s", "green");
    return 0;
  };
  sheet_line(0, {{spin_field, "red  "}});
  enter(spin_field, 0);
  cell_edit_state(1);
  EXPECT_EQ(cell_edit_active, 2);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].kind, sheet_code_spin_start);
  cell_edit_key(vk_up);
  EXPECT_EQ(cell_text(), "green");
  EXPECT_EQ(current_cell.value_changed, 2);
}

}  // namespace

// A row range picked on the row numbers and handed to the level as a row command: the event
// names the top row, the number of rows below it and the bottom row, whichever way the
// range was grown; without a pick the command covers the cell's own row.
struct range_case {
  int start_row;
  int shift_steps;  // Shift+Down (positive) or Shift+Up (negative) presses
  bool pick;
  int top, rows_below, bottom;
};

TEST_F(sheet_cells_test, a_requested_row_command_carries_the_picked_range) {
  constexpr int row_number = 0x6828;  // kind 13
  constexpr int delete_rows = 2;
  static cell_event_record last{};
  const range_case cases[] = {
      {1, 2, true, 1, 2, 3},
      {3, -2, true, 1, 2, 3},
      {2, 0, true, 2, 0, 2},
      {2, 0, false, 2, 0, 2},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from row " << c.start_row << ", " << c.shift_steps << " steps");
    clear_text_area(3, 0);
    forget_sheet_cells();
    for (int row = 0; row < 5; ++row)
      sheet_line(row, {{row_number, "  " + std::to_string(row + 1)}, {number_field, " 10"}});
    refresh_output_window();
    sheet_levels[1].callback = [](cell_event_record& e) {
      if (e.kind == delete_rows) last = e;
      return 0;
    };
    last = {};
    enter(row_number, c.start_row);
    if (c.pick) {
      commit_cell_edit(0);
      ASSERT_EQ(pending(), 106);
      sheet_key_event(sheet_code_activate);
      ASSERT_NE(ccl_flag_test(flag_range_pick), 0) << "Space on a row number starts a pick";
      shift_key_down = 1;
      for (int i = 0; i < std::abs(c.shift_steps); ++i) text_area_nav_key(c.shift_steps > 0 ? vk_down : vk_up, 3);
      shift_key_down = 0;
    }
    pending() = 0;
    request_cell_action(delete_rows, 0);
    EXPECT_EQ(pending(), 112);
    request_cell_action(0, 0);
    EXPECT_EQ(last.kind, delete_rows);
    EXPECT_EQ(last.row, c.top);
    EXPECT_EQ(last.row_count, c.rows_below);
    EXPECT_EQ(last.column, c.bottom);
    EXPECT_EQ(ccl_flag_test(flag_range_pick), 0) << "performing the command ends the pick";
  }
  sheet_levels[1].callback = record;
}

// A line typed for the current cell (pending action 107): on a row number, picked or not,
// the level gets it as a command to run, at that row; a value cell hands on only a text
// other than the one it proposed (the proposal itself just ends the edit). A level that prints its sheet again while
// rows are picked ends the pick, and the cursor goes on to the picked row's next field.
TEST_F(sheet_cells_test, a_typed_line_reaches_the_level_as_a_command_on_a_row_number) {
  static constexpr int row_number = 0x6828;  // kind 13
  struct typed_case {
    int code;
    bool pick, reprint;
    const char* proposed;
    int kind;  // 0: nothing reaches the level
  };
  const typed_case cases[] = {
      {row_number, false, false, "", cell_kind_text}, {row_number, true, false, "", cell_kind_text},
      {row_number, true, true, "", cell_kind_text},   {number_field, false, false, "", cell_kind_text},
      {number_field, false, false, "TH 25", 0},
  };
  static bool reprint = false;
  static const auto print_sheet = [] {
    clear_text_area(3, 0);
    for (int row = 0; row < 3; ++row)
      sheet_line(row, {{row_number, "  " + std::to_string(row + 1)}, {number_field, " 10"}});
    refresh_output_window();
  };
  for (const typed_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.code << (c.pick ? ", picked" : "")
                                    << (c.reprint ? ", reprinted" : ""));
    forget_sheet_cells();
    print_sheet();
    reprint = c.reprint;
    sheet_levels[1].callback = [](cell_event_record& e) {
      record(e);
      if (e.kind == cell_kind_text && reprint) print_sheet();
      return 0;
    };
    enter(c.code, 1);
    if (c.pick) {
      commit_cell_edit(0);
      sheet_key_event(sheet_code_activate);
      ASSERT_NE(ccl_flag_test(flag_range_pick), 0);
    }
    seen().clear();
    std::snprintf(cell_command_text.data(), cell_command_text.size(), "%s", c.proposed);
    std::snprintf(entered_text.data(), entered_text.size(), "%s", "TH 25");
    sheet_key_event(sheet_code_text);
    if (c.kind == 0) {
      EXPECT_TRUE(seen().empty());
      continue;
    }
    ASSERT_FALSE(seen().empty());
    EXPECT_EQ(seen()[0].kind, c.kind);
    EXPECT_EQ(seen()[0].row, 1);
    EXPECT_EQ(seen()[0].text, "TH 25");
    if (c.code != row_number) continue;
    EXPECT_EQ(ccl_flag_test(flag_range_pick) != 0, c.pick && !c.reprint) << "a typed line starts no pick";
    if (c.reprint) {
      EXPECT_EQ(current_cell.field_code, number_field) << "the cursor goes on from the row number";
      EXPECT_EQ(current_cell.id, 1);
    }
  }
  sheet_levels[1].callback = record;
}

// A click's pixel on the sheet: the field under it, or the value field a click on its label
// means. Rows are 23 pixels (16 of text, 3 more of its band, a 4-pixel gap), characters 8
// wide after a 4-pixel margin; the scrolling rows start below one fixed heading line.
TEST_F(sheet_cells_test, a_pixel_finds_the_field_under_it_or_after_its_label) {
  ASSERT_EQ(create_text_area(platform::no_window, heading_area_number, heading_capacity, 600, 0), 0);
  resize_text_area(text_areas[3], 600, 400);
  clear_text_area(3, 0);
  set_heading_lines(1);
  const int heading_code = 0x6000 + 70, button_code = 0x2000 + 9, label_code = number_field + 5;
  begin_output_field(heading_code, 7);
  print_text(" Name ");
  print_newline();
  sheet_line(0, {{number_field, "  1"}, {number_field + 1, "  2"}});  // |  1|  2
  print_text(" W: ");
  begin_output_field(label_code, 1);
  print_text(" 42");
  print_newline();
  print_text(" X|");
  begin_output_field(label_code, 2);
  print_text(" 43");
  print_newline();
  print_text(" B ");
  begin_output_field(button_code, 3);
  print_text(" Go ");
  print_newline();
  refresh_output_window();
  ASSERT_EQ(text_areas[3].top_margin, 23 + 2);
  struct hit_case {
    int column, row, pixel_in_row;  // row -1 is the heading line
    int code, id, caret;            // code 0: nothing
  };
  const hit_case cases[] = {
      {2, 0, 8, number_field, 0, 2},       // inside a value
      {7, 0, 0, number_field + 1, 0, 7},   // the top pixel row of the band
      {7, 0, 18, number_field + 1, 0, 7},  // its last pixel row
      {7, 0, 19, 0, 0, 0},                 // the gap below the text
      {4, 0, 8, 0, 0, 0},                  // on the bar between two values
      {1, 1, 8, label_code, 1, 4},         // the label means the value after it
      {1, 2, 8, 0, 0, 0},                  // ... not across a bar
      {1, 3, 8, 0, 0, 0},                  // ... nor a button
      {5, 3, 8, button_code, 3, 5},        // the button itself
      {12, 1, 8, 0, 0, 0},                 // beyond the line's text
      {2, 4, 8, 0, 0, 0},                  // below the last line
      {2, -1, 8, heading_code, 7, 2},      // the fixed heading line
  };
  text_area& sheet = text_areas[3];
  for (const hit_case& c : cases) {
    select_text_area(3);
    const int x = sheet.left_margin + c.column * sheet.char_width + 3;
    const int y = c.row < 0 ? heading_area.top_margin + c.pixel_in_row
                            : sheet.top_margin + c.row * sheet.row_height + c.pixel_in_row;
    sheet_cell hit;
    hit.field_code = -1;
    EXPECT_EQ(hit_test_field(x, y, hit), c.code != 0) << "column " << c.column << " row " << c.row;
    EXPECT_EQ(hit.field_code, c.code) << "column " << c.column << " row " << c.row;
    if (c.code == 0) continue;
    EXPECT_EQ(hit.id, c.id);
    EXPECT_EQ(hit.caret_column, c.caret);
    EXPECT_EQ(hit.in_heading, c.row < 0 ? 1 : 0);
  }
  // A level that asked for no snapping takes only clicks on the fields themselves.
  sheet_levels[sheet_level].flag_word = 1;
  sheet_cell hit;
  select_text_area(3);
  EXPECT_FALSE(hit_test_field(sheet.left_margin + 8 + 3, sheet.top_margin + sheet.row_height + 8, hit));
}

// A question asked at a cell opens its menu at the cell's first character: from the first
// shown column and the grid top (below the heading lines) for a body cell, from the top of
// the window for a heading cell. The point, one pixel in, must hit that same cell.
TEST_F(sheet_cells_test, a_cell_point_is_its_first_character_on_the_screen) {
  ASSERT_EQ(create_text_area(platform::no_window, heading_area_number, heading_capacity, 600, 0), 0);
  resize_text_area(text_areas[3], 600, 400);
  clear_text_area(3, 0);
  set_heading_lines(1);
  const int heading_code = 0x6000 + 70;
  print_text("      ");
  begin_output_field(heading_code, 7);
  print_text("Name ");
  print_newline();
  sheet_line(0, {{number_field, "     1"}, {number_field + 1, "     2"}});  // |     1|     2
  sheet_line(1, {{number_field, "     3"}, {number_field + 1, "     4"}});
  refresh_output_window();
  text_area& sheet = text_areas[3];
  // Scrolled three columns to the right.
  sheet.first_column = heading_area.first_column = 3;
  ASSERT_EQ(sheet.char_width, 8);
  ASSERT_EQ(sheet.left_margin, 4);
  ASSERT_EQ(sheet.row_height, 23);
  ASSERT_EQ(sheet.top_margin, 25);  // one heading row of 23 and 2 pixels
  ASSERT_EQ(heading_area.top_margin, 3);
  const struct {
    int code, id;
    int x, y;
  } cases[] = {
      // Line 1's second value starts at column 8: 4 + (8 - 3) * 8 = 44; row 1: 25 + 23 = 48.
      {number_field + 1, 1, 44, 48},
      // Line 0's first value at column 1: 4 + (1 - 3) * 8 = -12, left of the view; row 0.
      {number_field, 0, -12, 25},
      // The heading field from column 6: 4 + (6 - 3) * 8 = 28, the heading's own top 3.
      {heading_code, 7, 28, 3},
  };
  for (const auto& c : cases) {
    cursor_cell = {};
    cursor_cell.field_code = c.code;
    cursor_cell.id = c.id;
    ASSERT_TRUE(find_field()) << c.code;
    // The scroll into view the cursor may do is not what this checks.
    sheet.first_column = heading_area.first_column = 3;
    const platform::Point at = cell_client_point(cursor_cell);
    EXPECT_EQ(at.x, c.x) << c.code;
    EXPECT_EQ(at.y, c.y) << c.code;
    if (at.x < sheet.left_margin) continue;
    select_text_area(3);
    sheet_cell hit;
    ASSERT_TRUE(hit_test_field(at.x + 1, at.y + 1, hit)) << c.code;
    EXPECT_EQ(hit.field_code, c.code);
    EXPECT_EQ(hit.id, c.id);
    EXPECT_EQ(hit.caret_column, cursor_cell.start_column);
  }
}

// The cell cursor while the sheet scrolls. Ten lines with one cell each (id = line) and
// R = 4 rows shown. With the cell on row r, a scroll by n towards later lines keeps it when
// r >= n (it lands on row r - n); towards earlier lines when r <= R - 1 - n (row r + n).
// Otherwise the cursor walks line by line in the scroll's direction until that holds, and
// a cell being edited stops the scroll with the cell on the edge row: n = r downwards,
// n = R - 1 - r upwards.
struct scroll_case {
  const char* what;
  int top, line, n, direction;
  bool editing, interaction, detached, other_area_active;
  int moved, cell_line, cell_row;
  bool entered;
};

TEST_F(sheet_cells_test, scrolling_keeps_the_cell_cursor_on_a_cell_in_view) {
  constexpr int rows = 4;
  const scroll_case cases[] = {
      // r = 3 >= n = 2: carried to row 3 - 2 = 1.
      {"carried down", 0, 3, 2, 1, false, false, false, false, 2, 3, 1, false},
      // r = 1 <= 4 - 1 - 2 = 1: carried to row 1 + 2 = 3.
      {"carried up", 4, 5, 2, -1, false, false, false, false, 2, 5, 3, false},
      // r = 0 < 2: lines 1 (row 1) then 2 (row 2 >= 2); it ends on row 2 - 2 = 0.
      {"walked down", 0, 0, 2, 1, false, false, false, false, 2, 2, 0, true},
      // r = 3 > 1: lines 6 (row 2) then 5 (row 1 <= 1); it ends on row 1 + 2 = 3.
      {"walked up", 4, 7, 2, -1, false, false, false, false, 2, 5, 3, true},
      // Edited, r = 1 < n = 3: cut to n = 1, the cell on row 0.
      {"edit cuts down", 0, 1, 3, 1, true, false, false, false, 1, 1, 0, false},
      // Edited, r = 2 > 4 - 1 - 2 = 1: cut to n = 4 - 1 - 2 = 1, the cell on row 3.
      {"edit cuts up", 4, 6, 2, -1, true, false, false, false, 1, 6, 3, false},
      // Edited on the top row: n = r = 0, nothing scrolls.
      {"edit on the edge", 0, 0, 2, 1, true, false, false, false, 0, 0, 0, false},
      {"interaction refuses", 0, 3, 2, 1, false, true, false, false, 0, 3, 3, false},
      {"detached cell refuses", 0, 3, 2, 1, false, false, true, false, 0, 3, 3, false},
      // Another area is active: the sheet scrolls by n and its cell is left alone.
      {"not the active area", 0, 0, 2, 1, false, false, false, true, 2, 0, 0, false},
  };
  for (const scroll_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_text_area(3, 0);
    for (int k = 0; k < 10; ++k) sheet_line(k, {{number_field, " " + std::to_string(k)}});
    refresh_output_window();
    text_area& a = *area_record(3);
    a.visible_rows = rows;
    a.area_height_px = a.top_margin + rows * a.row_height;
    a.top_line = c.top;
    enter(number_field, c.line);
    ASSERT_EQ(current_cell.screen_row, c.line - c.top);
    advance(1000);
    seen().clear();
    cell_edit_active = c.editing ? 1 : 0;
    sheet_hooks.interaction_active = c.interaction ? +[] { return 1; } : nullptr;
    detached_cell_code = c.detached ? number_field : 0;
    active_area = c.other_area_active ? 1 : 3;
    scroll_bars_pending = -1;

    select_text_area(3);
    const int moved = c.direction > 0 ? scroll_area_down(c.n) : scroll_area_up(c.n);

    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(a.top_line, c.top + c.direction * c.moved);
    EXPECT_EQ(current_cell.field_code, number_field);
    EXPECT_EQ(current_cell.id, c.cell_line);
    EXPECT_EQ(current_cell.screen_row, c.cell_row);
    const bool limited = c.editing || c.interaction || c.detached;
    EXPECT_EQ(scroll_bars_pending, limited ? 3 : -1);
    advance(200);
    const bool announced =
        !seen().empty() && seen().back().kind == cell_kind_entered && seen().back().field == number_field;
    EXPECT_EQ(announced, c.entered);

    cell_edit_active = 0;
    sheet_hooks.interaction_active = nullptr;
    detached_cell_code = 0;
    active_area = 3;
  }
}

// An arrow that finds no field scrolls the sheet by its key instead: two title lines, cells
// on lines 2 to 7 (id = line), two closing lines, R = 4 rows shown. Up on the first cell
// brings back the title line above it, Down on the last cell the closing line below it; at
// the ends of the text nothing moves. The cell stays current on its line throughout.
TEST_F(sheet_cells_test, an_arrow_past_the_last_field_scrolls_the_sheet) {
  struct past_case {
    const char* what;
    int top, line, key, top_after;
  };
  const past_case cases[] = {
      {"down past the last cell", 4, 7, vk_down, 5},
      {"down at the last line", 6, 7, vk_down, 6},
      {"up past the first cell", 2, 2, vk_up, 1},
      {"up at the first line", 0, 2, vk_up, 0},
  };
  for (const past_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_text_area(3, 0);
    print_text("   Title of the sheet\n   --------------------\n");
    for (int k = 2; k < 8; ++k) sheet_line(k, {{number_field, " " + std::to_string(k)}});
    print_text("   closing line one\n   closing line two\n");
    refresh_output_window();
    text_area& a = *area_record(3);
    a.visible_rows = 4;
    a.area_height_px = a.top_margin + 4 * a.row_height;
    a.top_line = c.top;
    enter(number_field, c.line);
    advance(1000);

    sheet_navigate_key(c.key);

    EXPECT_EQ(a.top_line, c.top_after);
    EXPECT_EQ(current_cell.field_code, number_field);
    EXPECT_EQ(current_cell.id, c.line);
    EXPECT_EQ(current_cell.screen_row, c.line - c.top_after);
  }
}

// Text areas over real windows, painted headless into their canvases: one-line scrolls
// that move the contents and paint one row, the ring of 3999 lines, page mode, scroll bars,
// keys and the line selection, sheet rows with their rules, buttons and greyed fields, and
// the cell cursor's frames.

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "Platform/Controls.h"
#include "Platform/Messages.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "qt_test_environment.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout_fixture.h"

namespace {

using platform::Colour;
using platform::Window;

constexpr Colour white = platform::rgb(255, 255, 255);
constexpr Colour black = platform::rgb(0, 0, 0);
constexpr Colour red = platform::rgb(255, 0, 0);
constexpr int rows_shown = 5;

// As the program's area windows: a context of their own that keeps the area's font, a
// new client size (a scroll bar that comes or goes) and paint messages taken to the area.
std::intptr_t area_procedure(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  int n = 0;
  while (n < 5 && area_record(n)->window != w) ++n;
  if (n < 5 && code == platform::msg_size) {
    text_area_resize(n, platform::point_x(extra), platform::point_y(extra));
    return 0;
  }
  if (n < 5 && code == platform::msg_paint) {
    text_area_paint(n, w);
    return 0;
  }
  return platform::default_window_procedure(w, code, param, extra);
}

class area_canvas : public PlatformTest {
 protected:
  static std::vector<std::string> lines(int n) { return area_lines(n); }
  void SetUp() override {
    PlatformTest::SetUp();
    ccl_reset_subsystem();
    start_print_layer();
    platform::register_class({"area", area_procedure, platform::class_own_context});
  }
  void TearDown() override {
    stop_print_layer();
    ccl_reset_subsystem();
    PlatformTest::TearDown();
  }
  // Area n over a window whose client holds `rows` rows.
  Window area_window(int n, int rows) {
    const bool sheet = n == 3 || n == 4;
    const int row = sheet ? 23 : 17;
    const int top = sheet ? 3 : 2;
    // A text window's rows stay shown when its horizontal scroll bar comes and takes its room.
    const int bar = sheet ? 0 : platform::system_metric(platform::SystemMetric::scroll_bar_width);
    const Window w = platform::create_window(
        {"area", "Area", platform::style_visible, platform::rect_of_size(0, 0, 400, top + rows * row + bar)});
    const platform::Rect client = platform::client_rect(w);
    EXPECT_EQ(create_text_area(w, n, text_window_capacity, client.width(), client.height()), 0);
    // The spreadsheet also counts the row its bottom edge cuts.
    EXPECT_EQ(area_record(n)->visible_rows, n == 3 ? rows + 1 : rows);
    return w;
  }
  static int row_top(int n, int row) {
    const text_area& a = *area_record(n);
    return a.top_margin + row * a.row_height;
  }
  // Pixels unlike the background in a row's character cell, columns first to last.
  static int inked(Window w, int n, int row, int first = 0, int last = 40) {
    const text_area& a = *area_record(n);
    int count = 0;
    for (int x = a.left_margin + first * a.char_width; x < a.left_margin + last * a.char_width; ++x) {
      for (int y = row_top(n, row); y < row_top(n, row) + a.char_height; ++y)
        count += platform::canvas_pixel(w, {x, y}) != white;
    }
    return count;
  }
  static void print_lines(int from, int to) {
    for (int k = from; k <= to; ++k) print_formatted("line %d\n", k);
  }
  static std::string shown(int n, int row) {
    text_area& a = *area_record(n);
    return a.line((a.top_line + row) % a.capacity);
  }
};

TEST_F(area_canvas, ALineBeyondTheLastRowMovesTheRowsAndPaintsOnlyTheNewOne) {
  const Window w = area_window(1, rows_shown);
  print_lines(1, rows_shown);
  // A mark right of the text of row 2: a repaint of that row would clear it, a move of the
  // window's contents carries it one row up.
  const int y = row_top(1, 2) + 5;
  platform::window_dc(w).set_pixel({300, y}, red);
  print_lines(rows_shown + 1, rows_shown + 1);
  EXPECT_EQ(platform::canvas_pixel(w, {300, y - 17}), red);
  EXPECT_EQ(platform::canvas_pixel(w, {300, y}), white);
  EXPECT_EQ(shown(1, 0), "line 2");
  EXPECT_EQ(shown(1, rows_shown - 1), "line 6");
  EXPECT_GT(inked(w, 1, rows_shown - 1), 10);
}

TEST_F(area_canvas, LinesPaintedTogetherLeaveThePictureOfLinesPaintedOneByOne) {
  // Lines printed to a text window are owed to it and painted when the window is next used,
  // with one move of the contents for all that scrolled; whoever looks sees what painting
  // each line at once would have left.
  const struct {
    const char* name;
    std::function<void(const std::function<void(int, int)>& print)> steps;
  } cases[] = {
      {"lines fill the empty window and two scroll", [](const auto& print) { print(1, 7); }},
      {"more lines than rows scroll at once",
       [](const auto& print) {
         print(1, 3);
         print(4, 40);
       }},
      {"a view scrolled back comes to the end first",
       [](const auto& print) {
         print(1, 12);
         text_area_scroll_msg(1, true, platform::scroll_page_up);
         print(13, 15);
       }},
      {"page mode starts a page at a switch and fills it",
       [](const auto& print) {
         set_pref_bool(pref_output_page_mode, 1);
         text_window_switched = true;
         print(1, 3);
         text_window_switched = true;
         print(10, 16);
       }},
  };
  for (const auto& c : cases) {
    std::vector<Colour> pictures[2];
    for (const bool one_by_one : {true, false}) {
      set_pref_bool(pref_output_page_mode, 0);
      const Window w = area_window(1, rows_shown);
      bool owed = false;
      c.steps([&](int from, int to) {
        for (int k = from; k <= to; ++k) {
          // Descenders and rules reach the edges of their cells.
          print_formatted("gjpqy_| %d\n", k);
          owed = owed || text_areas[1].owed_first_row >= 0;
          if (one_by_one) platform::finish_drawing(w);
        }
      });
      EXPECT_TRUE(owed) << c.name;
      // What the window still owes its paint messages shows before anyone looks.
      platform::finish_drawing(w);
      platform::update_window(w);
      const platform::Rect client = platform::client_rect(w);
      for (int y = 0; y < client.height(); ++y) {
        for (int x = 0; x < client.width(); ++x) pictures[one_by_one].push_back(platform::canvas_pixel(w, {x, y}));
      }
      platform::destroy_window(w);
    }
    // Ink: pixels darker than half way, the thin strokes of the fixed font shaded at their edges.
    EXPECT_GT(std::count_if(pictures[0].begin(), pictures[0].end(), [](Colour p) { return (p & 0xff) < 128; }), 100)
        << c.name;
    EXPECT_TRUE(pictures[0] == pictures[1]) << c.name;
  }
}

TEST_F(area_canvas, ACommandsLinesReachTheWindowWhenItEnds) {
  const Window w = area_window(1, rows_shown);
  print_lines(1, 12);
  EXPECT_GE(text_areas[1].owed_first_row, 0);
  refresh_output_window();
  EXPECT_LT(text_areas[1].owed_first_row, 0);
  EXPECT_EQ(text_areas[1].owed_scroll, 0);
  EXPECT_GT(inked(w, 1, rows_shown - 1), 10);
}

// A click into a text window that waited while a command ran is taken only where the command
// left the window's lines as they were; text window 2, untouched, keeps its click throughout.
TEST_F(area_canvas, AClickMadeWhileACommandChangedTheWindowsLinesIsDropped) {
  const Window one = area_window(1, rows_shown);
  const Window two = area_window(2, rows_shown);
  struct {
    const char* command;
    std::function<void()> run;
    bool kept;
  } cases[] = {
      {"prints into window 1", [] { print_lines(1, 3); }, false},
      {"clears window 1", [] { clear_text_window(); }, false},
      {"prints nothing", [] {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    print_lines(1, 2);
    const std::array<unsigned, 2> before = text_window_revisions();
    for (const Window w : {one, two})
      platform::post_message(w, platform::msg_left_down, platform::mouse_left, platform::pack_point(30, 10));
    c.run();
    drop_mouse_over_changed_lines(before);
    platform::Message m;
    EXPECT_EQ(platform::peek_message(m, one, platform::msg_mouse_first, platform::msg_mouse_last, true), c.kept);
    EXPECT_TRUE(platform::peek_message(m, two, platform::msg_mouse_first, platform::msg_mouse_last, true));
  }
}

TEST_F(area_canvas, TheRingKeepsTheNewest3999LinesAndTheViewOnTheEnd) {
  const Window w = area_window(1, rows_shown);
  print_lines(1, 4000);
  const text_area& a = text_areas[1];
  EXPECT_EQ(a.line_count, 3999);
  EXPECT_EQ(lines(1).front(), "line 2");
  EXPECT_EQ(lines(1).back(), "line 4000");
  EXPECT_EQ(shown(1, rows_shown - 1), "line 4000");
  EXPECT_EQ(lines_from_top(a), rows_shown);
  EXPECT_GT(inked(w, 1, rows_shown - 1), 10);
}

TEST_F(area_canvas, PageModeStartsAPageAtASwitchAndStopsAtItsEnd) {
  const Window w = area_window(1, rows_shown);
  set_pref_bool(pref_output_page_mode, 1);
  text_window_switched = true;
  print_lines(1, 3);
  platform::window_dc(w).set_pixel({300, row_top(1, 3) + 4}, red);
  text_window_switched = true;
  print_text_line("");
  print_lines(10, 10);
  const text_area& a = text_areas[1];
  // The first non-empty line cleared the window and stands on top.
  EXPECT_EQ(shown(1, 0), "line 10");
  EXPECT_EQ(platform::canvas_pixel(w, {300, row_top(1, 3) + 4}), white);
  EXPECT_EQ(inked(w, 1, 1), 0);
  EXPECT_FALSE(text_window_switched);
  print_lines(11, 5000);
  // 3998 lines follow the first: the page holds 3999; later lines are dropped.
  EXPECT_EQ(lines(1).back(), "line 4008");
  EXPECT_EQ(a.line_count, 3999);
  EXPECT_EQ(shown(1, 0), "line 10");
}

TEST_F(area_canvas, ScrollBarsFollowTheView) {
  const Window w = area_window(1, rows_shown);
  print_lines(1, 12);
  update_scroll_bars(1);
  using platform::ScrollBarKind;
  // 12 lines, 5 shown, the view on the last 5: position 7 of a range whose page is 6.
  EXPECT_EQ(platform::window_scroll_info(w, ScrollBarKind::vertical), (platform::ScrollInfo{0, 12, 6, 7}));
  EXPECT_EQ(platform::window_scroll_info(w, ScrollBarKind::horizontal).maximum, 9);  // "line 12" + 2
  // Line down on the last page does nothing; line up and page up move the view.
  text_area_scroll_msg(1, true, platform::scroll_line_down);
  EXPECT_EQ(shown(1, 0), "line 8");
  text_area_scroll_msg(1, true, platform::scroll_line_up);
  EXPECT_EQ(shown(1, 0), "line 7");
  text_area_scroll_msg(1, true, platform::scroll_page_up);
  EXPECT_EQ(shown(1, 0), "line 2");
  text_area_scroll_msg(1, true, platform::scroll_thumb_track | 4u << 16);
  EXPECT_EQ(shown(1, 0), "line 5");
  EXPECT_EQ(platform::window_scroll_info(w, ScrollBarKind::vertical).position, 4);
  // The rows show what the view says.
  EXPECT_EQ(std::string(area_record(1)->line(area_record(1)->top_line)), "line 5");
  EXPECT_GT(inked(w, 1, 0), 10);
}

TEST_F(area_canvas, ArrowKeysScrollAndShiftGrowsTheLineSelection) {
  const Window w = area_window(1, rows_shown);
  print_lines(1, 3);
  const text_area& a = text_areas[1];
  // All lines fit: Down does nothing.
  text_area_nav_key(vk_down, 1);
  EXPECT_EQ(shown(1, 0), "line 1");
  print_lines(4, 20);
  for (const char* top : {"line 11", "line 6", "line 1", "line 1"}) {
    text_area_nav_key(33, 1);  // page up
    EXPECT_EQ(shown(1, 0), top);
  }
  const struct {
    int key;
    const char* anchor;
    const char* end;
    const char* top;
  } steps[] = {
      {vk_down, "line 1", "line 1", "line 1"}, {vk_down, "line 1", "line 2", "line 1"},
      {34, "line 1", "line 10", "line 6"},     {vk_down, "line 1", "line 11", "line 7"},
      {vk_up, "line 1", "line 10", "line 7"},  {33, "line 1", "line 2", "line 2"},
      {33, "line 1", "line 1", "line 1"},      {33, "line 1", "line 1", "line 1"},
  };
  shift_key_down = 1;
  for (const auto& s : steps) {
    text_area_nav_key(s.key, 1);
    EXPECT_STREQ(const_cast<text_area&>(a).line(a.sel_anchor), s.anchor) << s.key;
    EXPECT_STREQ(const_cast<text_area&>(a).line(a.sel_end), s.end) << s.key;
    EXPECT_EQ(shown(1, 0), s.top) << s.key;
  }
  shift_key_down = 0;
  // The selected line is drawn inverse: its row's background is the text colour.
  const int blank_column = a.left_margin + 4 * a.char_width + a.char_width / 2;  // between "line" and its number
  EXPECT_EQ(platform::canvas_pixel(w, {blank_column, row_top(1, 0) + 1}), black);
  EXPECT_EQ(platform::canvas_pixel(w, {blank_column, row_top(1, 1) + 1}), white);
  EXPECT_TRUE(ccl_flag_test(flag_text_has_selection));
}

TEST_F(area_canvas, SheetRowsDrawRulesUnderlinesAndPushButtons) {
  const Window w = area_window(3, 4);
  output_window = 3;
  print_text("ab|cd|ef@\n");
  begin_output_field(0x6000 | 5, 0);
  print_text("Go");
  print_text("\n");
  refresh_output_window();
  const text_area& a = text_areas[3];
  ASSERT_EQ(a.line_count, 2);
  repaint_area_rows(a.top_line, 0, 0, 1);
  // Rules through the middle of columns 2 and 5, the underline 4 pixels above the next row.
  const int rule2 = a.left_margin + 2 * a.char_width + a.char_width / 2;
  const Colour face = platform::rgb(240, 240, 240);
  EXPECT_EQ(platform::canvas_pixel(w, {rule2, row_top(3, 0) + 2}), face);
  EXPECT_EQ(platform::canvas_pixel(w, {rule2 + 1, row_top(3, 0) + 2}), white);
  EXPECT_EQ(platform::canvas_pixel(w, {a.left_margin + 8 * a.char_width + 20, row_top(3, 0) - 4 + a.row_height}), face);
  // The push button of row 1: a face-coloured box with a black frame.
  const int x0 = a.left_margin - 2;
  EXPECT_EQ(platform::canvas_pixel(w, {x0, row_top(3, 1)}), black);
  EXPECT_EQ(platform::canvas_pixel(w, {x0 + 2 * a.char_width + 3, row_top(3, 1) + 4}), black);
  EXPECT_EQ(platform::canvas_pixel(w, {x0 + 2 * a.char_width + 2, row_top(3, 1) - 1}), white);  // highlight edge inside
}

TEST_F(area_canvas, APrintedSheetIsPaintedBelowItsHeadingRowsWhenTheCommandEnds) {
  const Window w = area_window(3, 5);
  ASSERT_EQ(create_text_area(platform::no_window, heading_area_number, heading_capacity, 400, 0), 0);
  active_area = 3;
  set_heading_lines(2);
  clear_text_area(3, 0);
  print_text("Name@@\n");
  print_text("Unit@@\n");
  print_text("row a\n");
  print_text("row b\n");
  const text_area& a = text_areas[3];
  const text_area& h = heading_area;
  ASSERT_EQ(h.line_count, 2);
  ASSERT_EQ(a.line_count, 2);
  // While the sheet prints nothing reaches its window.
  const int rule_x = 300;
  const int first_underline = h.top_margin - 4 + h.row_height;
  const int last_underline = h.top_margin + h.row_height - 4 + h.row_height - 2;
  EXPECT_EQ(inked(w, 3, 0), 0);
  EXPECT_EQ(platform::canvas_pixel(w, {rule_x, first_underline}), white);
  refresh_output_window();
  EXPECT_GT(inked(w, 3, 0), 10);
  EXPECT_GT(inked(w, 3, 1), 10);
  // The first heading row has one rule under it; the last a double one above the sheet.
  EXPECT_EQ(platform::canvas_pixel(w, {rule_x, first_underline}), black);
  EXPECT_EQ(platform::canvas_pixel(w, {rule_x, last_underline - 1}), black);
  EXPECT_EQ(platform::canvas_pixel(w, {rule_x, last_underline}), white);
  EXPECT_EQ(platform::canvas_pixel(w, {rule_x, last_underline + 1}), black);
  // A paint message over the heading rows only paints them again, not the rows below.
  platform::DeviceContext& dc = platform::window_dc(w);
  dc.fill_rect(platform::rect_of_size(0, 0, 400, a.area_height_px), platform::Brush{false, red});
  platform::validate(w);
  platform::invalidate(w, platform::Rect{0, 0, 400, h.row_height}, false);
  text_area_paint(3, w);
  EXPECT_EQ(platform::canvas_pixel(w, {rule_x, first_underline}), black);
  EXPECT_EQ(platform::canvas_pixel(w, {rule_x, row_top(3, 1) + 2}), red);
  set_heading_lines(0);
  active_area = 0;
}

TEST_F(area_canvas, TheCellCursorsFrameFollowsTheFieldKind) {
  const Window w = area_window(3, 4);
  active_area = 3;
  output_window = 3;
  const struct {
    int kind;
    int editing;
    std::vector<int> black_offsets;  // from the frame's outer left edge, along its top
    std::vector<int> white_offsets;
  } cases[] = {
      {0, 0, {0, 1}, {2}},         // plain: two pixels
      {8, 0, {0}, {1}},            // light: text colour, then background
      {10, 0, {0, 2, 4}, {1, 3}},  // heavy, two pixels apart
      {10, 1, {0, 1, 2}, {3}},     // heavy while editing: adjacent
  };
  for (const auto& c : cases) {
    clear_text_area(3, 0);
    print_text("  ");
    begin_output_field(c.kind << 11 | 3, 7);
    print_text("12345");
    print_text("\n");
    current_cell = {};
    cursor_cell.field_code = c.kind << 11 | 3;
    cursor_cell.id = 7;
    ASSERT_TRUE(find_field());
    current_cell = cursor_cell;
    cell_edit_active = c.editing;
    const text_area& a = text_areas[3];
    repaint_area_rows(a.top_line, 0, 0, 1);
    // The frame's box: 2 pixels left of column 2 and above the row, the field's width + 4.
    const int x = a.left_margin + 2 * a.char_width - 2;
    const int y = a.top_margin - 2;
    const int mid_x = x + 2 * a.char_width;
    for (int d : c.black_offsets) EXPECT_EQ(platform::canvas_pixel(w, {mid_x, y + d}), black) << c.kind << " " << d;
    for (int d : c.white_offsets) EXPECT_EQ(platform::canvas_pixel(w, {mid_x, y + d}), white) << c.kind << " " << d;
    // Moving off takes the frame away.
    unfocus_current_cell();
    EXPECT_EQ(platform::canvas_pixel(w, {mid_x, y}), white) << c.kind;
  }
  cell_edit_active = 0;
}

// The command line a test types into: its text and caret.
std::string typed_line;
int typed_caret = 0;

TEST_F(area_canvas, TheCommandLineShowsInsideTheCellItsValueIsTypedFor) {
  const Window w = area_window(3, 4);
  active_area = 3;
  output_window = 3;
  const auto saved_hook = textout_hooks.command_edit_text;
  textout_hooks.command_edit_text = [](int* start, int* end) {
    if (start) *start = typed_caret;
    if (end) *end = typed_caret;
    return typed_line;
  };
  // An 8-column value cell from column 2, a field right after it.
  print_text("  ");
  begin_output_field(3, 7);
  print_text("    1.25");
  begin_output_field(3, 8);
  print_text("99");
  print_text("\n");
  refresh_output_window();
  cursor_cell.field_code = 3;
  cursor_cell.id = 7;
  ASSERT_TRUE(find_field());
  current_cell = cursor_cell;
  current_cell.value_type = 2;
  cell_edit_active = -1;
  const text_area& a = text_areas[3];
  // The cell as it should look, drawn apart in the area's font: the expected characters from
  // the left of the cell, "_" under the caret's column.
  const Window reference =
      platform::create_window({"area", "Reference", platform::style_visible, platform::rect_of_size(0, 0, 400, 100)});
  const int x = a.left_margin + 2 * a.char_width;
  const int y = row_top(3, 0);
  const auto expected = [&](const std::string& text, int caret_column) {
    platform::DeviceContext& dc = platform::window_dc(reference);
    dc.select_font(platform::window_dc(w).font());
    dc.fill_rect(platform::rect_of_size(0, 0, 400, 100), platform::Brush{false, white});
    dc.set_text_align(platform::TextAlign::baseline);
    dc.set_background_mode(platform::BackgroundMode::opaque);
    dc.text_out({x, y + a.baseline}, text + std::string(8 - text.size(), ' '));
    dc.set_background_mode(platform::BackgroundMode::transparent);
    dc.text_out({x + caret_column * a.char_width, y + a.baseline}, "_");
    dc.set_background_mode(platform::BackgroundMode::opaque);
  };
  // Pixels of the cell's box that differ from the reference.
  const auto differing = [&] {
    int n = 0;
    for (int py = y; py < y + a.char_height; ++py)
      for (int px = x; px < x + 8 * a.char_width; ++px)
        n += platform::canvas_pixel(w, {px, py}) != platform::canvas_pixel(reference, {px, py});
    return n;
  };
  const struct {
    const char* line;
    int caret;
    int offset_before;
    int first_shown;
    const char* shown;
    int caret_column;
  } cases[] = {
      {"75", 2, 0, 0, "75", 2},
      // The caret at the end of 20 characters: the last 7, the "_" in the last column.
      {"abcdefghijklmnopqrst", 20, 0, 13, "nopqrst", 7},
      // Back near the start of that line: the cell shows from the caret on.
      {"abcdefghijklmnopqrst", 5, 13, 5, "fghijklm", 0},
      {"0123456789", 10, 0, 3, "3456789", 7},
      // A shorter line after an edit fills the cell from its start again.
      {"abc", 1, 5, 0, "abc", 1},
      {"", 0, 0, 0, "", 0},
  };
  for (const auto& c : cases) {
    typed_line = c.line;
    typed_caret = c.caret;
    cell_edit_offset = c.offset_before;
    expected(c.shown, c.caret_column);
    draw_cell_edit_text();
    // Owed to the window: looking pays it.
    EXPECT_EQ(differing(), 0) << c.line << " " << c.caret;
    EXPECT_EQ(cell_edit_offset, c.first_shown) << c.line << " " << c.caret;
    // A repaint of the row shows the same.
    repaint_area_rows(a.top_line, 0, 0, 1);
    EXPECT_EQ(differing(), 0) << c.line << " " << c.caret;
  }
  // Entered anew, the cell shows its own value inverse again.
  cell_edit_active = 0;
  repaint_area_rows(a.top_line, 0, 0, 1);
  EXPECT_GT(differing(), 8 * a.char_height / 2);
  EXPECT_EQ(platform::canvas_pixel(w, {x + 1, y + 1}), black);
  platform::destroy_window(reference);
  textout_hooks.command_edit_text = saved_hook;
  current_cell = cursor_cell = {};
  active_area = 0;
}

TEST_F(area_canvas, AMarkedLevelFramesEveryFieldOfItsRows) {
  const Window w = area_window(3, 4);
  output_window = 3;
  // A value field, a skipped field and a blank spacer on one row, no cell current.
  print_text("  ");
  begin_output_field(3, 7);
  print_text("12345");
  print_text(" ");
  begin_output_field(0x8000 | 3, 8);
  print_text("678");
  print_text(" ");
  begin_output_field(0x8000, 0);
  print_text("   ");
  print_text("\n");
  refresh_output_window();
  const text_area& a = text_areas[3];
  const Colour face = platform::rgb(240, 240, 240);
  // A frame one pixel inside the cursor's box: its top edge 1 pixel above the row's text,
  // its left edge 1 pixel left of the field's first column.
  const auto top_edge = [&](int column) {
    return platform::canvas_pixel(w, {a.left_margin + column * a.char_width + 2, row_top(3, 0) - 1});
  };
  const auto left_edge = [&](int column) {
    return platform::canvas_pixel(w, {a.left_margin + column * a.char_width - 1, row_top(3, 0) + 4});
  };
  for (const int marked : {0, 1}) {
    sheet_levels[sheet_level].flag_word = marked;
    repaint_area_rows(a.top_line, 0, 0, 1);
    EXPECT_EQ(top_edge(2), marked ? black : white) << marked;
    EXPECT_EQ(left_edge(2), marked ? black : white) << marked;
    // The skipped field is framed in the face colour, the spacer not at all.
    EXPECT_EQ(top_edge(8), marked ? face : white) << marked;
    EXPECT_EQ(top_edge(13), white) << marked;
  }
  sheet_levels[sheet_level].flag_word = 0;
}

// A sheet as a command prints it: cleared, printed into, painted when the command ends.
// Two heading rows, then `rows` rows of a number field, a rule, a greyed field and a button.
struct sheet_print {
  int rows = 8;
  std::string changed_value = "1.25";  // the value of row 2
  bool grey_row_3 = true;
  int heading_lines = 2;
  const char* tail = "";  // more characters at the end of every row
};

void print_sheet(const sheet_print& p) {
  set_heading_lines(p.heading_lines);
  clear_text_area(3, 1);
  for (int k = 0; k < p.heading_lines; ++k)
    print_text(k == 0 ? "  Number    |Greyed  @\n" : "  mm        |        @\n");
  for (int k = 0; k < p.rows; ++k) {
    print_text("  ");
    begin_output_field(3, k);
    print_formatted("%8s", k == 2 ? p.changed_value.c_str() : std::to_string(k * 10).c_str());
    print_text("  |");
    begin_output_field((k == 3 && p.grey_row_3 ? 0x8000 : 0) | 3, 100 + k);
    print_text("0.5000");
    print_text(" ");
    begin_output_field(12 << 11 | 5, 200 + k);
    print_text("Go");
    print_text(p.tail);
    print_text("\n");
  }
  refresh_output_window();
}

// A line typed into the command line while the cursor's cell takes it, shown in the cell.
std::string cell_line;
int value_type_before = 0;
void type_into_cell(const char* line) {
  textout_hooks.command_edit_text = [](int* start, int* end) {
    const int caret = static_cast<int>(cell_line.size());
    if (start) *start = caret;
    if (end) *end = caret;
    return cell_line;
  };
  value_type_before = current_cell.value_type;
  current_cell.value_type = 2;
  cell_edit_active = -1;
  for (const char* c = line; *c; ++c) {
    cell_line += *c;
    draw_cell_edit_text();
  }
}

// The typed line ran: the command line is empty, the sheet printed again and its cell
// entered anew.
void ran_typed_line() {
  cell_line.clear();
  draw_cell_edit_text();
  print_sheet({});
  current_cell.value_type = value_type_before;
  cell_edit_active = 0;
  draw_current_cell(1);
}

// The cursor on the number field of sheet row `row`, drawn there.
void put_cursor_on(int row) {
  if (current_cell.field_code != 0) unfocus_current_cell();
  cursor_cell = {};
  cursor_cell.field_code = 3;
  cursor_cell.id = row;
  ASSERT_TRUE(find_field());
  current_cell = cursor_cell;
  draw_current_cell(1);
}

// Pixels of window w that differ from the same sheet painted afresh into a window that
// forgot what it showed.
int unlike_a_fresh_paint(Window w) {
  const QImage painted = platform::canvas(w).copy();
  text_areas[3].shown.forget();
  platform::window_dc(w).fill_rect(platform::rect_of_size(0, 0, 600, 400), platform::Brush{false, white});
  paint_cleared_sheet();
  const QImage& fresh = platform::canvas(w);
  if (painted.size() != fresh.size()) return -1;
  int differing = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x) differing += painted.pixel(x, y) != fresh.pixel(x, y);
  return differing;
}

TEST_F(area_canvas, ASheetPaintsOnlyWhatChangedAndShowsWhatAFreshPaintShows) {
  const Window w = area_window(3, 6);
  ASSERT_EQ(create_text_area(platform::no_window, heading_area_number, heading_capacity, 400, 0), 0);
  active_area = 3;
  output_window = 3;
  const struct {
    const char* name;
    std::function<void()> change;
    bool paints;  // whether anything is drawn at all
  } cases[] = {
      {"the same sheet printed again", [] { print_sheet({}); }, false},
      {"the same sheet printed twice",
       [] {
         print_sheet({});
         print_sheet({});
       },
       false},
      {"a value changes", [] { print_sheet({.changed_value = "7.5"}); }, true},
      // The characters that changed are painted anew, and those beside them as they stand.
      {"a value changes in its last digit", [] { print_sheet({.changed_value = "21"}); }, true},
      {"a value grows to the rule beside it", [] { print_sheet({.changed_value = "12345678"}); }, true},
      {"a value changes in the cursor's row",
       [] {
         put_cursor_on(2);
         print_sheet({.changed_value = "7.5"});
       },
       true},
      // The value under the cursor changes: the cell's mark is drawn again over those characters.
      {"the cursor's own value changes in its last digit",
       [] {
         put_cursor_on(2);
         print_sheet({.changed_value = "21"});
       },
       true},
      {"the cursor's own value changes while the cell is edited in place",
       [] {
         put_cursor_on(2);
         cell_edit_active = 1;
         current_cell.caret_column = current_cell.start_column + 2;
         print_sheet({.changed_value = "7.5"});
       },
       true},
      {"the cursor's own value changes under a line typed into the cell",
       [] {
         put_cursor_on(2);
         type_into_cell("EBR 5");
         platform::finish_drawing(area_record(3)->window);
         print_sheet({.changed_value = "7.5"});
       },
       true},
      {"a field is greyed no more", [] { print_sheet({.grey_row_3 = false}); }, true},
      {"the level frames every field",
       [] {
         sheet_levels[sheet_level].flag_word = 1;
         print_sheet({});
       },
       true},
      {"the cursor moves to the next row", [] { put_cursor_on(2); }, true},
      {"the cursor moves and the sheet is printed again",
       [] {
         put_cursor_on(4);
         print_sheet({});
       },
       true},
      {"the cell is edited in place",
       [] {
         cell_edit_active = 1;
         current_cell.caret_column = current_cell.start_column + 2;
         print_sheet({});
       },
       true},
      {"a line typed into the cell and run, the sheet printed again before the window shows",
       [] {
         type_into_cell("EBR 5");
         ran_typed_line();
       },
       false},
      {"a line typed into the cell, the window shown, the line run",
       [] {
         type_into_cell("EBR 5");
         platform::finish_drawing(area_record(3)->window);
         ran_typed_line();
       },
       true},
      {"a line typed into the cell, the window grabbed, the line run",
       [] {
         const QImage before = platform::canvas(area_record(3)->window).copy();
         type_into_cell("EBR 5");
         EXPECT_NE(platform::grab_window(area_record(3)->window, false).image(), before);
         ran_typed_line();
       },
       true},
      {"a line typed into the cell and left there", [] { type_into_cell("EBR 5"); }, true},
      {"a row range is framed and the frame taken away",
       [] {
         range_extent = 2;
         show_range_frame(0);
         show_range_frame(1);
         range_extent = 0;
       },
       true},
      {"something else drew over the rows",
       [] {
         platform::window_dc(area_record(3)->window)
             .fill_rect(platform::rect_of_size(0, 60, 400, 30), platform::Brush{false, red});
         print_sheet({});
       },
       true},
      {"the view scrolls one line", [] { text_area_scroll_msg(3, true, platform::scroll_line_down); }, true},
      {"the view scrolls a page", [] { text_area_scroll_msg(3, true, platform::scroll_page_down); }, true},
      {"the view scrolls sideways",
       [] {
         print_sheet({.tail = "                                                   end"});
         text_area_scroll_msg(3, false, platform::scroll_line_down);
         print_sheet({.tail = "                                                   end"});
       },
       true},
      {"the window grows",
       [] {
         const Window sheet = area_record(3)->window;
         platform::move_window(sheet, platform::rect_of_size(0, 0, 440, 3 + 8 * 23));
         platform::update_window(sheet);
         print_sheet({});
       },
       true},
      {"the window shrinks",
       [] {
         const Window sheet = area_record(3)->window;
         platform::move_window(sheet, platform::rect_of_size(0, 0, 300, 3 + 3 * 23));
         platform::update_window(sheet);
         print_sheet({});
       },
       true},
      {"the window is exposed",
       [] {
         platform::invalidate(area_record(3)->window, std::nullopt, true);
         platform::update_window(area_record(3)->window);
       },
       true},
      {"fewer rows", [] { print_sheet({.rows = 2}); }, true},
      {"more rows, all below the view", [] { print_sheet({.rows = 20}); }, false},
      {"more rows where the window was blank",
       [] {
         print_sheet({.rows = 2});
         print_sheet({.rows = 5});
       },
       true},
      {"another sheet with one heading row", [] { print_sheet({.heading_lines = 1}); }, true},
      {"another sheet: every row differs",
       [] { print_sheet({.rows = 5, .changed_value = "x", .grey_row_3 = false, .heading_lines = 0, .tail = "!"}); },
       true},
  };
  const auto saved_hook = textout_hooks.command_edit_text;
  for (const auto& c : cases) {
    platform::move_window(w, platform::rect_of_size(0, 0, 400, 3 + 6 * 23));
    sheet_levels[sheet_level].flag_word = 0;
    textout_hooks.command_edit_text = saved_hook;
    cell_line.clear();
    cell_edit_active = 0;
    current_cell = cursor_cell = {};
    print_sheet({});
    put_cursor_on(1);
    const long long before = platform::canvas(w).cacheKey();
    c.change();
    EXPECT_EQ(platform::canvas(w).cacheKey() != before, c.paints) << c.name;
    EXPECT_EQ(unlike_a_fresh_paint(w), 0) << c.name;
  }
  textout_hooks.command_edit_text = saved_hook;
  current_cell = cursor_cell = {};
  cell_edit_active = 0;
  set_heading_lines(0);
  active_area = 0;
}

// The cell cursor moved by the arrow keys as the sheet window takes them: the old cell's row
// is owed to the window, the view moves when the new cell lies below or above it, and the
// window must then show each row where the view has it. The lens sheet has two heading
// lines, the operands and variables sheets one; windows of one row, two, and two with part
// of a third; the page keys and the scroll bar's line and page moves beside the arrows.
TEST_F(area_canvas, TheCursorMovedByKeysLeavesEachRowWhereTheViewShowsIt) {
  const Window w = area_window(3, 6);
  ASSERT_EQ(create_text_area(platform::no_window, heading_area_number, heading_capacity, 400, 0), 0);
  active_area = 3;
  output_window = 3;
  enum step { down, up, bar_line_down, bar_page_down, bar_page_up, page_down, page_up, home, end };
  const struct {
    const char* name;
    std::vector<step> steps;
  } moves[] = {
      {"Down twice", {down, down}},
      {"Down past the last row", {down, down, down, down, down}},
      {"Down to the end and Up to the top", {down, down, down, down, up, up, up, up, up}},
      {"Down, Up, Down", {down, up, down, down, up}},
      {"the bar's line down, then Down", {bar_line_down, down, down}},
      {"the bar's page down and up, then Up", {bar_page_down, bar_page_up, up, down}},
      {"Page Down, Page Up, Down", {page_down, page_up, down}},
      {"Down, Page Down twice, Up, Page Up", {down, page_down, page_down, up, page_up}},
      {"Down, End, Home, Down", {down, end, home, down}},
  };
  const struct {
    const char* sheet;
    int heading_lines;
  } sheets[] = {{"lens sheet", 2}, {"operands or variables sheet", 1}};
  // Window heights in pixels below the heading lines: one row, two, two and part of a third.
  const struct {
    const char* name;
    int body;
  } windows[] = {{"one row", 23}, {"two rows", 2 * 23}, {"two rows and a part", 2 * 23 + 11}};
  for (const auto& sheet : sheets) {
    for (const auto& window : windows) {
      for (const auto& move : moves) {
        const std::string name = std::string(sheet.sheet) + ", " + window.name + ": " + move.name;
        platform::move_window(w, platform::rect_of_size(0, 0, 400, 3 + sheet.heading_lines * 23 + window.body));
        platform::update_window(w);
        current_cell = cursor_cell = {};
        cell_edit_active = 0;
        print_sheet({.rows = 4, .heading_lines = sheet.heading_lines});
        put_cursor_on(0);
        for (const step s : move.steps) {
          switch (s) {
            case down: sheet_navigate_key(vk_down); break;
            case up: sheet_navigate_key(vk_up); break;
            case bar_line_down: text_area_scroll_msg(3, true, platform::scroll_line_down); break;
            case bar_page_down: text_area_scroll_msg(3, true, platform::scroll_page_down); break;
            case bar_page_up: text_area_scroll_msg(3, true, platform::scroll_page_up); break;
            case page_down: text_area_nav_key(platform::key_page_down, 3); break;
            case page_up: text_area_nav_key(platform::key_page_up, 3); break;
            case home: text_area_nav_key(platform::key_home, 3); break;
            case end: text_area_nav_key(platform::key_end, 3); break;
          }
          stop_cell_timers();
        }
        EXPECT_EQ(unlike_a_fresh_paint(w), 0) << name;
      }
    }
  }
  current_cell = cursor_cell = {};
  set_heading_lines(0);
  active_area = 0;
}

// A sheet window narrower than its rows: the cursor moved sideways by keys onto a cell
// beyond the window's edge brings the cell into view, the heading rows moved with the rows;
// a sheet printed again keeps that view; back to the left the first columns come back.
TEST_F(area_canvas, TheCursorMovedSidewaysIsAlwaysShown) {
  const Window w = area_window(3, 6);
  ASSERT_EQ(create_text_area(platform::no_window, heading_area_number, heading_capacity, 400, 0), 0);
  active_area = 3;
  output_window = 3;
  platform::move_window(w, platform::rect_of_size(0, 0, 120, 3 + 4 * 23));
  platform::update_window(w);
  print_sheet({.rows = 2});
  put_cursor_on(0);
  const text_area& a = text_areas[3];
  ASSERT_LT(a.visible_columns, 22) << "the window must be narrower than the sheet's rows";
  enum step { right, left, printed_again };
  const struct {
    const char* name;
    step s;
  } steps[] = {{"Right onto the middle field", right},
               {"Right onto the button past the edge", right},
               {"the sheet printed again", printed_again},
               {"Left", left},
               {"Left back to the first field", left}};
  for (const auto& step : steps) {
    switch (step.s) {
      case right: sheet_navigate_key(vk_right); break;
      case left: sheet_navigate_key(vk_left); break;
      case printed_again:
        print_sheet({.rows = 2});
        ASSERT_TRUE(find_field());
        current_cell = cursor_cell;
        draw_current_cell(1);
        break;
    }
    stop_cell_timers();
    EXPECT_GE(current_cell.start_column, a.first_column) << step.name;
    EXPECT_LE(current_cell.end_column, a.first_column + a.visible_columns) << step.name;
    EXPECT_EQ(heading_area.first_column, a.first_column) << step.name;
    EXPECT_EQ(unlike_a_fresh_paint(w), 0) << step.name;
  }
  EXPECT_EQ(current_cell.start_column, 2);
  EXPECT_EQ(a.first_column, 0);
  current_cell = cursor_cell = {};
  set_heading_lines(0);
  active_area = 0;
}

TEST_F(area_canvas, AGreyedFieldShowsItsCharactersOnceInTheFaceColour) {
  const Window w = area_window(3, 4);
  output_window = 3;
  // A value field and a greyed (skipped) field of the same text side by side.
  print_text("  ");
  begin_output_field(3, 8);
  print_text("0.000000");
  print_text(" ");
  begin_output_field(0x8000 | 3, 8);
  print_text("0.000000");
  print_text("\n");
  refresh_output_window();
  const text_area& a = text_areas[3];
  repaint_area_rows(a.top_line, 0, 0, 1);
  // Inside each field's characters: pixels with ink, and pixels darker than the face colour
  // could draw (a character left in the text colour under the greyed one).
  const auto count = [&](int first, int last, int below) {
    int n = 0;
    for (int x = a.left_margin + first * a.char_width; x < a.left_margin + last * a.char_width; ++x) {
      for (int y = row_top(3, 0); y < row_top(3, 0) + a.char_height; ++y) {
        const Colour c = platform::canvas_pixel(w, {x, y});
        n += std::min({platform::red_of(c), platform::green_of(c), platform::blue_of(c)}) < below;
      }
    }
    return n;
  };
  EXPECT_GT(count(2, 10, 128), 0);
  EXPECT_GT(count(11, 19, 255), 0);
  EXPECT_EQ(count(11, 19, 200), 0);
}

}  // namespace

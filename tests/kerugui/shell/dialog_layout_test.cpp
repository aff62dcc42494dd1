// The layout of the dialogs of arguments in pixels with fixed font metrics (7-pixel
// characters, 16-pixel lines, so q = 4), the choices' enable bytes, the Tab order and the
// extra buttons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/gfx_window.h"
#include "shell/dialog_focus.h"
#include "shell/dialog_layout.h"
#include "textout/sheets/sheet_levels.h"

namespace {

dialog_metrics metrics() {
  dialog_metrics m;
  m.char_width = 7;
  m.char_height = 16;
  m.edge = 2;
  m.scroll_width = 16;
  m.extent = [](const std::string& s) { return 7 * static_cast<int>(s.size()); };
  return m;
}

const dialog_control& find(const dialog_layout& l, int id) {
  for (const dialog_control& c : l.controls) {
    if (c.id == id) return c;
  }
  static const dialog_control none;
  ADD_FAILURE() << "no control " << id;
  return none;
}

int count(const dialog_layout& l, dialog_control_kind kind) {
  int n = 0;
  for (const dialog_control& c : l.controls) n += c.kind == kind ? 1 : 0;
  return n;
}

dialog_argument integer(int v) {
  dialog_argument a;
  a.integer = v;
  return a;
}

dialog_argument choices(int value, int n) {
  dialog_argument a = integer(value);
  a.list_kind = 2;
  for (int k = 0; k < n; ++k) a.choices.push_back({"Item " + std::to_string(k), std::to_string(k), true, ""});
  return a;
}

TEST(DialogBoxLayout, NoArgumentsGiveTheButtonRowAtItsLeastWidth) {
  const dialog_layout l = layout_dialog({}, {}, metrics());
  // 36 acw + 2 = 254 wide; the buttons start at (254 - 252) / 2 = 1, below 4H/5 + H/2 = 20.
  EXPECT_EQ(l.client_width, 254 + 24);
  EXPECT_EQ(find(l, dialog_id_ok).rect, platform::rect_of_size(1, 20, 84, 28));
  EXPECT_EQ(find(l, dialog_id_cancel).rect, platform::rect_of_size(1 + 84 + 12, 20, 84, 28));
  EXPECT_EQ(find(l, dialog_id_help).rect, platform::rect_of_size(1 + 168 + 24, 20, 84, 28));
  EXPECT_EQ(find(l, dialog_id_ok).kind, dialog_control_kind::default_button);
  EXPECT_EQ(l.client_height, 20 + 28 + 10);
}

TEST(DialogBoxLayout, FieldsByKind) {
  dialog_argument text;
  text.kind = dialog_value_kind::text;
  text.text = "abc";
  text.text_width = 300;  // a text limit as long as 260 characters or more shows 60
  dialog_argument real;
  real.kind = dialog_value_kind::real;
  real.real = 0.25;
  struct row {
    dialog_argument a;
    const char* text;
    int width;
  };
  const row rows[] = {
      {integer(1234), " 1234", 7 * 7}, {integer(12345), "  12345", 10 * 7}, {integer(-10000), " -10000", 10 * 7},
      {text, "abc", 60 * 7},           {real, "0.250000", 14 * 7},
  };
  for (const row& r : rows) {
    const dialog_layout l = layout_dialog({r.a}, {}, metrics());
    const dialog_control& f = find(l, 0);
    EXPECT_EQ(f.kind, dialog_control_kind::field);
    EXPECT_EQ(f.text, r.text);
    EXPECT_EQ(f.rect.width(), r.width) << r.text;
    EXPECT_EQ(f.rect.height(), 16 + 4);
  }
  // The command-argument dialog prints a wide integer in 8 digits in a field of 12 acw; its
  // label follows one acw further on, at 10 + 13 acw = 101.
  dialog_metrics argument_dialog = metrics();
  argument_dialog.wide_digits = 8;
  argument_dialog.wide_width = 12;
  dialog_argument wide = integer(12345);
  wide.label_after = "Count\n";
  const dialog_layout l = layout_dialog({wide}, {}, argument_dialog);
  EXPECT_EQ(find(l, 0).text, "   12345");
  EXPECT_EQ(find(l, 0).rect.width(), 12 * 7);
  EXPECT_EQ(find(l, dialog_id_label_after).rect.left, 10 + 13 * 7);
}

// The focus starts in argument 0's control, whose id is 0 when it is a field; a dialog
// without arguments starts on OK.
TEST(DialogBoxLayout, FocusStartsInArgumentZerosField) {
  EXPECT_EQ(layout_dialog({integer(5), integer(6)}, {}, metrics()).focus_id, 0);
  EXPECT_EQ(layout_dialog({}, {}, metrics()).focus_id, dialog_id_ok);
}

TEST(DialogBoxLayout, RealFieldKeepsEveryDigitItNeeds) {
  const double v = 0.1 + 0.2;  // 0.30000000000000004: six decimals would read back as 0.3
  const std::string text = dialog_real_text(v);
  EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  EXPECT_EQ(dialog_real_text(0.5), "0.500000");
}

// The layout shows the current choices that settle_dialog_choices found.
dialog_layout settled(std::vector<dialog_argument> args) {
  settle_dialog_choices(args);
  return layout_dialog(args, {}, metrics());
}

TEST(DialogBoxLayout, NineChoicesAreRadioButtonsTenADropDownList) {
  const dialog_layout nine = settled({choices(3, 9)});
  EXPECT_EQ(count(nine, dialog_control_kind::radio), 9);
  EXPECT_TRUE(find(nine, 3).checked);
  EXPECT_EQ(nine.focus_id, 3);  // the checked button of argument 0
  const dialog_layout ten = settled({choices(3, 10)});
  EXPECT_EQ(count(ten, dialog_control_kind::radio), 0);
  const dialog_control& list = find(ten, 0);
  EXPECT_EQ(list.kind, dialog_control_kind::drop_down);
  EXPECT_EQ(list.items.size(), 10u);
  EXPECT_EQ(list.items[3].first, " Item 3");
  EXPECT_EQ(list.selected, 3);
  // Widest item " Item 9" (7 characters) + 2 acw + the scroll bar.
  EXPECT_EQ(list.rect.width(), 49 + 14 + 16);
  // A text argument's list is never a radio group: its value cannot be matched.
  dialog_argument text = choices(0, 3);
  text.kind = dialog_value_kind::text;
  EXPECT_EQ(find(settled({text}), 0).kind, dialog_control_kind::drop_down);
}

TEST(DialogBoxLayout, TwoLineEndsMakeEqualColumns) {
  dialog_argument a = integer(1);
  a.list_kind = 2;
  a.choices = {{"Wide label one", "1", true, ""},
               {"Short\n", "2", true, ""},
               {"Wide label three", "3", true, ""},
               {"Tiny\n", "4", true, ""}};
  const dialog_layout l = settled({a});
  // Radio button ids are 100 i + the choice's list position.
  const platform::Rect r1 = find(l, 0).rect, r2 = find(l, 1).rect, r3 = find(l, 2).rect, r4 = find(l, 3).rect;
  EXPECT_EQ(r1.left, r3.left);
  EXPECT_EQ(r2.left, r4.left);
  // The column is the widest label ("Wide label three", 16 characters) + 6 acw.
  EXPECT_EQ(r2.left - r1.left, 16 * 7 + 6 * 7);
  EXPECT_EQ(r3.top - r1.top, 5 * 4);
  EXPECT_EQ(r1.top, r2.top);
}

// The command-argument dialog's radio groups: every button in one row while the labels are
// narrow, else columns by the number of items (s, a third of a 1200-pixel screen, is 400).
TEST(ArgumentDialogLayout, RadioColumnsByCountAndWidth) {
  const struct {
    int m, widest, columns;
  } cases[] = {
      {1, 500, 0}, {3, 500, 0}, {4, 99, 0}, {4, 100, 2},  // 4 x 99 = 396 < 400; 4 x 100 is not below it
      {5, 79, 0},  {5, 80, 3},                            // 5 x 79 = 395; 5 x 80 = 400
      {6, 10, 3},  {9, 10, 3},  {7, 99, 4}, {7, 100, 3}, {8, 99, 4}, {8, 100, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog_radio_columns(c.m, c.widest, 1200), c.columns) << c.m << " " << c.widest;
}

// Four wide labels in two columns, as the command-argument dialog hands them over: the
// group's caption is the argument's label, and a line break ends each row of buttons.
TEST(ArgumentDialogLayout, FourWideRadioLabelsInTwoColumns) {
  dialog_argument a = integer(2);
  a.list_kind = 2;
  a.label_before = "Kind";
  a.choices = {{"Label number A", "0", true, ""},
               {"Label number B\n", "1", true, ""},
               {"Label number C", "2", true, ""},
               {"Label number D\n", "3", true, ""}};
  a.current = 2;
  dialog_argument next = integer(7);
  next.label_after = "Count\n";
  const dialog_layout l = layout_dialog({a, next}, {}, metrics());
  // Labels are 14 x 7 = 98 wide: buttons 98 + 4 acw = 126 wide, one line (16) high. The
  // group starts at (10, 4H/5 = 12), its first row 5q = 20 lower at 32; a button stands 5
  // right of its slot, the second column's slot 98 + 6 acw = 140 right of the first.
  EXPECT_EQ(find(l, 0).rect, platform::rect_of_size(15, 32, 126, 16));
  EXPECT_EQ(find(l, 1).rect, platform::rect_of_size(155, 32, 126, 16));
  EXPECT_EQ(find(l, 2).rect, platform::rect_of_size(15, 52, 126, 16));
  EXPECT_EQ(find(l, 3).rect, platform::rect_of_size(155, 52, 126, 16));
  EXPECT_TRUE(find(l, 2).checked);
  // Right edge: slot 150 + 98 + 6 acw = 290 (beyond 10 + "Kind" 28 + 4 acw = 66); the box is
  // 290 - 2 acw = 276 wide and (2 rows + 1) x 5q + q = 64 high.
  EXPECT_EQ(find(l, dialog_id_group).rect, platform::rect_of_size(10, 12, 276, 64));
  EXPECT_EQ(find(l, dialog_id_group).text, "Kind");
  // The next argument 8q below the top of the last row of buttons: 52 + 32 = 84.
  EXPECT_EQ(find(l, 100).rect.top, 84);
  // The widest row, the group's 290, is the dialog's inner width: 290 + 24.
  EXPECT_EQ(l.client_width, 290 + 24);
}

TEST(DialogBoxLayout, EnableBytesKeepOnlyTheNamedLaterArguments) {
  std::vector<dialog_argument> args(6, integer(0));
  args[0].list_kind = 2;
  // Bytes 1, 3 and 4 before "12": the first is skipped, arguments 3 and 4 stay on.
  args[0].choices = {{"Plain", "5", true, ""},
                     {"Chosen",
                      "\x01\x03\x04"
                      "12",
                      true, ""}};
  args[0].integer = 12;
  settle_dialog_choices(args);
  EXPECT_EQ(args[0].current, 1);
  const bool off[] = {false, true, true, false, false, true};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(args[static_cast<std::size_t>(k)].disabled, off[k]) << k;
  args[0].integer = 5;
  settle_dialog_choices(args);
  for (int k = 0; k < 6; ++k) EXPECT_FALSE(args[static_cast<std::size_t>(k)].disabled) << k;
  // Switched-off arguments are laid out disabled.
  args[0].integer = 12;
  settle_dialog_choices(args);
  const dialog_layout l = layout_dialog(args, {}, metrics());
  EXPECT_TRUE(find(l, 100).disabled);
}

TEST(DialogBoxLayout, ExtraButtons) {
  dialog_texts one;
  one.extra_buttons = "Conditions;show_conditions";
  const dialog_layout l1 = layout_dialog({}, one, metrics());
  // 254 wide: ((254 - 70) / 2, 12), the label's extent + 24 wide; OK then 8q + H/2 lower.
  EXPECT_EQ(find(l1, dialog_id_extra1).rect, platform::rect_of_size(92, 12, 94, 28));
  EXPECT_EQ(l1.extra.command[0], "show_conditions");
  EXPECT_EQ(find(l1, dialog_id_ok).rect.top, 12 + 32 + 8);
  dialog_texts two;
  two.extra_buttons = "A;first~Longer label;second";
  const dialog_layout l2 = layout_dialog({}, two, metrics());
  // w = 84: the width 254 stays (not below 2w + 60); x1 = (254 - 168 - 36) / 2 = 25.
  EXPECT_EQ(find(l2, dialog_id_extra1).rect, platform::rect_of_size(25, 12, 108, 28));
  EXPECT_EQ(find(l2, dialog_id_extra2).rect, platform::rect_of_size(25 + 84 + 36, 12, 108, 28));
  EXPECT_EQ(l2.extra.command[1], "second");
  dialog_texts wide;
  wide.extra_buttons = "A label of twenty ch;x~B;y";
  // w = 140: 254 < 2w + 60 = 340 raises the width to 2w + 62 = 342 (client 342 + 24); the
  // first button at (342 - (280 + 48) + 12) / 2 = 13, the second 36 + 140 right of it.
  const dialog_layout l3 = layout_dialog({}, wide, metrics());
  EXPECT_EQ(l3.client_width, 2 * 140 + 62 + 24);
  EXPECT_EQ(find(l3, dialog_id_extra1).rect, platform::rect_of_size(13, 12, 164, 28));
  EXPECT_EQ(find(l3, dialog_id_extra2).rect, platform::rect_of_size(13 + 176, 12, 164, 28));
  // Only the second pair well formed: one button, centred, with the second's id.
  dialog_texts second;
  second.extra_buttons = "no command~Sheet;open_sheet";
  const dialog_layout l4 = layout_dialog({}, second, metrics());
  EXPECT_EQ(count(l4, dialog_control_kind::button), 3);
  EXPECT_EQ(find(l4, dialog_id_extra2).rect, platform::rect_of_size((254 - 35) / 2, 12, 35 + 24, 28));
}

// A button runs its command as written: a command cut to fit would run something else,
// so one longer than 255 characters gives no button.
TEST(DialogExtraButtons, CommandsLongerThanTheLimitAreRefused) {
  const std::string fits(255, 'x'), too_long(256, 'x');
  const dialog_extra_buttons b = parse_extra_buttons("A;" + fits + "~B;" + too_long);
  EXPECT_TRUE(b.present[0]);
  EXPECT_EQ(b.command[0], fits);
  EXPECT_FALSE(b.present[1]);
  EXPECT_FALSE(parse_extra_buttons("label only").present[0]);
}

int requested_action = 0;

// The levels the buttons opened close with the dialog, when they are all still open: one
// by pending action 109, two by the action that closes that many (116 + 2).
TEST(DialogExtraButtons, ClosingTheDialogClosesTheLevelsItsButtonsOpened) {
  const struct {
    int used, level_at_open, level_now, action;
  } cases[] = {
      {0, 0, 0, 0},   {1, 0, 1, 109}, {2, 1, 2, 109},
      {3, 0, 2, 118}, {3, 0, 1, 0},  // one of the two levels was closed already: nothing is guessed
      {1, 0, 0, 0},                  // the user closed the level before the dialog
      {1, 0, 2, 0},                  // a level the button did not open is on top
  };
  sheet_hooks.request_pending_action = [](int code) { requested_action = code; };
  for (const auto& c : cases) {
    dialog_extra_buttons b;
    b.used = c.used;
    b.level = c.level_at_open;
    sheet_level = c.level_now;
    requested_action = 0;
    close_extra_button_levels(b);
    EXPECT_EQ(requested_action, c.action) << c.used << " " << c.level_at_open << " " << c.level_now;
  }
  sheet_level = 0;
  sheet_hooks = {};
}

TEST(DialogBoxLayout, LabelsEndRows) {
  // The graphics layer's label cleaner serves the dialog: a trailing colon goes too.
  std::string text = "Size\\1 @x:\n";
  EXPECT_EQ(clean_label_text(text), 1);
  EXPECT_EQ(text, "Size    x");
  dialog_argument a = integer(1), b = integer(2);
  a.label_before = "First";
  a.label_after = "mm\n";
  b.label_before = "Second";
  const dialog_layout l = layout_dialog({a, b}, {}, metrics());
  // Label at (10, 12 + 3); field after it and 2 acw; the row ends after "mm", 8q lower.
  EXPECT_EQ(find(l, dialog_id_group).rect, platform::rect_of_size(10, 15, 35, 16));
  EXPECT_EQ(find(l, 0).rect.left, 10 + 35 + 14);
  EXPECT_EQ(find(l, 100).rect.top, 12 + 32);
  EXPECT_EQ(find(l, dialog_id_group + 1).rect.left, 10);
}

TEST(DialogBoxFocus, TabOrder) {
  dialog_focus_state s;
  s.controls = {0, 100, 200};  // argument 0's field has id 0
  s.enabled = {true, false, true};
  struct row {
    int from;
    bool forward;
    int to;
  };
  const row plain[] = {
      {0, true, 200},
      {200, true, dialog_id_ok},
      {dialog_id_ok, true, dialog_id_cancel},
      {dialog_id_help, true, 0},
      {0, false, dialog_id_help},
      {200, false, 0},
      {dialog_id_ok, false, 200},
      {dialog_id_cancel, false, dialog_id_ok},
  };
  for (const row& r : plain) EXPECT_EQ(dialog_next_focus(s, r.from, r.forward), r.to) << r.from << " " << r.forward;
  s.extra[0] = true;
  const row extra[] = {
      {200, true, dialog_id_extra1},
      {dialog_id_extra1, true, dialog_id_ok},
      {dialog_id_ok, false, dialog_id_extra1},
      {dialog_id_extra1, false, 200},
  };
  for (const row& r : extra) EXPECT_EQ(dialog_next_focus(s, r.from, r.forward), r.to) << r.from << " " << r.forward;
  const dialog_focus_state none;
  EXPECT_EQ(dialog_next_focus(none, dialog_id_help, true), dialog_id_ok);
  EXPECT_EQ(dialog_next_focus(none, dialog_id_ok, false), dialog_id_help);
}

}  // namespace

// A level opened by an extra button shows in the spreadsheet window: a 200 x 100 dialog
// over it moves beside it, top at the window's top, on the side with more room.
TEST(DialogBoxPlacement, BesideTheSpreadsheetWindowOnItsRoomierSide) {
  const platform::Rect work{0, 0, 1000, 800};
  const struct {
    platform::Rect sheet;
    platform::Rect dialog;
    platform::Rect expected;
  } cases[] = {
      // 100 pixels left of the window, 300 right of it: to the right.
      {{100, 50, 700, 400}, {300, 200, 500, 300}, {700, 50, 900, 150}},
      // 500 left, 100 right: to the left, its right edge at the window's left edge.
      {{500, 80, 900, 400}, {600, 100, 800, 200}, {300, 80, 500, 180}},
      // Equal rooms: to the right.
      {{200, 0, 800, 300}, {300, 100, 500, 200}, {800, 0, 1000, 100}},
      // Touching the window's edge is not over it: the dialog stays.
      {{100, 50, 700, 400}, {700, 50, 900, 150}, {700, 50, 900, 150}},
      {{100, 50, 700, 400}, {300, 400, 500, 500}, {300, 400, 500, 500}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog_beside_sheet(c.dialog, c.sheet, work), c.expected) << c.sheet.left << "," << c.dialog.left;
  }
}

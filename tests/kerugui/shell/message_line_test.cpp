// The message line: one or two lines, a warning box that leaves the line as it was, the
// scroll bar of a text wider than the line and its steps, and clearing.

#include <gtest/gtest.h>

#include <string>

#include <QWidget>

#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "ccl/runtime_host.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "shell_windows_fixture.h"
#include "shell/message_line.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

class message_line : public shell_windows_test {
 protected:
  void SetUp() override {
    shell_windows_test::SetUp();
    set_pref_bool(pref_no_error_boxes, 1);
  }
  static std::string shown() { return platform::control_text(window_table[0].message_line); }
  // Shown in its strip (the windows around it are not on screen in a test).
  static bool bar_shown() { return !platform::qt_widget(message_scroll_bar)->isHidden(); }
  static void show(int kind, const std::string& text) {
    testing::internal::CaptureStderr();
    show_message_line(kind, text.c_str());
    testing::internal::GetCapturedStderr();
  }
};

TEST_F(message_line, OneOrTwoLines) {
  struct row {
    const char* text;
    const char* first;
    const char* second;
  };
  const row rows[] = {
      {"plain", "plain", ""},
      {"ends with a break\n", "ends with a break", ""},  // nothing after the break: one line
      {"first\nsecond", "first", "second"},
      {"first\nsecond\nthird", "first", "second\nthird"},
  };
  for (const row& r : rows) {
    show(0, r.text);
    EXPECT_EQ(message_text_1, r.first) << r.text;
    EXPECT_EQ(message_text_2, r.second) << r.text;
    EXPECT_EQ(window_table[0].message_line_shown, 1);
  }
}

TEST_F(message_line, WarningBoxLeavesTheLineAsItWas) {
  show(0, "before");
  set_pref_bool(pref_no_error_boxes, 0);
  testing::internal::CaptureStderr();
  show_message_line(2, "it failed");
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("it failed [OK] -> OK"), std::string::npos) << printed;
  EXPECT_EQ(shown(), "before");
  // With the switch on a warning is a line like any other.
  set_pref_bool(pref_no_error_boxes, 1);
  show(2, "it failed");
  EXPECT_EQ(shown(), "it failed");
}

TEST_F(message_line, WideTextScrollsAndClearingEmptiesIt) {
  show(0, "short");
  EXPECT_FALSE(bar_shown());
  const std::string wide(400, 'w');
  show(0, wide + "\nsecond");
  EXPECT_TRUE(bar_shown());
  EXPECT_EQ(message_scroll, 0);
  scroll_message_line(platform::scroll_line_up);  // already at the start
  EXPECT_EQ(message_scroll, 0);
  scroll_message_line(platform::scroll_line_down);
  scroll_message_line(platform::scroll_line_down);
  EXPECT_EQ(message_scroll, 2);
  // Each line from the offset on; the second line is shown from there too.
  EXPECT_EQ(shown(), wide.substr(2) + "\ncond");
  scroll_message_line(platform::scroll_line_up);
  EXPECT_EQ(message_scroll, 1);
  // A line that fits does not scroll at all.
  show(0, "short");
  scroll_message_line(platform::scroll_line_down);
  EXPECT_EQ(message_scroll, 0);
  clear_message_line(0);
  EXPECT_EQ(shown(), " ");
  EXPECT_EQ(window_table[0].message_line_shown, 0);
  EXPECT_TRUE(message_text_1.empty());
  EXPECT_FALSE(bar_shown());
}

}  // namespace

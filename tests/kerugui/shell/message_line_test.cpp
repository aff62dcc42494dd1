// The message line: one or two lines, a warning box that leaves the line as it was, the
// scroll bar of a text wider than the line and its steps, a file's whole name in a line
// too narrow for its folders, and clearing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QFontMetrics>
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

// At the command window's opening width a file opened from a short folder shows whole; from
// longer folders the folders give way and the name stays; scrolled, every character of the
// line can be reached. The second line of two is cut the same way.
TEST_F(message_line, WholeFileNameWhateverTheFolder) {
  // The room the line has in the command window as it first opens on a desktop.
  move_message_line({248, 24, 630, 40});
  const QWidget* line = platform::qt_widget(window_table[0].message_line);
  const auto fits = [line](const std::string& text) {
    for (std::size_t at = 0, end; at <= text.size(); at = end + 1) {
      end = std::min(text.find('\n', at), text.size());
      if (line->fontMetrics().horizontalAdvance(QString::fromStdString(text.substr(at, end - at))) > line->width())
        return false;
    }
    return true;
  };
  const std::string deep = "/home/a-user-with-a-long-name/optical-designs/customer-projects/2026/camera";
  struct row {
    std::string folder;
    bool cut;
  };
  const row rows[] = {{"/tmp", false}, {"/tmp/keru-desktop-vsn23md7/private", true}, {deep, true}};
  for (const row& r : rows) {
    const std::string text = "Lens opened from " + r.folder + "/cooke_triplet.len.";
    for (const std::string& message : {text, "Saved.\n" + text}) {
      show(0, message);
      const std::string seen = shown();
      EXPECT_TRUE(fits(seen)) << seen;
      EXPECT_EQ(seen.ends_with("/cooke_triplet.len."), true) << seen;
      EXPECT_EQ(seen.find("Lens opened from ...") != std::string::npos, r.cut) << seen;
      EXPECT_EQ(bar_shown(), r.cut) << message;
      if (!r.cut) continue;
      scroll_message_line(platform::scroll_line_down);
      // Scrolled, each line as it is from its second character on.
      EXPECT_EQ(shown(), message == text ? text.substr(1) : "aved.\n" + text.substr(1));
    }
  }
}

}  // namespace

// Keys that reach a text window's own area while it has the keyboard focus, as the
// windowing system delivers them: Shift held with them grows the line selection just as it
// does for keys that come through the frame.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "Platform/Window.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "ccl/runtime_host.h"
#include "shell_windows_fixture.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

class focused_text_window : public shell_windows_test {
 protected:
  void SetUp() override {
    shell_windows_test::SetUp();
    set_pref_bool(pref_output_text, 1);
    set_pref_bool(pref_output_enabled, 1);
  }
  static void press(QWidget* target, int qt_key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent down(QEvent::KeyPress, qt_key, modifiers);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, qt_key, modifiers);
    QCoreApplication::sendEvent(target, &up);
    platform::Message m;
    while (platform::peek_message(m, platform::no_window, 0, 0, true)) platform::dispatch_message(m);
  }
};

TEST_F(focused_text_window, ShiftWithPageDownSelectsTheShownLinesAndWithoutItScrolls) {
  text_area& a = text_areas[1];
  ASSERT_NE(a.window, platform::no_window);
  ASSERT_GT(a.visible_rows, 1);
  for (int k = 1; k <= 3 * a.visible_rows; ++k) print_formatted("line %d\n", k);
  QWidget* area = platform::qt_widget(a.window);
  ASSERT_NE(area, nullptr);
  press(area, Qt::Key_PageUp, Qt::NoModifier);
  press(area, Qt::Key_PageUp, Qt::NoModifier);
  const int top = a.top_line;
  EXPECT_EQ(a.sel_anchor, -1);
  press(area, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(a.sel_anchor, top);
  EXPECT_EQ(a.sel_end, (top + a.visible_rows - 1) % a.capacity);
  EXPECT_EQ(a.top_line, top);
  press(area, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(a.sel_end, (top + a.visible_rows) % a.capacity);
  EXPECT_EQ(a.top_line, (top + 1) % a.capacity);
  // The Shift state ends with the key: a plain Page Down scrolls and keeps the selection.
  const int end = a.sel_end;
  press(area, Qt::Key_PageDown, Qt::NoModifier);
  EXPECT_EQ(a.sel_end, end);
  EXPECT_EQ(shift_key_down, 0);
}

}  // namespace

// The workbench with a display (Qt's offscreen platform standing in for the screen): the
// command window and text window 1 are on screen, keys typed into the command line run
// the line as a session's line runs, and its output is painted into text window 1.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "shell/main_loop.h"
#include "shell/pending_actions.h"
#include "shell/shell.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/text_area.h"

namespace fs = std::filesystem;

namespace {

// A run folder like a session's: the INI file of the master copy naming the public folder
// of the build and a private folder of the run's own.
std::string prepare_run_folder() {
  const fs::path root = fs::path(testing::TempDir()) / ("keru-screen-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path master = fs::path(KERU_BIN_DIR) / "PrivateFolderMasterCopy";
  const fs::path config = root / "config" / "Qevdon Research Corporation" / "Keru";
  fs::create_directories(config);
  fs::copy(master / "private", root / "private", fs::copy_options::recursive);
  // The two folder keys of [Program] name the run's private folder and the build's public one.
  std::ifstream in(master / "KERUx64.ini");
  std::ostringstream ini;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("Private_directory=") || line.starts_with("Public_directory=")) continue;
    ini << line << "\n";
    if (line == "[Program]") {
      ini << "Private_directory=" << (root / "private").string() << "\n";
      ini << "Public_directory=" << (fs::path(KERU_BIN_DIR) / "public").string() << "\n";
    }
  }
  std::ofstream(config / "KERUx64.ini") << ini.str();
  fs::permissions(root, fs::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  setenv("HOME", root.c_str(), 1);
  setenv("TMPDIR", root.c_str(), 1);
  return root.string();
}

QLineEdit* command_line_edit() {
  auto* combo = qobject_cast<QComboBox*>(platform::qt_widget(command_line_control()));
  return combo ? combo->lineEdit() : nullptr;
}

void type_keys(QWidget* target, const std::string& text) {
  for (const char c : text) {
    const QString character(QChar::fromLatin1(c));
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, character);
    QCoreApplication::sendEvent(target, &up);
  }
}

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(target, &up);
}

// What the steps of the run saw, checked after the program ended.
struct screen_run {
  bool command_window_visible = false;
  bool text_window_visible = false;
  bool command_line_focused = false;
  std::string typed_text;
  std::string keys_reach;
  std::string text_after_enter;
  bool line_ran = false;
  int dark_pixels_before = -1;
  int dark_pixels_after = -1;
  int printed_row_ink = -1;
  std::string recalled;
  std::string after_escape;
};
screen_run seen;

int dark_pixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++n;
  return n;
}

int text_window_ink() {
  const platform::Bitmap picture = platform::grab_window(text_areas[1].window, false);
  return dark_pixels(picture.image());
}

// Dark pixels in the band of the row that shows ring slot `slot` of text window 1.
int row_ink(const text_area& a, int slot) {
  const int row = (slot - a.top_line + a.capacity) % a.capacity;
  const QImage image = platform::grab_window(a.window, false).image();
  const QImage band = image.copy(0, a.top_margin + row * a.row_height, image.width(), a.row_height);
  return dark_pixels(band);
}

// The hand on the keyboard: one step each time the timer fires, once the program waits for
// input in its main loop.
void drive() {
  static int step = 0;
  static int passes = 0;
  if (!main_loop_running || pending_command || interaction_active) return;
  QLineEdit* line = command_line_edit();
  if (!line) return;
  QWidget* combo = platform::qt_widget(command_line_control());
  switch (step) {
    case 0:
      seen.command_window_visible = platform::qt_widget(window_table[3].window)->isVisible();
      seen.text_window_visible = platform::qt_widget(window_table[1].window)->isVisible();
      seen.command_line_focused = platform::focus_window() == command_line_control() && combo->window()->focusWidget() == combo;
      seen.dark_pixels_before = text_window_ink();
      // The window system gives the frame the keyboard.
      combo->window()->activateWindow();
      ++step;
      return;
    case 1: {
      // Each key goes to the widget with the focus, as the window system hands it out.
      QWidget* keys = QApplication::focusWidget();
      if (!keys && ++passes < 100) return;
      seen.keys_reach = keys ? keys->metaObject()->className() : "";
      if (!keys) keys = combo;
      type_keys(keys, "printf \"typed at the keys\\n\"");
      seen.typed_text = line->text().toStdString();
      press(keys, Qt::Key_Return);
      seen.text_after_enter = line->text().toStdString();
      passes = 0;
      ++step;
      return;
    }
    case 2: {
      const text_area& a = text_areas[1];
      if (a.line_count == 0 && ++passes < 100) return;
      seen.line_ran = a.line_count > 0;
      seen.dark_pixels_after = text_window_ink();
      for (int k = 0; k < a.line_count; ++k) {
        const int slot = (a.first_line + k) % a.capacity;
        if (std::string(text_areas[1].line(slot)).find("typed at the keys") != std::string::npos) {
          seen.printed_row_ink = row_ink(a, slot);
        }
      }
      // Ctrl+Page Up brings the line back into the command line, Esc empties it again.
      QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : combo;
      press(keys, Qt::Key_PageUp, Qt::ControlModifier);
      seen.recalled = line->text().toStdString();
      press(keys, Qt::Key_Escape);
      seen.after_escape = line->text().toStdString();
      ++step;
      // The frame's close box ends the program.
      platform::post_message(main_window, platform::msg_close);
      return;
    }
    default: return;
  }
}

TEST(command_window_on_screen, KeysTypedIntoTheCommandLineRunTheLineAndPaintItsOutput) {
  const std::string root = prepare_run_folder();
  // With a display: the offscreen platform stands in for the screen.
  unsetenv("KERU_HEADLESS");
  setenv("DISPLAY", ":0", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qAddPreRoutine([] {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, drive);
    timer->start(20);
  });
  char program[] = "kerugui";
  char* argv[] = {program, nullptr};
  const int exit_code = shell_main(1, argv);
  EXPECT_EQ(exit_code, 1);
  EXPECT_TRUE(seen.command_window_visible);
  EXPECT_TRUE(seen.text_window_visible);
  EXPECT_TRUE(seen.command_line_focused);
  EXPECT_EQ(seen.keys_reach, "QComboBox");
  EXPECT_EQ(seen.typed_text, "printf \"typed at the keys\\n\"");
  EXPECT_EQ(seen.text_after_enter, "");
  EXPECT_TRUE(seen.line_ran);
  EXPECT_EQ(seen.dark_pixels_before, 0);
  EXPECT_GT(seen.dark_pixels_after, seen.dark_pixels_before);
  // The printed line is painted where its row is.
  EXPECT_GT(seen.printed_row_ink, 20);
  EXPECT_EQ(seen.recalled, "printf \"typed at the keys\\n\"");
  EXPECT_EQ(seen.after_escape, "");
  std::filesystem::remove_all(root);
}

}  // namespace

// The workbench with a display (Qt's offscreen platform standing in for the screen): the
// command window and text window 1 are on screen, keys typed into the command line run
// the line as a session's line runs, and its output is painted into text window 1. The
// command area's OK button shows the picture of its file.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "shell/main_loop.h"
#include "shell/pending_actions.h"
#include "shell/shell.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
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
    if (line.starts_with("Output_echo=") || line.starts_with("Show_tips_at_startup=")) continue;
    ini << line << "\n";
    if (line == "[Program]") {
      // The outcome of a question is echoed into the text window.
      ini << "Output_echo=On\n";
      // Keys go to the command line from the start, not to the tip a start would show.
      ini << "Show_tips_at_startup=Off\n";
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
    // Letters and digits come with their key's code, as from a keyboard.
    const int key = std::isalnum(static_cast<unsigned char>(c)) ? std::toupper(static_cast<unsigned char>(c)) : 0;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, character);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QCoreApplication::sendEvent(target, &up);
  }
}

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(target, &up);
}

// Dark pixels of one character column of a sheet cell: in the upper three quarters of the
// character cell (letters and digits) and in the lowest quarter (where "_" lies).
struct column_ink {
  int upper = 0;
  int lower = 0;
  bool operator==(const column_ink&) const = default;
};

std::vector<column_ink> cell_columns(const sheet_cell& c) {
  const text_area& a = c.in_heading ? heading_area : text_areas[3];
  const QImage image = platform::grab_window(text_areas[3].window, false).image();
  std::vector<column_ink> columns(static_cast<std::size_t>(std::max(c.width, 0)));
  const int top = a.top_margin + c.screen_row * a.row_height;
  for (int k = 0; k < c.width; ++k) {
    const int left = a.left_margin + (c.start_column + k - a.first_column) * a.char_width;
    for (int y = top; y < top + a.char_height; ++y) {
      for (int x = left; x < left + a.char_width; ++x) {
        if (!image.valid(x, y) || qGray(image.pixel(x, y)) >= 100) continue;
        (y < top + a.char_height * 3 / 4 ? columns[k].upper : columns[k].lower) += 1;
      }
    }
  }
  return columns;
}

// Which columns hold a character ('c'), only an underscore ('_') or nothing (' ').
std::string column_marks(const std::vector<column_ink>& columns) {
  std::string marks;
  for (const column_ink& c : columns) marks += c.upper > 0 ? 'c' : c.lower > 0 ? '_' : ' ';
  return marks;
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
  // A question asked while a command runs, answered in the command line.
  std::string question_prompt;
  bool question_keys_reach_line = false;
  std::string answer_typed;
  std::vector<std::string> answered_lines;
  std::vector<std::string> cancelled_lines;
  bool exit_box_answered = false;
  // The lens spreadsheet's rows and the pixels its area got on screen.
  int sheet_rows = 0;
  int sheet_row_height = 0;
  int sheet_area_height = 0;
  // A cell's value typed in the command line, shown in the cell.
  sheet_cell edited_cell;
  std::vector<column_ink> typed_into_cell;
  std::vector<column_ink> caret_moved_left;
  std::vector<column_ink> after_repaint;
  std::string entered_cell_text;
  std::vector<column_ink> entered_cell;
  // The OK button on screen against its picture file, read by Qt's own reader.
  std::string ok_tooltip;
  int ok_picture_pixels = 0;
  int ok_pixels_differing = -1;
};
screen_run seen;

int dark_pixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++n;
  return n;
}

// The lines text window 1 holds from the k-th on.
std::vector<std::string> lines_from(int k) {
  const text_area& a = text_areas[1];
  std::vector<std::string> lines;
  for (; k < a.line_count; ++k) lines.emplace_back(text_areas[1].line((a.first_line + k) % a.capacity));
  return lines;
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

// The OK button's pixels where its picture lies, centred in the button, compared with the
// picture file; the count of pixels that differ goes to seen.
void look_at_ok_button() {
  const platform::Window ok = platform::control_of(window_table[3].strip_window, 16);
  seen.ok_tooltip = platform::tooltip(ok);
  const QImage picture(QString::fromStdString((fs::path(KERU_BIN_DIR) / "public/bin/bma/OK.bmp").string()));
  // What the widget paints on the screen.
  const QImage shown = platform::qt_widget(ok)->grab().toImage();
  if (picture.isNull() || shown.isNull()) return;
  const int left = (shown.width() - picture.width()) / 2;
  const int top = (shown.height() - picture.height()) / 2;
  seen.ok_picture_pixels = picture.width() * picture.height();
  seen.ok_pixels_differing = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((shown.pixel(left + x, top + y) & 0xFFFFFFu) != (picture.pixel(x, y) & 0xFFFFFFu)) ++seen.ok_pixels_differing;
}

// The hand on the keyboard: one step each time the timer fires, once the program waits for
// input in its main loop.
void drive() {
  static int step = 0;
  static int passes = 0;
  static int lines_before = 0;
  // Leaving the program asks whether to save the changed lens: No.
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    seen.exit_box_answered = true;
    box->done(QMessageBox::No);
    return;
  }
  if (!main_loop_running) return;
  // A command waits for its answer in the command line, or the program waits for a line.
  const bool asking = pending_command && interaction_active != 0;
  if (pending_command && !asking) return;
  QLineEdit* line = command_line_edit();
  if (!line) return;
  QWidget* combo = platform::qt_widget(command_line_control());
  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : combo;
  switch (step) {
    case 0:
      seen.command_window_visible = platform::qt_widget(window_table[3].window)->isVisible();
      seen.text_window_visible = platform::qt_widget(window_table[1].window)->isVisible();
      seen.command_line_focused =
          platform::focus_window() == command_line_control() && combo->window()->focusWidget() == combo;
      seen.dark_pixels_before = text_window_ink();
      look_at_ok_button();
      // The window system gives the frame the keyboard.
      combo->window()->activateWindow();
      ++step;
      return;
    case 1: {
      // Each key goes to the widget with the focus, as the window system hands it out.
      if (!QApplication::focusWidget() && ++passes < 100) return;
      seen.keys_reach = QApplication::focusWidget() ? keys->metaObject()->className() : "";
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
      press(keys, Qt::Key_PageUp, Qt::ControlModifier);
      seen.recalled = line->text().toStdString();
      press(keys, Qt::Key_Escape);
      seen.after_escape = line->text().toStdString();
      type_keys(keys, "LEN NEW \"asked\"");
      press(keys, Qt::Key_Return);
      ++step;
      return;
    }
    case 3:
      // The radius asks for its value while the command runs.
      lines_before = text_areas[1].line_count;
      type_keys(keys, "RD");
      press(keys, Qt::Key_Return);
      ++step;
      return;
    case 4: {
      // The question is under way before its prompt shows: the program looks for stale keys
      // first, and this timer may fire while it does.
      if (!asking) return;
      seen.question_prompt = platform::control_text(prompt_control());
      if (seen.question_prompt.empty() && ++passes < 100) return;
      passes = 0;
      seen.question_keys_reach_line = keys == combo;
      type_keys(keys, "12");
      seen.answer_typed = line->text().toStdString();
      press(keys, Qt::Key_Return);
      ++step;
      return;
    }
    case 5:
      if (asking) return;
      seen.answered_lines = lines_from(lines_before);
      lines_before = text_areas[1].line_count;
      type_keys(keys, "RD");
      press(keys, Qt::Key_Return);
      ++step;
      return;
    case 6:
      if (!asking) return;
      type_keys(keys, "99");
      press(keys, Qt::Key_Escape);
      ++step;
      return;
    case 7:
      if (asking) return;
      seen.cancelled_lines = lines_from(lines_before);
      // The lens spreadsheet: the command window grows to show its rows.
      type_keys(keys, "new_lens 0, 1, 0, \"\"");
      press(keys, Qt::Key_Return);
      passes = 0;
      ++step;
      return;
    case 8:
      if (sheet_level == 0 && ++passes < 100) return;
      seen.sheet_rows = sheet_levels[1].rows_shown;
      seen.sheet_row_height = text_areas[3].row_height;
      seen.sheet_area_height = platform::qt_widget(text_areas[3].window)->isVisible()
                                   ? platform::qt_widget(text_areas[3].window)->height()
                                   : 0;
      // Down twice: the thickness of surface 1.
      press(keys, Qt::Key_Down);
      press(keys, Qt::Key_Down);
      passes = 0;
      ++step;
      return;
    case 9:
      // The cell's entered notice puts its value into the command line after 200 ms.
      if (++passes < 20) return;
      seen.edited_cell = current_cell;
      type_keys(keys, "12");
      passes = 0;
      ++step;
      return;
    case 10:
      // A key sent from here wakes the main loop only with the next event: a few ticks.
      if (++passes < 3) return;
      seen.typed_into_cell = cell_columns(seen.edited_cell);
      press(keys, Qt::Key_Left);
      passes = 0;
      ++step;
      return;
    case 11:
      if (++passes < 3) return;
      seen.caret_moved_left = cell_columns(seen.edited_cell);
      // The window is uncovered: its paint message paints the rows again.
      platform::invalidate(text_areas[3].window);
      platform::update_window(text_areas[3].window);
      seen.after_repaint = cell_columns(seen.edited_cell);
      press(keys, Qt::Key_Return);
      passes = 0;
      ++step;
      return;
    case 12:
      if (cell_edit_active != 0 && ++passes < 100) return;
      seen.entered_cell_text = std::string(current_cell.text, static_cast<std::size_t>(current_cell.width));
      seen.entered_cell = cell_columns(current_cell);
      ++step;
      // The frame's close box ends the program.
      platform::post_message(main_window, platform::msg_close);
      return;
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
  EXPECT_EQ(exit_code, 0);  // the close box is an ordinary end
  EXPECT_TRUE(seen.command_window_visible);
  EXPECT_TRUE(seen.text_window_visible);
  EXPECT_TRUE(seen.command_line_focused);
  EXPECT_EQ(seen.ok_tooltip, "OK");
  EXPECT_EQ(seen.ok_picture_pixels, 16 * 13);
  EXPECT_EQ(seen.ok_pixels_differing, 0);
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
  // The question shows its prompt beside the command line and takes the typed answer.
  EXPECT_EQ(seen.question_prompt, "value: ");
  EXPECT_TRUE(seen.question_keys_reach_line);
  EXPECT_EQ(seen.answer_typed, "12");
  EXPECT_EQ(seen.answered_lines, (std::vector<std::string>{"", ">> RD", "<< value: ", ">> 12", "RD     12.000000"}));
  // Esc cancels it: the outcome echoed is the Cancel text and the radius is not set.
  EXPECT_EQ(seen.cancelled_lines, (std::vector<std::string>{"", ">> RD", "<< value: ", ">> Cancel"}));
  // The new lens (three surfaces) opens its sheet with 9 rows, and the command window
  // grows below its command area by 9 rows' pixels.
  EXPECT_EQ(seen.sheet_rows, 9);
  // Without a fonts file the sheet draws in the stock fixed-pitch font, whose cell is the
  // areas' own 16 pixels (a row is the cell and 7 pixels of gap).
  EXPECT_EQ(seen.sheet_row_height, 16 + 7);
  EXPECT_EQ(seen.sheet_area_height, 9 * seen.sheet_row_height);
  // On the thickness cell (11 columns) the typed "12" shows in the cell with the caret
  // after it; Left puts the caret under the "2"; a repaint of the window keeps it all.
  // (The screen font may be proportional: a glyph can reach a pixel or two into the next
  // column, so the "_" is told by the ink it adds below the characters.)
  ASSERT_EQ(seen.edited_cell.width, 11);
  EXPECT_EQ(column_marks(seen.typed_into_cell).substr(0, 2), "cc");
  EXPECT_EQ(column_marks(seen.typed_into_cell).substr(3), "        ");
  constexpr int underscore = 5;  // pixels a "_" adds below the characters
  EXPECT_GE(seen.typed_into_cell[2].lower, underscore);
  EXPECT_EQ(column_marks(seen.caret_moved_left).substr(3), "        ");
  EXPECT_GE(seen.caret_moved_left[1].lower, seen.typed_into_cell[1].lower + underscore);
  EXPECT_LE(seen.caret_moved_left[2].lower, seen.typed_into_cell[2].lower - underscore);
  EXPECT_EQ(seen.after_repaint, seen.caret_moved_left);
  // Enter hands the value to the sheet, which takes it and enters the cell again: its value
  // shown inverse, every column dark.
  EXPECT_EQ(seen.entered_cell_text.find("12.0"), seen.entered_cell_text.find_first_not_of(' '));
  EXPECT_EQ(column_marks(seen.entered_cell), "ccccccccccc");
  EXPECT_TRUE(seen.exit_box_answered);
  std::filesystem::remove_all(root);
}

}  // namespace

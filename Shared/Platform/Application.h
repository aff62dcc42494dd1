// The program's Qt application and its headless mode. Without a display (neither DISPLAY
// nor WAYLAND_DISPLAY) or with KERU_HEADLESS=1 the program runs on Qt's offscreen
// platform: every window still exists, command lines come from standard input, text-window
// output goes to standard output and the program ends at the end of its input. Dialogs
// answer from the setting KERU_DIALOG_ANSWERS (answers separated by ';', CommonDialogs.h).
#pragma once

#include <memory>
#include <string_view>

class QApplication;

namespace platform {

// Decided once from the environment, before the first window.
bool is_headless();

class Application {
 public:
  // Chooses the offscreen platform when headless, then makes the QApplication.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  // The process ends with this object: its windows and the program's state are still let go
  // of in order, but headless, Qt's own teardown (its fonts, plugins and platform freed one
  // by one) is left to the system. On a display Qt still ends in order: it hands what the
  // program put on the clipboard to the desktop. A build under the address or leak sanitizer
  // tears down all the same, so that its leak check sees what the program leaves.
  void end_with_process() { ends_process_ = true; }

 private:
  std::unique_ptr<QApplication> app_;
  bool ends_process_ = false;
};

// Headless: starts reading standard input on a thread of its own; each line arrives as
// msg_console_line (a thread message, the line in Message::text, without its line end);
// the end of input posts the quit message.
void start_console_input();
// Headless: one line of text-window output on standard output.
void console_output(std::string_view line);

// Forgets every window, class, timer and queued message (a test starts from nothing).
void reset_for_tests();

}  // namespace platform

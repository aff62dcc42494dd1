#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Cursor.h"
#include "Platform/Messages.h"
#include "deferred_icons.h"
#include "platform_state.h"
#include "QevGlobals/QevText.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

QtMessageHandler qt_messages = nullptr;

// Without a window manager (the offscreen platform) size limits cannot be handed on, and Qt
// says so at every change; the widgets keep their limits all the same.
void pass_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  if (qt_messages) qt_messages(type, context, text);
  else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// A build under the address or leak sanitizer frees all it can at the end: its leak check
// then reports only what nothing frees.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool leaks_checked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool leaks_checked = true;
#else
constexpr bool leaks_checked = false;
#endif
#else
constexpr bool leaks_checked = false;
#endif

}  // namespace

bool is_headless() {
  static const bool headless = [] {
    const char* forced = std::getenv("KERU_HEADLESS");
    if (forced && std::strcmp(forced, "1") == 0) return true;
    return !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY");
  }();
  return headless;
}

namespace {

// The caption of every window shows a lens of the program's own, not the toolkit's logo:
// a biconvex lens with a ray through it.
QIcon program_icon() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath lens;
  lens.moveTo(16, 2);
  lens.quadTo(27, 16, 16, 30);
  lens.quadTo(5, 16, 16, 2);
  p.setPen(QPen(QColor(20, 40, 110), 1.5));
  p.setBrush(QColor(150, 200, 240));
  p.drawPath(lens);
  p.setPen(QPen(QColor(200, 30, 30), 2));
  p.drawLine(QPointF(1, 9), QPointF(16, 9));
  p.drawLine(QPointF(16, 9), QPointF(31, 23));
  return QIcon(picture);
}

// Qt reads XDG_RUNTIME_DIR through a QString, where a byte that is no UTF-8 becomes U+FFFD,
// and while it starts it makes the folder of that other name. For that while Qt is given
// the same folder under a name it can read: the folder held open, named through
// /proc/self/fd with a last "/." so that the name is the folder itself, not the link there,
// which Qt refuses. Afterwards the variable is as it was, for the program's socket and its
// child programs.
class RuntimeFolderForQt {
 public:
  RuntimeFolderForQt() {
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    if (!named || QevUtf8ToWide(named)) return;
    held_ = ::open(named, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (held_ < 0) return;
    named_ = named;
    ::setenv("XDG_RUNTIME_DIR", ("/proc/self/fd/" + std::to_string(held_) + "/.").c_str(), 1);
  }
  ~RuntimeFolderForQt() {
    if (held_ < 0) return;
    ::setenv("XDG_RUNTIME_DIR", named_.c_str(), 1);
    ::close(held_);
  }
  RuntimeFolderForQt(const RuntimeFolderForQt&) = delete;
  RuntimeFolderForQt& operator=(const RuntimeFolderForQt&) = delete;

 private:
  std::string named_;
  int held_ = -1;
};

}  // namespace

Application::Application(int& argc, char** argv) {
  if (is_headless()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  {
    const RuntimeFolderForQt runtime_folder;
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  detail::defer_standard_icons();
  if (!is_headless()) QApplication::setWindowIcon(program_icon());
  if (const QtMessageHandler before = qInstallMessageHandler(pass_qt_message); before != pass_qt_message)
    qt_messages = before;
  // Numbers in files and on screen are read and written in the C locale, whatever Qt
  // took from the environment.
  std::setlocale(LC_NUMERIC, "C");
  if (const char* answers = std::getenv("KERU_DIALOG_ANSWERS"); answers && is_headless()) queue_dialog_answers(answers);
  detail::interface_begins();
  // An exit() that skips this object's destructor still ends the application for the
  // other threads before Qt's own statics go.
  static const bool at_exit = std::atexit([] { detail::interface_ends(); }) == 0;
  (void)at_exit;
}

Application::~Application() {
  detail::interface_ends();
  reset_for_tests();
  if (ends_process_ && is_headless() && !leaks_checked) (void)app_.release();
}

void start_console_input() {
  std::thread([] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      post_message(no_window, msg_console_line, 0, 0, line);
    }
    post_quit(0);
  }).detach();
}

void console_output(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void reset_for_tests() {
  detail::reset_local_server();
  detail::reset_help();
  detail::reset_common_dialogs();
  detail::reset_windows();
  detail::reset_menus();
  detail::reset_clipboard();
  show_wait_cursor(false);
}

}  // namespace platform

// The print and page set-up dialogs with a display (Qt's offscreen platform standing in for
// the screen): each shows a Help button whose press runs the help and leaves the dialog
// open, and the help viewer it opens takes input while the dialog waits and stays open
// after it. The program decides once whether it has a display, so this test program sets
// the display up before the application starts and never runs headless.

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Help.h"
#include "screen_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace platform;

namespace {

struct Seen {
  bool help_button = false;
  int helped = 0;
  bool open_after_help = false;
  bool viewer_shown = false;
  bool viewer_blocked = true;
};

// Whether the window system would hand a window input: Qt tells each window when a modal
// dialog starts or stops blocking it.
class BlockedWindows : public QObject {
 public:
  bool blocked(const QWindow* w) const {
    const auto it = last_.find(w);
    return it != last_.end() && it->second;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked) last_[receiver] = true;
    if (event->type() == QEvent::WindowUnblocked) last_[receiver] = false;
    return false;
  }

 private:
  std::map<const QObject*, bool> last_;
};

QTextBrowser* help_viewer() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* viewer = qobject_cast<QTextBrowser*>(w); viewer && viewer->isVisible()) return viewer;
  return nullptr;
}

// The hand at the dialog: once it is up, press Help, look again, then cancel it.
void press_help_then_cancel(Seen& seen, const int& helped, const BlockedWindows& windows) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, &helped, &windows] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    QAbstractButton* help = nullptr;
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
      if (auto* b = box->button(QDialogButtonBox::Help)) help = b;
    seen.help_button = help && help->isVisible();
    if (help) help->click();
    seen.helped = helped;
    seen.open_after_help = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
    const QTextBrowser* viewer = help_viewer();
    seen.viewer_shown = viewer != nullptr;
    seen.viewer_blocked = !viewer || !viewer->windowHandle() || windows.blocked(viewer->windowHandle());
    dialog->reject();
    timer->deleteLater();
  });
  timer->start(20);
}

TEST(print_dialogs_on_screen, HelpButtonRunsTheHelpAndTheDialogGoesOn) {
  const auto app = screen_application("print_dialogs_screen_test");
  ASSERT_FALSE(is_headless());
  BlockedWindows windows;
  qApp->installEventFilter(&windows);
  const std::string folder = testing::TempDir() + "keru-print-help-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/page.htm") << "<html><head><title>Printing</title></head><body>Help</body></html>";
  set_help_folder(folder);

  using Dialog = std::optional<PrintSetup> (*)(Window, const PrintSetup&, const std::function<void()>&);
  const struct {
    Dialog dialog;
    const char* name;
  } dialogs[] = {{&print_dialog, "print"}, {&page_setup_dialog, "page set-up"}};
  for (const auto& d : dialogs) {
    int helped = 0;
    Seen seen;
    press_help_then_cancel(seen, helped, windows);
    const auto chosen = d.dialog(no_window, PrintSetup{}, [&helped] {
      ++helped;
      show_help_topic("page.htm");
    });
    EXPECT_FALSE(chosen) << d.name << ": cancelled after the help";
    EXPECT_TRUE(seen.help_button) << d.name;
    EXPECT_EQ(seen.helped, 1) << d.name;
    EXPECT_TRUE(seen.open_after_help) << d.name;
    EXPECT_TRUE(seen.viewer_shown) << d.name;
    EXPECT_FALSE(seen.viewer_blocked) << d.name << ": the help takes input while the dialog waits";
    // The help outlives the dialog, in a window of its own.
    const QTextBrowser* viewer = help_viewer();
    ASSERT_TRUE(viewer) << d.name;
    EXPECT_EQ(viewer->parentWidget(), nullptr) << d.name;
    EXPECT_EQ(help_viewer_title(), "Printing") << d.name;
  }
}

}  // namespace

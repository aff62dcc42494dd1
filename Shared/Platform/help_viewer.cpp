#include "Platform/Help.h"
#include "Platform/RegularFile.h"
#include "platform_state.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace platform {

namespace {

struct HelpState {
  std::string folder;
  QPointer<QTextBrowser> viewer;
  std::string file;
};

HelpState& help() {
  static HelpState h;
  return h;
}

// A file of the help folder: a plain relative name that stays inside it.
std::optional<std::filesystem::path> topic_path(const std::string& file) {
  namespace fs = std::filesystem;
  if (help().folder.empty() || file.empty()) return std::nullopt;
  const fs::path relative(file);
  if (relative.is_absolute()) return std::nullopt;
  for (const fs::path& part : relative)
    if (part == "..") return std::nullopt;
  const fs::path path = fs::path(help().folder) / relative;
  if (!fs::is_regular_file(path)) return std::nullopt;
  return path;
}

// A window of its own is placed by its frame's corner, so that the window manager's caption
// stays where it was (or, for a viewer never shown, beside the dialog, on the screen).
void place_viewer(QTextBrowser* viewer, const QPoint& corner, const QSize& size) {
  viewer->resize(size);
  viewer->move(corner);
}

// A document window's frame on the screen: its rectangle in the frame's client moved there.
QRect frame_on_screen(const QWidget* w) {
  if (w->isWindow()) return w->frameGeometry();
  return QRect(w->parentWidget() ? w->parentWidget()->mapToGlobal(w->pos()) : w->pos(), w->size());
}

// Where a viewer of that size goes beside the dialog: right of it, else left of it; where
// neither side has the room, on the roomier side (or above or below it) made small enough
// to leave the dialog's fields in view.
QRect beside(const QWidget* dialog, const QSize& size) {
  constexpr int gap = 8;
  constexpr QSize least(320, 200);
  const QRect d = frame_on_screen(dialog);
  const QScreen* screen = dialog->screen();
  if (!screen) return QRect(d.topRight() + QPoint(gap, 0), size);
  const QRect area = screen->availableGeometry();
  const int right = area.right() - d.right() - gap;
  const int left = d.left() - area.left() - gap;
  const int below = area.bottom() - d.bottom() - gap;
  const int above = d.top() - area.top() - gap;
  const auto top_for = [&](int height) {
    return std::clamp(d.top(), area.top(), std::max(area.top(), area.bottom() - height));
  };
  if (right >= size.width()) return QRect(QPoint(d.right() + gap, top_for(size.height())), size);
  if (left >= size.width()) return QRect(QPoint(d.left() - gap - size.width(), top_for(size.height())), size);
  const int side = std::max(right, left);
  if (side >= least.width()) {
    const QSize narrower(side, size.height());
    const int x = right >= left ? d.right() + gap : area.left();
    return QRect(QPoint(x, top_for(narrower.height())), narrower);
  }
  const int across = std::max(below, above);
  if (across >= least.height()) {
    const QSize lower(size.width(), std::min(size.height(), across));
    const int y = below >= above ? d.bottom() + gap : d.top() - gap - lower.height();
    return QRect(QPoint(std::clamp(d.left(), area.left(), std::max(area.left(), area.right() - lower.width())), y),
                 lower);
  }
  return QRect(QPoint(std::max(area.left(), d.left() - gap - size.width()), top_for(size.height())), size);
}

// Help asked for in a modal dialog must be readable while the dialog waits: a window
// outside the dialog would take no input. The viewer becomes a window of the dialog and,
// when the dialog ends, a window of its own again, still showing its page.
void follow_modal_dialog(QTextBrowser* viewer) {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || viewer->parentWidget() == dialog) return;
  const QSize size = viewer->size();
  const QRect place = viewer->isVisible() ? QRect(viewer->frameGeometry().topLeft(), size) : beside(dialog, size);
  viewer->setParent(dialog, Qt::Window);
  place_viewer(viewer, place.topLeft(), place.size());
  QObject::connect(
      dialog, &QDialog::finished, viewer,
      [viewer] {
        const QPoint at = viewer->frameGeometry().topLeft();
        const QSize kept = viewer->size();
        const bool shown = viewer->isVisible();
        viewer->setParent(nullptr, Qt::Window);
        place_viewer(viewer, at, kept);
        if (shown) viewer->show();
      },
      Qt::SingleShotConnection);
}

}  // namespace

namespace detail {

void reset_help() {
  if (help().viewer) help().viewer->deleteLater();
  help() = HelpState{};
}

}  // namespace detail

void set_help_folder(const std::string& folder) { help().folder = folder; }
std::string help_folder() { return help().folder; }

bool show_help_topic(const std::string& topic, Window asked_from) {
  const auto hash = topic.find('#');
  const std::string file = topic.substr(0, hash);
  const auto path = topic_path(file);
  if (!path) return false;
  HelpState& h = help();
  if (!h.viewer) {
    h.viewer = new QTextBrowser;
    h.viewer->setAttribute(Qt::WA_DeleteOnClose);
    h.viewer->setOpenExternalLinks(true);
    h.viewer->resize(640, 480);
    // Esc closes the page, as it closes the program's other windows of help and questions.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), h.viewer.data());
    QObject::connect(escape, &QShortcut::activated, h.viewer.data(), &QWidget::close);
  }
  h.viewer->setSearchPaths({QString::fromStdString(h.folder)});
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(path->string()));
  if (hash != std::string::npos) url.setFragment(QString::fromStdString(topic.substr(hash + 1)));
  h.viewer->setSource(url);
  h.file = file;
  h.viewer->setWindowTitle(h.viewer->documentTitle());
  const bool first_shown = !h.viewer->isVisible();
  follow_modal_dialog(h.viewer);
  if (first_shown && !QApplication::activeModalWidget()) {
    if (const detail::WindowRecord* r = detail::record_of(asked_from); r && r->outer && r->outer->isVisible()) {
      const QRect place = beside(r->outer, h.viewer->size());
      place_viewer(h.viewer, place.topLeft(), place.size());
    }
  }
  h.viewer->show();
  h.viewer->raise();
  return true;
}

bool help_topic_exists(const std::string& topic) { return topic_path(topic.substr(0, topic.find('#'))).has_value(); }

std::string help_context_file(int context) {
  const auto map = topic_path("contexts.txt");
  if (!map) return {};
  std::string text;
  read_regular_file(*map, text);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    int number = 0;
    std::string file;
    if (fields >> number >> file && number == context) return file;
  }
  return {};
}

bool show_help_context(int context) {
  const std::string file = help_context_file(context);
  return !file.empty() && show_help_topic(file);
}

bool show_help_contents() { return show_help_topic("index.html"); }

std::string help_viewer_file() { return help().viewer ? help().file : std::string(); }

std::string help_viewer_title() { return help().viewer ? help().viewer->documentTitle().toStdString() : std::string(); }

bool is_help_viewer_shown() { return help().viewer && help().viewer->isVisible(); }

void close_help_viewer() {
  if (help().viewer) help().viewer->close();
}

}  // namespace platform

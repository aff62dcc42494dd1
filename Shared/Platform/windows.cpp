#include "Platform/Application.h"
#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "platform_state.h"
#include "window_widgets.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QLayout>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

using namespace detail;

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

QWidget* widget_of(Window w) {
  WindowRecord* r = record_of(w);
  return r ? r->widget.data() : nullptr;
}

QWidget* outer_of(Window w) {
  WindowRecord* r = record_of(w);
  return r ? r->outer.data() : nullptr;
}

// A document window's caption draws its close button wherever it has a window menu: a
// window that cannot be closed has neither. Its other buttons are named, since a document
// window that names none gets them all back, the close button with them.
constexpr Qt::WindowFlags close_hints = Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;

Qt::WindowFlags without_close(Qt::WindowFlags flags) {
  return (flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint) & ~close_hints;
}

// A window of its own stands where its frame's corner is and is as large as its client: the
// window manager's frame, whatever its size, is not counted into what is kept of it, so a
// rectangle read and given back puts the window where it was, the caption on the screen.
void place_outer(QWidget* outer, const QRect& rect) {
  if (!outer->isWindow()) {
    outer->setGeometry(rect);
    return;
  }
  outer->resize(rect.size());
  outer->move(rect.topLeft());
}

void on_sub_window_activated(Window frame, QMdiSubWindow* sub) {
  Window now;
  for (auto& [id, r] : state().windows)
    if (r->sub_window && r->sub_window == sub) now = r->handle;
  Window& before = state().mdi_last_active[frame.id];
  if (before == now) return;
  if (record_of(before)) send_message(before, msg_child_activate, 0);
  before = now;
  if (now) send_message(now, msg_child_activate, 1);
}

}  // namespace

namespace detail {

QWidget* dialog_owner(Window named) {
  if (QWidget* owner = outer_of(named)) return owner;
  return outer_of(asking_window());
}

State& state() {
  static State s;
  return s;
}

WindowRecord* record_of(Window w) {
  if (!w) return nullptr;
  auto& windows = state().windows;
  auto it = windows.find(w.id);
  return it == windows.end() ? nullptr : it->second.get();
}

WindowRecord* find_widget(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget())
    for (auto& [id, r] : state().windows)
      if (r->widget == widget || r->outer == widget) return r.get();
  return nullptr;
}

void resize_canvas(WindowRecord& r, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const QSize old = canvas_size(r);
  if (old == QSize(width, height)) return;
  finish_deferred(r);
  if (r.canvas.isNull()) {
    r.unmade_canvas = QSize(width, height);
  } else {
    QImage grown(width, height, QImage::Format_RGB32);
    const Colour bg = r.window_class.background;
    grown.fill(QColor(red_of(bg), green_of(bg), blue_of(bg)));
    QPainter p(&grown);
    p.drawImage(0, 0, r.canvas);
    p.end();
    r.canvas = grown;
  }
  if (r.window_class.flags & class_redraw_on_resize || old.isEmpty()) {
    invalidate(r.handle);
  } else {
    if (width > old.width()) invalidate(r.handle, Rect{old.width(), 0, width, height});
    if (height > old.height()) invalidate(r.handle, Rect{0, old.height(), width, height});
  }
}

QImage& canvas_of(WindowRecord& r) {
  if (r.canvas.isNull() && !r.unmade_canvas.isEmpty()) {
    r.canvas = QImage(r.unmade_canvas, QImage::Format_RGB32);
    const Colour bg = r.window_class.background;
    r.canvas.fill(QColor(red_of(bg), green_of(bg), blue_of(bg)));
  }
  return r.canvas;
}

QSize canvas_size(const WindowRecord& r) { return r.canvas.isNull() ? r.unmade_canvas : r.canvas.size(); }

void refresh_screen(WindowRecord& r) {
  if (r.widget) r.widget->update();
}

void build_widgets(WindowRecord& r, const CreateParams& p) {
  const QRect geometry = to_qrect(p.rect);
  if (p.style & style_mdi_frame) {
    auto* frame = new FrameWidget(r.handle);
    // The MDI area shares the client with a strip of buttons above it (set_frame_strip).
    auto* client = new QWidget(frame);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* area = new QMdiArea(client);
    column->addWidget(area);
    frame->setCentralWidget(client);
    const Window handle = r.handle;
    QObject::connect(area, &QMdiArea::subWindowActivated,
                     [handle](QMdiSubWindow* sub) { on_sub_window_activated(handle, sub); });
    r.widget = frame;
    r.outer = frame;
    r.mdi_area = area;
  } else if (p.style & style_mdi_child) {
    WindowRecord* frame = record_of(p.parent);
    auto* w = new WindowWidget(r.handle, nullptr, Qt::Widget);
    if (frame && frame->mdi_area) {
      QMdiSubWindow* sub = frame->mdi_area->addSubWindow(w);
      if (r.window_class.flags & class_no_close) sub->setWindowFlags(without_close(sub->windowFlags()));
      sub->installEventFilter(new SubWindowCloseFilter(r.handle, sub));
      r.sub_window = sub;
      r.outer = sub;
    } else {
      r.outer = w;
    }
    r.widget = w;
  } else if (p.style & style_child) {
    auto* w = new WindowWidget(r.handle, widget_of(p.parent), Qt::Widget);
    r.widget = w;
    r.outer = w;
  } else {
    Qt::WindowFlags flags = Qt::Window;
    if (p.style & style_popup) flags |= Qt::FramelessWindowHint;
    if (p.style & style_topmost) flags |= Qt::WindowStaysOnTopHint | Qt::Tool;
    // A dialog is its owner's transient: the window manager keeps it above the owner.
    if (p.style & style_dialog) flags |= Qt::Dialog;
    auto* w = new WindowWidget(r.handle, p.style & style_dialog ? dialog_owner(p.parent) : outer_of(p.parent), flags);
    r.widget = w;
    r.outer = w;
  }
  if (!geometry.isEmpty()) place_outer(r.outer, geometry);
  else if (!p.rect.empty() || p.rect.left || p.rect.top) r.outer->move(geometry.topLeft());
  set_title(r, p.title);
  resize_canvas(r, r.widget->width(), r.widget->height());
}

// A document window's title bar ignores an empty title and goes on showing the last one: it
// is given a lone blank instead, which window_title reports as the empty title it stands for.
namespace {
QString shown_title(const WindowRecord& r, const std::string& title) {
  return QString::fromStdString(r.sub_window && title.empty() ? std::string(" ") : title);
}
}  // namespace

void set_title(WindowRecord& r, const std::string& title) {
  if (r.sub_window && is_headless()) {
    r.unapplied_title = title;
    return;
  }
  r.unapplied_title.reset();
  r.outer->setWindowTitle(shown_title(r, title));
}

void apply_title(WindowRecord& r) {
  if (!r.unapplied_title || !r.outer) return;
  r.outer->setWindowTitle(shown_title(r, *r.unapplied_title));
  r.unapplied_title.reset();
}

void reset_windows() {
  auto& s = state();
  std::vector<Window> top;
  for (auto& [id, r] : s.windows)
    if (!record_of(r->parent)) top.push_back(r->handle);
  for (Window w : top) destroy_window(w);
  s.windows.clear();
  s.classes.clear();
  s.registered.clear();
  s.timers.clear();
  s.next_thread_timer = 1;
  s.mdi_last_active.clear();
  s.focus = s.capture = no_window;
  s.fake_clock = false;
  s.shift = s.control = s.alt = false;
  {
    std::lock_guard lock(s.queue_mutex);
    s.posted.clear();
    s.quit_pending = false;
  }
  if (qApp) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace detail

bool register_class(const WindowClass& c) {
  auto [it, added] = state().classes.emplace(lower(c.name), c);
  return added;
}

bool unregister_class(const std::string& name) { return state().classes.erase(lower(name)) > 0; }

Window create_window(const CreateParams& p) {
  auto& s = state();
  auto cls = s.classes.find(lower(p.class_name));
  if (cls == s.classes.end()) return no_window;
  if ((p.style & (style_child | style_mdi_child)) && !record_of(p.parent)) return no_window;
  auto record = std::make_unique<WindowRecord>();
  record->handle = Window{s.next_window_id++};
  record->window_class = cls->second;
  record->style = p.style;
  record->parent = p.parent;
  WindowRecord& r = *record;
  s.windows.emplace(r.handle.id, std::move(record));
  build_widgets(r, p);
  const Window w = r.handle;
  if (send_message(w, msg_create, 0, p.create_data) == -1) {
    destroy_window(w);
    return no_window;
  }
  detail::send_size(w);
  if (p.style & style_visible) show_window(w, show_normal);
  return w;
}

bool destroy_window(Window w) {
  WindowRecord* r = record_of(w);
  if (!r || r->destroying) return false;
  r->destroying = true;
  r->deferred_drawing = nullptr;
  send_message(w, msg_destroy);
  std::vector<Window> children;
  for (auto& [id, c] : state().windows)
    if (c->parent == w) children.push_back(c->handle);
  for (Window c : children) destroy_window(c);
  auto& s = state();
  std::erase_if(s.timers, [w](const Timer& t) { return t.window == w; });
  {
    std::lock_guard lock(s.queue_mutex);
    std::erase_if(s.posted, [w](const Message& m) { return m.window == w; });
  }
  if (s.focus == w) s.focus = no_window;
  if (s.capture == w) s.capture = no_window;
  r = record_of(w);
  if (QWidget* outer = r->outer) {
    outer->hide();
    outer->deleteLater();
  }
  state().windows.erase(w.id);
  return true;
}

void delete_destroyed_windows() {
  if (qApp) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool is_window(Window w) { return record_of(w) != nullptr; }

std::intptr_t default_window_procedure(Window w, std::uint32_t code, std::uintptr_t, std::intptr_t) {
  switch (code) {
    case msg_close: destroy_window(w); return 0;
    case msg_erase_background: {
      WindowRecord* r = record_of(w);
      if (!r || r->window_class.hollow_background) return 0;
      // A context of its own: what the program selected into the window's does not apply.
      DeviceContext dc(&canvas_of(*r));
      const Brush background{false, r->window_class.background};
      const QRegion area = r->invalid.isEmpty() ? QRegion(r->canvas.rect()) : r->invalid;
      for (const QRect& part : area)
        dc.fill_rect(rect_of_size(part.x(), part.y(), part.width(), part.height()), background);
      refresh_screen(*r);
      return 1;
    }
    case msg_paint: {
      const Painting erase_and_validate(w);
      return 0;
    }
    default: return 0;
  }
}

std::intptr_t user_data(Window w) {
  WindowRecord* r = record_of(w);
  return r ? r->user_data : 0;
}

void set_user_data(Window w, std::intptr_t value) {
  if (WindowRecord* r = record_of(w)) r->user_data = value;
}

std::string class_name(Window w) {
  WindowRecord* r = record_of(w);
  return r ? r->window_class.name : std::string();
}

Window parent_window(Window w) {
  WindowRecord* r = record_of(w);
  return r ? r->parent : no_window;
}

bool show_window(Window w, ShowCommand how) {
  QWidget* outer = outer_of(w);
  if (!outer) return false;
  const bool was_visible = outer->isVisible();
  switch (how) {
    case show_hide: {
      // A window hidden while it has the keyboard hands it to the window that owns it, as
      // the system does where no window manager picks the next active window.
      const bool was_active = outer->isWindow() && outer->isActiveWindow();
      outer->hide();
      if (QWidget* owner = outer->parentWidget(); was_active && owner && owner->window()->isVisible())
        owner->window()->activateWindow();
      break;
    }
    // Shown, a window of its own takes the keyboard, where no window manager hands it over.
    case show_normal:
      outer->showNormal();
      if (outer->isWindow() && !is_headless()) outer->activateWindow();
      break;
    case show_minimized: outer->showMinimized(); break;
    case show_maximized:
      outer->showMaximized();
      if (outer->isWindow() && !is_headless()) outer->activateWindow();
      break;
    case show_no_activate:
      outer->setAttribute(Qt::WA_ShowWithoutActivating);
      outer->show();
      break;
  }
  if (WindowRecord* r = record_of(w); r && r->widget && how != show_hide) {
    r->widget->show();
    if (!was_visible) invalidate(w);
  }
  return was_visible;
}

bool is_window_visible(Window w) {
  WindowRecord* r = record_of(w);
  return r && r->widget && r->outer && r->outer->isVisible() && r->widget->isVisible();
}

ShowCommand window_show_state(Window w) {
  QWidget* outer = outer_of(w);
  if (!outer) return show_normal;
  if (outer->isMinimized()) return show_minimized;
  if (outer->isMaximized()) return show_maximized;
  return show_normal;
}

bool move_window(Window w, Rect outer_rect) {
  QWidget* outer = outer_of(w);
  if (!outer) return false;
  place_outer(outer, to_qrect(outer_rect));
  return true;
}

void set_size_limits(Window w, Point least, Point most) {
  QWidget* outer = outer_of(w);
  if (!outer) return;
  outer->setMinimumSize(std::max(least.x, 0), std::max(least.y, 0));
  outer->setMaximumSize(std::max(most.x, least.x), std::max(most.y, least.y));
}

std::pair<Point, Point> size_limits(Window w) {
  QWidget* outer = outer_of(w);
  if (!outer) return {};
  const QSize least = outer->minimumSize();
  const QSize most = outer->maximumSize();
  return {{least.width(), least.height()}, {most.width(), most.height()}};
}

namespace {

void send_pending_resize(QWidget* widget) {
  if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent e(widget->size(), QSize());
    QApplication::sendEvent(widget, &e);
  }
  if (QLayout* layout = widget->layout()) layout->activate();
  for (QObject* child : widget->children()) {
    auto* c = qobject_cast<QWidget*>(child);
    if (c && !c->isWindow()) send_pending_resize(c);
  }
}

}  // namespace

void settle_geometry(Window w) {
  if (QWidget* outer = outer_of(w)) send_pending_resize(outer);
}

void wait_until_placed(Window w) {
  QWidget* outer = outer_of(w);
  if (!outer || !outer->isWindow() || !outer->isVisible() || is_headless()) return;
  QWindow* window = outer->windowHandle();
  if (!window) return;
  constexpr int most_ms = 2000;
  // Asleep until the window system says something, not polling: the manager takes its time,
  // which a polling loop spends on the processor. The timer wakes the wait at its end.
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(most_ms);
  while (!window->isExposed() && limit.isActive())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  settle_geometry(w);
}

Point decoration_size(Window w) {
  QWidget* outer = outer_of(w);
  if (!outer || !outer->isWindow()) return {};
  const QRect frame = outer->frameGeometry();
  return {frame.width() - outer->width(), frame.height() - outer->height()};
}

Rect window_rect(Window w) {
  QWidget* outer = outer_of(w);
  if (!outer) return {};
  if (!outer->isWindow()) return from_qrect(outer->geometry());
  return from_qrect(QRect(outer->frameGeometry().topLeft(), outer->size()));
}

Rect client_rect(Window w) {
  WindowRecord* r = record_of(w);
  if (!r) return {};
  const QSize size = canvas_size(*r);
  return Rect{0, 0, size.width(), size.height()};
}

Point client_to_screen(Window w, Point p) {
  QWidget* widget = widget_of(w);
  if (!widget) return p;
  const QPoint g = widget->mapToGlobal(QPoint(p.x, p.y));
  return {g.x(), g.y()};
}

Point screen_to_client(Window w, Point p) {
  QWidget* widget = widget_of(w);
  if (!widget) return p;
  const QPoint c = widget->mapFromGlobal(QPoint(p.x, p.y));
  return {c.x(), c.y()};
}

void set_window_title(Window w, const std::string& title) {
  if (WindowRecord* r = record_of(w); r && r->outer) set_title(*r, title);
}

std::string window_title(Window w) {
  WindowRecord* r = record_of(w);
  if (r && r->unapplied_title) return *r->unapplied_title;
  QWidget* outer = outer_of(w);
  if (!outer) return {};
  const std::string title = outer->windowTitle().toStdString();
  return r && r->sub_window && title == " " ? std::string() : title;
}

void enable_close_item(Window w, bool enable) {
  WindowRecord* r = record_of(w);
  if (!r || !r->sub_window) return;
  QMdiSubWindow* sub = r->sub_window;
  const Qt::WindowFlags now = sub->windowFlags();
  const Qt::WindowFlags wanted = enable ? now | close_hints : without_close(now);
  if (wanted == now) return;
  // New window flags hide a widget; it comes back as it was.
  const bool hidden = sub->isHidden();
  sub->setWindowFlags(wanted);
  if (!hidden) sub->show();
}

bool close_item_enabled(Window w) {
  WindowRecord* r = record_of(w);
  if (!r || !r->sub_window) return false;
  return (r->sub_window->windowFlags() & Qt::WindowCloseButtonHint) != 0;
}

bool enable_window(Window w, bool enable) {
  QWidget* outer = outer_of(w);
  if (!outer) return false;
  const bool was_disabled = !outer->isEnabled();
  // The windows it owns keep the state they have, as the system's owned windows do: a
  // window that disables its owner while it is open stays usable itself.
  std::vector<QWidget*> owned;
  if (!enable) {
    for (QWidget* child : outer->findChildren<QWidget*>()) {
      if (child->isWindow() && child->isEnabled()) owned.push_back(child);
    }
  }
  outer->setEnabled(enable);
  for (QWidget* child : owned) child->setEnabled(true);
  return was_disabled;
}

bool is_window_enabled(Window w) {
  QWidget* outer = outer_of(w);
  return outer && outer->isEnabled();
}

void bring_to_front(Window w) {
  WindowRecord* r = record_of(w);
  if (!r || !r->outer) return;
  if (r->sub_window) {
    if (auto* area = r->sub_window->mdiArea()) area->setActiveSubWindow(r->sub_window);
  }
  // Headless top-level windows are never on a screen: the offscreen platform cannot
  // raise them and says so on standard error.
  if (r->outer->isWindow() && is_headless()) return;
  r->outer->raise();
  if (r->outer->isWindow()) r->outer->activateWindow();
}

Window set_focus(Window w) {
  const Window before = state().focus;
  if (w && !record_of(w)) return before;
  state().focus = w;
  if (before != w && record_of(before)) send_message(before, msg_kill_focus);
  if (QWidget* widget = widget_of(w)) widget->setFocus();
  if (before != w && w) send_message(w, msg_set_focus);
  // Headless windows are never active, so Qt reports no focus changes: the parents of
  // the controls hear of them here instead, in the order a screen would give them.
  if (before != w && is_headless()) {
    if (const WindowRecord* r = record_of(before); r && r->is_control) detail::notify_parent(before, notify_focus_lost);
    if (const WindowRecord* r = record_of(w); r && r->is_control) detail::notify_parent(w, notify_focus_gained);
  }
  return before;
}

Window focus_window() { return state().focus; }

Window set_capture(Window w) {
  const Window before = state().capture;
  state().capture = record_of(w) ? w : no_window;
  if (before && before != state().capture) send_message(before, msg_capture_lost);
  return before;
}

void release_capture() { set_capture(no_window); }

Window capture_window() { return state().capture; }

Window window_at(Point screen) {
  WindowRecord* r = find_widget(QApplication::widgetAt(QPoint(screen.x, screen.y)));
  return r ? r->handle : no_window;
}

Window active_window() {
  WindowRecord* r = find_widget(QApplication::activeWindow());
  return r ? r->handle : no_window;
}

namespace {
// A frame greyed by a modeless window it owns (the tip of the day) hands its questions to
// that window: the keyboard comes back to the owner of a closed box, and a greyed frame
// would hold it where no key reaches anything.
Window frame_or_window_over_it(const WindowRecord& frame) {
  if (frame.outer->isEnabled()) return frame.handle;
  for (const auto& [id, r] : state().windows) {
    const QWidget* w = r->outer;
    if (w && w->isWindow() && w != frame.outer && w->parentWidget() == frame.outer && w->isVisible() &&
        w->isEnabled() && !r->destroying)
      return r->handle;
  }
  return frame.handle;
}
}  // namespace

Window asking_window() {
  // The top-level window the user is working in; a box of the layer's own that is active
  // leads to the window that owns it.
  QWidget* active = QApplication::activeWindow();
  if (WindowRecord* r = find_widget(active); r && active->isVisible() && !r->destroying)
    return r->mdi_area ? frame_or_window_over_it(*r) : r->handle;
  for (const auto& [id, r] : state().windows)
    if (r->mdi_area && r->outer && !r->destroying) return frame_or_window_over_it(*r);
  return no_window;
}

Window mdi_active_child(Window frame) {
  WindowRecord* f = record_of(frame);
  if (!f || !f->mdi_area) return no_window;
  QMdiSubWindow* active = f->mdi_area->activeSubWindow();
  for (auto& [id, r] : state().windows)
    if (active && r->sub_window == active) return r->handle;
  return no_window;
}

void mdi_activate(Window child) { bring_to_front(child); }

void keep_over_maximized(Window child) {
  WindowRecord* r = record_of(child);
  if (!r || !r->sub_window) return;
  r->over_maximized = true;
  // With a maximized child, the area would maximize every child it activates: the kept
  // one keeps its size when the keyboard goes to it.
  if (QMdiArea* area = r->sub_window->mdiArea()) area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
}

std::vector<Window> mdi_children_front_first(Window frame) {
  WindowRecord* f = record_of(frame);
  std::vector<Window> children;
  if (!f || !f->mdi_area) return children;
  // Qt lists the topmost last.
  const QList<QMdiSubWindow*> order = f->mdi_area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!(*it)->isVisible()) continue;
    for (auto& [id, r] : state().windows)
      if (r->sub_window == *it && !r->destroying) children.push_back(r->handle);
  }
  return children;
}

void mdi_cascade(Window frame) {
  if (WindowRecord* f = record_of(frame); f && f->mdi_area) f->mdi_area->cascadeSubWindows();
}

void mdi_tile(Window frame) {
  if (WindowRecord* f = record_of(frame); f && f->mdi_area) f->mdi_area->tileSubWindows();
}

QWidget* qt_widget(Window w) { return widget_of(w); }

Rect mdi_client_rect(Window frame) {
  WindowRecord* f = record_of(frame);
  if (!f || !f->mdi_area) return {};
  // A frame never shown (headless) has not laid out its children: its client below the
  // menu bar is what the area will get.
  if (!f->outer->isVisible()) {
    auto* frame = qobject_cast<QMainWindow*>(f->outer);
    const int bar = frame && frame->menuWidget() ? frame->menuWidget()->sizeHint().height() : 0;
    const int strip = f->frame_strip && !f->frame_strip->isHidden() ? f->frame_strip->height() : 0;
    return Rect{0, 0, f->outer->width(), f->outer->height() - bar - strip};
  }
  const QSize size = f->mdi_area->viewport()->size();
  return Rect{0, 0, size.width(), size.height()};
}

void set_frame_strip(Window frame, Window strip, int height) {
  WindowRecord* f = record_of(frame);
  QWidget* s = widget_of(strip);
  if (!f || !f->mdi_area || !s) return;
  auto* column = qobject_cast<QVBoxLayout*>(f->mdi_area->parentWidget()->layout());
  if (!column) return;
  if (f->frame_strip != s) {
    column->insertWidget(0, s);
    f->frame_strip = s;
  }
  s->setFixedHeight(std::max(height, 0));
  s->setHidden(height <= 0);
}

Point mdi_client_origin(Window frame) {
  WindowRecord* f = record_of(frame);
  if (!f || !f->mdi_area) return {};
  const QPoint origin = f->mdi_area->viewport()->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y()};
}

Rect screen_rect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? from_qrect(screen->availableGeometry()) : Rect{0, 0, 1024, 768};
}

void centre_on_screen(Window w) {
  const Rect screen = screen_rect();
  const Rect r = window_rect(w);
  move_window(w, rect_of_size(screen.left + (screen.width() - r.width()) / 2,
                              screen.top + (screen.height() - r.height()) / 2, r.width(), r.height()));
}

}  // namespace platform

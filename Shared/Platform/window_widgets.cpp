/*
 * Turns Qt events on the layer's widgets into the layer's own messages and paints each window's
 * canvas on the screen. Keys, mouse and wheel are queued in state().posted under its mutex, close
 * requests are posted too, while moves, sizes and activation are sent at once. The widgets hold
 * only a handle and look the record up with record_of at each event, because a widget is deleted
 * later than its record is erased. For an MDI child, an event filter on the surrounding sub-window
 * reports what the inner widget can't see.
 */
#include "window_widgets.h"

#include "Platform/Painting.h"
#include "platform_state.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

namespace platform::detail {

namespace {

// Input handlers call this before they queue anything, so the shared flags follow the latest event
// Qt delivered, not the message the program is now handling.
void note_modifiers(Qt::KeyboardModifiers m) {
  state().shift = m.testFlag(Qt::ShiftModifier);
  state().control = m.testFlag(Qt::ControlModifier);
  state().alt = m.testFlag(Qt::AltModifier);
}

void post_key(Window w, QKeyEvent* e, bool down) {
  note_modifiers(e->modifiers());
  Message m = key_message(w, *e, down);
  if (m.code == msg_none) return;
  // The message is built before the lock is taken, so the mutex covers only the append.
  // destroy_window erases a window's queued messages under the same mutex.
  std::lock_guard lock(state().queue_mutex);
  state().posted.push_back(std::move(m));
}

std::uintptr_t mouse_flags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  std::uintptr_t f = 0;
  if (b.testFlag(Qt::LeftButton)) f |= mouse_left;
  if (b.testFlag(Qt::RightButton)) f |= mouse_right;
  if (b.testFlag(Qt::MiddleButton)) f |= mouse_middle;
  if (m.testFlag(Qt::ShiftModifier)) f |= mouse_shift;
  if (m.testFlag(Qt::ControlModifier)) f |= mouse_control;
  return f;
}

// Mouse messages go to the capture window when there is one, in its client coordinates.
void post_mouse(Window w, std::uint32_t code, std::uintptr_t param, QPointF local, QPointF global) {
  Window target = w;
  QPoint p = local.toPoint();
  // A capture whose record or widget is gone counts as none, and the message stays with w.
  // Otherwise the point must be mapped from the global position, since the local one belongs to
  // the widget that got the event.
  if (WindowRecord* c = record_of(state().capture); c && c->widget) {
    target = c->handle;
    p = c->widget->mapFromGlobal(global.toPoint());
  }
  Message m;
  m.window = target;
  m.code = code;
  m.param = param;
  m.extra = pack_point(p.x(), p.y());
  stamp(m);
  m.cursor = {static_cast<int>(global.x()), static_cast<int>(global.y())};
  std::lock_guard lock(state().queue_mutex);
  state().posted.push_back(std::move(m));
}

// Relies on the down, up and double codes of a button being consecutive, in that order. A button
// that is neither right nor middle is reported as left.
std::uint32_t button_code(Qt::MouseButton b, int kind)  // kind 0 down, 1 up, 2 double
{
  const std::uint32_t base = b == Qt::RightButton    ? msg_right_down
                             : b == Qt::MiddleButton ? msg_middle_down
                                                     : msg_left_down;
  return base + static_cast<std::uint32_t>(kind);
}

}  // namespace

// Letters and digits pass through because Qt gives them their upper-case ASCII values: Key_A is 65
// whether or not Shift is down. F5 becomes key_f1 + 4. A result of 0 means the key has no code
// here, and key_message then depends on its text.
std::uintptr_t key_code(int qt_key) {
  if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
    return static_cast<std::uintptr_t>(qt_key);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return key_f1 + static_cast<std::uintptr_t>(qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Backspace: return key_backspace;
    // Qt reports Shift+Tab as Backtab; both give one code, and the modifiers tell them apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return key_tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key_enter;
    case Qt::Key_Shift: return key_shift;
    case Qt::Key_Control: return key_control;
    case Qt::Key_Alt: return key_alt;
    case Qt::Key_Escape: return key_escape;
    case Qt::Key_Space: return key_space;
    case Qt::Key_PageUp: return key_page_up;
    case Qt::Key_PageDown: return key_page_down;
    case Qt::Key_End: return key_end;
    case Qt::Key_Home: return key_home;
    case Qt::Key_Left: return key_left;
    case Qt::Key_Up: return key_up;
    case Qt::Key_Right: return key_right;
    case Qt::Key_Down: return key_down;
    case Qt::Key_Insert: return key_insert;
    case Qt::Key_Delete: return key_delete;
    default: return 0;
  }
}

std::uint32_t modifiers_of(Qt::KeyboardModifiers m) {
  return (m.testFlag(Qt::ShiftModifier) ? modifier_shift : 0u) |
         (m.testFlag(Qt::ControlModifier) ? modifier_control : 0u) | (m.testFlag(Qt::AltModifier) ? modifier_alt : 0u);
}

Message key_message(Window w, const QKeyEvent& e, bool down) {
  Message m;
  const std::uintptr_t code = key_code(e.key());
  // A key with neither code nor text yields an untouched message, which post_key drops. An
  // accented letter has no code but has text, so it goes out with param 0 and its character.
  if (code == 0 && e.text().isEmpty()) return m;
  const bool system = e.modifiers().testFlag(Qt::AltModifier) || code == key_f10;
  m.window = w;
  m.code = down ? (system ? msg_system_key_down : msg_key_down) : (system ? msg_system_key_up : msg_key_up);
  m.param = code;
  m.extra = e.isAutoRepeat() ? 0x40000001 : 1;
  // UCS-4 keeps a character outside the basic plane whole, where UTF-16 would split it in two.
  // Only the first character is kept, and a release carries none.
  const auto text = e.text().toUcs4();
  if (down && !text.isEmpty()) m.character = text.front();
  stamp(m);
  m.modifiers = modifiers_of(e.modifiers());
  return m;
}

WindowWidget::WindowWidget(Window handle, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), handle_(handle) {
  // The canvas covers the widget, so Qt needn't clear the background first. Mouse tracking makes
  // moves arrive with no button held.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void WindowWidget::paintEvent(QPaintEvent* e) {
  WindowRecord* r = record_of(handle_);
  if (!r) return;
  // Deferred drawing has to reach the canvas before it is copied, or the screen would show the
  // older picture.
  finish_deferred(*r);
  QPainter p(this);
  p.setClipRegion(e->region());
  p.drawImage(0, 0, canvas_of(*r));
}

void WindowWidget::resizeEvent(QResizeEvent*) {
  WindowRecord* r = record_of(handle_);
  if (!r || r->destroying) return;
  // The canvas comes first: client_rect reads its size, so a handler of msg_size already sees the
  // new one.
  resize_canvas(*r, width(), height());
  send_size(handle_);
}

void WindowWidget::moveEvent(QMoveEvent*) {
  if (record_of(handle_)) send_message(handle_, msg_move, 0, pack_point(x(), y()));
}

// The base class isn't called, so the event stays accepted and Qt doesn't offer the key to the
// parent widget as well.
void WindowWidget::keyPressEvent(QKeyEvent* e) { post_key(handle_, e, true); }
void WindowWidget::keyReleaseEvent(QKeyEvent* e) { post_key(handle_, e, false); }

void WindowWidget::mousePressEvent(QMouseEvent* e) {
  note_modifiers(e->modifiers());
  post_mouse(handle_, button_code(e->button(), 0), mouse_flags(e->buttons(), e->modifiers()), e->position(),
             e->globalPosition());
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* e) {
  note_modifiers(e->modifiers());
  post_mouse(handle_, button_code(e->button(), 1), mouse_flags(e->buttons(), e->modifiers()), e->position(),
             e->globalPosition());
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  note_modifiers(e->modifiers());
  WindowRecord* r = record_of(handle_);
  // Without the class flag the second click of a pair is just another press.
  const int kind = r && (r->window_class.flags & class_double_clicks) ? 2 : 0;
  post_mouse(handle_, button_code(e->button(), kind), mouse_flags(e->buttons(), e->modifiers()), e->position(),
             e->globalPosition());
}

void WindowWidget::mouseMoveEvent(QMouseEvent* e) {
  note_modifiers(e->modifiers());
  post_mouse(handle_, msg_mouse_move, mouse_flags(e->buttons(), e->modifiers()), e->position(), e->globalPosition());
}

void WindowWidget::wheelEvent(QWheelEvent* e) {
  note_modifiers(e->modifiers());
  // The turn goes into the bits from 16 up, the flags below. The cast to 16 bits keeps a negative
  // turn from spreading over the higher bits: -120 becomes 0xFF88, so the receiver must read it
  // back as signed.
  const int delta = e->angleDelta().y();
  const std::uintptr_t param = mouse_flags(e->buttons(), e->modifiers()) |
                               (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16);
  post_mouse(handle_, msg_wheel, param, e->position(), e->globalPosition());
}

void WindowWidget::focusInEvent(QFocusEvent*) {
  // set_focus stores the handle before it calls setFocus on the widget, so the focus event that
  // follows finds them equal and stops here.
  if (state().focus != handle_ && record_of(handle_)) set_focus(handle_);
}

void WindowWidget::closeEvent(QCloseEvent* e) {
  // Ignored so that Qt leaves the widget open; the window procedure decides, and the default one
  // destroys the window on msg_close.
  e->ignore();
  if (record_of(handle_)) post_message(handle_, msg_close);
}

void WindowWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Qt tells child widgets of an activation change too; only a window of its own passes it on.
  if (e->type() == QEvent::ActivationChange && isWindow() && record_of(handle_))
    send_message(handle_, msg_activate, isActiveWindow() ? 1 : 0);
}

FrameWidget::FrameWidget(Window handle) : handle_(handle) {}

void FrameWidget::resizeEvent(QResizeEvent* e) {
  // QMainWindow lays out its bars and central widget here, so it has to run before the program
  // hears of the size.
  QMainWindow::resizeEvent(e);
  WindowRecord* r = record_of(handle_);
  if (!r || r->destroying) return;
  resize_canvas(*r, width(), height());
  send_size(handle_);
}

void FrameWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (record_of(handle_)) post_message(handle_, msg_close);
}

void FrameWidget::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && record_of(handle_))
    send_message(handle_, msg_activate, isActiveWindow() ? 1 : 0);
}

bool SubWindowCloseFilter::eventFilter(QObject* watched, QEvent* event) {
  // The window inside learns that its frame moved in the MDI area, as a window of its own
  // learns that it moved on the screen.
  if (event->type() == QEvent::Move && record_of(handle_)) {
    const QWidget* sub = static_cast<QWidget*>(watched);
    send_message(handle_, msg_move, 0, pack_point(sub->x(), sub->y()));
  }
  // A minimized window's icon lies along the bottom of the area, where a window brought to
  // the front would cover it: the icons stay in front of the windows.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
    // Raising an icon changes its own stacking and brings its filter here again; the test for a
    // minimized window ends that round.
    if (event->type() == QEvent::ZOrderChange && !sub->isMinimized() && sub->mdiArea()) {
      for (QMdiSubWindow* other : sub->mdiArea()->subWindowList())
        if (other != sub && other->isMinimized() && other->isVisible()) other->raise();
    }
    // Minimizing can hand the front to the next window before the icon is one.
    if (event->type() == QEvent::WindowStateChange && sub->isMinimized())
      QTimer::singleShot(0, sub, [sub] { sub->raise(); });
    // A maximized window come to the front leaves the kept children in front of it.
    if ((event->type() == QEvent::ZOrderChange || event->type() == QEvent::WindowStateChange) && sub->isMaximized() &&
        sub->mdiArea()) {
      // Runs once the current event is done. Qt drops the call if the sub-window is gone by then,
      // and the guarded pointer covers the area.
      QTimer::singleShot(0, sub, [area = QPointer<QMdiArea>(sub->mdiArea())] {
        if (!area) return;
        for (auto& [id, r] : state().windows)
          if (r->over_maximized && r->sub_window && r->sub_window->mdiArea() == area && r->sub_window->isVisible())
            r->sub_window->raise();
      });
    }
  }
  if (event->type() == QEvent::Close) {
    event->ignore();
    if (record_of(handle_)) post_message(handle_, msg_close);
    // Returning true keeps the close event from the sub-window, which would otherwise act on it.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void send_size(Window w) {
  WindowRecord* r = record_of(w);
  if (!r || !r->widget) return;
  std::uintptr_t kind = size_restored;
  if (QWidget* top = r->outer) {
    // Minimized is tested first because a window minimized from maximized can carry both states.
    // The shape is read from the outer widget, the size from the inner one, which is the client.
    if (top->isMinimized()) kind = size_minimized;
    else if (top->isMaximized()) kind = size_maximized;
  }
  send_message(w, msg_size, kind, pack_point(r->widget->width(), r->widget->height()));
}

}  // namespace platform::detail

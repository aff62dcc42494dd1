// Mouse input made by the program itself (headless sessions click this way): a Qt mouse
// event sent to the widget under the point takes the path a real one takes, so a button
// control emits its click and a window's procedure gets its mouse message from the queue.

#include "Platform/MouseInput.h"
#include "platform_state.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace platform {

namespace {

// Hidden is only what the program hid: a headless frame never shows, so its children are
// never visible, yet they take clicks.
bool hidden_by_program(const QWidget* w) {
  return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
}

// The innermost child of w under p, the topmost of overlapping siblings; p becomes a
// point of that child.
QWidget* widget_under(QWidget* w, QPoint& p) {
  for (;;) {
    QWidget* inner = nullptr;
    const QObjectList& children = w->children();
    for (auto it = children.rbegin(); it != children.rend() && !inner; ++it) {
      auto* c = qobject_cast<QWidget*>(*it);
      if (c && !c->isWindow() && !hidden_by_program(c) && c->geometry().contains(p)) inner = c;
    }
    if (!inner) return w;
    p -= inner->pos();
    w = inner;
  }
}

Qt::MouseButton qt_button(MouseButton b) {
  return b == MouseButton::left ? Qt::LeftButton : b == MouseButton::right ? Qt::RightButton : Qt::NoButton;
}

Qt::KeyboardModifiers qt_modifiers(std::uint32_t m) {
  Qt::KeyboardModifiers q;
  if (m & modifier_shift) q |= Qt::ShiftModifier;
  if (m & modifier_control) q |= Qt::ControlModifier;
  if (m & modifier_alt) q |= Qt::AltModifier;
  return q;
}

}  // namespace

bool send_mouse(Window w, Point client, MouseAction action, MouseButton button, std::uint32_t modifiers) {
  detail::WindowRecord* r = detail::record_of(w);
  if (!r || !r->widget) return false;
  QPoint p(client.x, client.y);
  if (!r->widget->rect().contains(p)) return false;
  QWidget* target = widget_under(r->widget, p);
  if (action == MouseAction::wheel_up || action == MouseAction::wheel_down) {
    const int notch = action == MouseAction::wheel_up ? 120 : -120;
    QWheelEvent e(QPointF(p), QPointF(target->mapToGlobal(p)), QPoint(), QPoint(0, notch), Qt::NoButton,
                  qt_modifiers(modifiers), Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    return true;
  }
  const Qt::MouseButton b = qt_button(button);
  QEvent::Type type = QEvent::MouseMove;
  // The buttons held once the event has happened.
  Qt::MouseButtons held = b;
  switch (action) {
    case MouseAction::press: type = QEvent::MouseButtonPress; break;
    case MouseAction::double_click: type = QEvent::MouseButtonDblClick; break;
    case MouseAction::release:
      type = QEvent::MouseButtonRelease;
      held = Qt::NoButton;
      break;
    case MouseAction::move:
    case MouseAction::wheel_up:
    case MouseAction::wheel_down: break;
  }
  const Qt::MouseButton changed = action == MouseAction::move ? Qt::NoButton : b;
  QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), changed, held, qt_modifiers(modifiers));
  QApplication::sendEvent(target, &e);
  return true;
}

}  // namespace platform

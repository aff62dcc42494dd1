#include "Platform/Cursor.h"

#include "platform_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace platform {

namespace {
bool wait_shown = false;
}

void show_wait_cursor(bool on) {
  if (on == wait_shown) return;
  wait_shown = on;
  // Qt keeps a stack of override cursors: one push per shown wait cursor, one pop back.
  if (!QGuiApplication::instance()) return;
  if (on) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else QGuiApplication::restoreOverrideCursor();
}

bool wait_cursor_shown() { return wait_shown; }

void show_cross_cursor(Window w, bool on) {
  detail::WindowRecord* r = detail::record_of(w);
  if (!r || !r->widget) return;
  if (on) r->widget->setCursor(QCursor(Qt::CrossCursor));
  else r->widget->unsetCursor();
}

}  // namespace platform

#include "Platform/ProgramKeys.h"
#include "Platform/Window.h"
#include "platform_state.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {

using namespace detail;

namespace {

// Alt with a printable key: a menu's mnemonic or nothing, never text.
bool alt_character(const Message& m) {
  return m.code == msg_system_key_down && (m.modifiers & (modifier_alt | modifier_control)) == modifier_alt &&
         m.character >= 0x20 && m.character != 0x7f;
}

bool takes_text(const QWidget* w) {
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
  if (const auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
  if (const auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
  if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

struct TypingRoute {
  Window frame;
  Window control;
  TypingFilter typing;
};

TypingRoute typing_route;
// The windows outside the frame whose typing goes there too.
std::vector<QPointer<QWidget>> typing_windows;

bool typed_for_frame(const QWidget* target, const QWidget* frame) {
  const QWidget* window = target->window();
  if (window == frame->window()) return true;
  return std::any_of(typing_windows.begin(), typing_windows.end(),
                     [window](const QPointer<QWidget>& w) { return w.data() == window; });
}

// The key goes to the typing control instead, as if it had been pressed there. Every
// character the typing filter takes goes there from any control of the frame that does not
// take text itself: the workbench reads characters in its main loop, before any control, so
// Space does not press a focused button and letters do not search a list.
bool retarget_typing(QWidget* target, const QKeyEvent& key, const Message& m) {
  if (!typing_route.typing || takes_text(target)) return false;
  const WindowRecord* f = record_of(typing_route.frame);
  const WindowRecord* c = record_of(typing_route.control);
  QWidget* frame = f ? f->outer.data() : nullptr;
  QWidget* control = c ? c->widget.data() : nullptr;
  if (!frame || !control || control == target || !typed_for_frame(target, frame)) return false;
  if (!control->isVisible() || !control->isEnabled() || !typing_route.typing(m)) return false;
  set_focus(typing_route.control);
  QKeyEvent again(QEvent::KeyPress, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
  QCoreApplication::sendEvent(control, &again);
  return true;
}

// Keys come to a window of the program only where the X server gave it the keyboard. A
// dialog activated as it was destroyed (a print refused before its first page) leaves Qt with
// no active window while the keys still come to the frame: the menus' Alt keys then type
// letters. The window the keys come to is the active one.
void activate_window_of_keys(QObject* object) {
  if (QApplication::activeWindow()) return;
  const auto* window = qobject_cast<QWindow*>(object);
  QWidget* widget = window ? QWidget::find(window->winId()) : nullptr;
  if (widget && widget->isWindow() && widget->isVisible() && widget->isEnabled()) QApplication::setActiveWindow(widget);
}

class ProgramKeys : public QObject {
 public:
  explicit ProgramKeys(ProgramKeyFilter filter) : QObject(qApp), filter_(std::move(filter)) {}

  bool eventFilter(QObject* object, QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride) activate_window_of_keys(object);
    if (e->type() != QEvent::KeyPress) return false;
    // A key goes up from the focus to its parents until one takes it: it is looked at once,
    // at the first.
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (object != target) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    WindowRecord* r = find_widget(target);
    if (!r) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    const Message m = key_message(r->handle, *key, true);
    if (m.code == msg_none) return false;
    const bool taken = filter_ && (filter_(m) || alt_character(m));
    if (!taken && !retarget_typing(target, *key, m)) return false;
    e->accept();
    // The key may have left the program's loop a command to run while it waits for a
    // message: an empty one lets it look now, not at the next mouse move.
    post_message(no_window, msg_none);
    return true;
  }

 private:
  ProgramKeyFilter filter_;
};

QPointer<ProgramKeys> installed;

// The typing control keeps its selection while the keyboard is elsewhere, as the system's
// edits do: a text offered selected there is still replaced by what is typed when the keys
// come back. Qt drops the selection as the focus leaves; it is put back as the focus returns
// to the same text.
class KeptSelection : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* object, QEvent* e) override {
    auto* box = qobject_cast<QComboBox*>(object);
    QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(object);
    if (!edit) return false;
    if (e->type() == QEvent::FocusOut) {
      text_ = edit->text();
      start_ = edit->selectionStart();
      length_ = edit->selectedText().size();
    } else if (e->type() == QEvent::FocusIn && start_ >= 0 && !edit->hasSelectedText() && edit->text() == text_) {
      edit->setSelection(start_, length_);
    }
    return false;
  }

 private:
  QString text_;
  int start_ = -1;
  qsizetype length_ = 0;
};

QPointer<KeptSelection> kept_selection;

}  // namespace

void set_program_key_filter(ProgramKeyFilter filter) {
  if (installed) delete installed.data();
  if (!qApp || !filter) return;
  installed = new ProgramKeys(std::move(filter));
  qApp->installEventFilter(installed);
}

void set_typing_control(Window frame, Window control, TypingFilter typing) {
  typing_route = {frame, control, std::move(typing)};
  if (kept_selection) delete kept_selection.data();
  if (const WindowRecord* c = record_of(control); c && c->widget) {
    kept_selection = new KeptSelection(c->widget.data());
    c->widget->installEventFilter(kept_selection);
  }
}

void add_typing_window(Window w) {
  if (const WindowRecord* r = record_of(w); r && r->outer) typing_windows.emplace_back(r->outer->window());
}

bool translate_mdi_keys(Window frame, const Message& m) {
  if (m.code != msg_key_down || (m.modifiers & modifier_control) == 0 || (m.modifiers & modifier_alt) != 0)
    return false;
  WindowRecord* f = record_of(frame);
  if (!f || !f->mdi_area) return false;
  const bool shift = (m.modifiers & modifier_shift) != 0;
  if (m.param == key_f4 && !shift) {
    const Window active = mdi_active_child(frame);
    if (active && close_item_enabled(active)) post_message(active, msg_close);
    return true;
  }
  if (m.param == key_f6) {
    if (shift) f->mdi_area->activatePreviousSubWindow();
    else f->mdi_area->activateNextSubWindow();
    return true;
  }
  return false;
}

}  // namespace platform

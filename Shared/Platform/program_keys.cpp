#include "Platform/ProgramKeys.h"
#include "Platform/Window.h"
#include "platform_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace platform {

using namespace detail;

namespace {

// Alt with a printable key: a menu's mnemonic or nothing, never text.
bool alt_character(const Message& m) {
  return m.code == msg_system_key_down && (m.modifiers & (modifier_alt | modifier_control)) == modifier_alt &&
         m.character >= 0x20 && m.character != 0x7f;
}

class ProgramKeys : public QObject {
 public:
  explicit ProgramKeys(ProgramKeyFilter filter) : QObject(qApp), filter_(std::move(filter)) {}

  bool eventFilter(QObject* object, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !filter_) return false;
    // A key goes up from the focus to its parents until one takes it: it is looked at once,
    // at the first.
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (object != target) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    WindowRecord* r = find_widget(target);
    if (!r) return false;
    const Message m = key_message(r->handle, *static_cast<QKeyEvent*>(e), true);
    if (m.code == msg_none) return false;
    if (!filter_(m) && !alt_character(m)) return false;
    e->accept();
    return true;
  }

 private:
  ProgramKeyFilter filter_;
};

QPointer<ProgramKeys> installed;

}  // namespace

void set_program_key_filter(ProgramKeyFilter filter) {
  if (installed) delete installed.data();
  if (!qApp || !filter) return;
  installed = new ProgramKeys(std::move(filter));
  qApp->installEventFilter(installed);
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

#include "kerusvc/ResourceDialog.h"

#include "Platform/Window.h"
#include "kerusvc/ResourceLibrary.h"

#include <QProgressBar>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace {

const QevResourceDialog& ResourceDialogOf(int id) {
  const QevResourceDialog* dialog = FindResourceDialog(id);
  if (!dialog) throw std::runtime_error("The language resources hold no dialog " + std::to_string(id) + ".");
  return *dialog;
}

platform::Rect RectOf(const QevResourceControl& c) { return platform::rect_of_size(c.left, c.top, c.width, c.height); }

}  // namespace

platform::DialogTemplate DialogTemplateFromResource(int id) {
  const QevResourceDialog& source = ResourceDialogOf(id);
  platform::DialogTemplate t;
  t.title = source.title ? source.title : "";
  t.rect = platform::rect_of_size(0, 0, source.width, source.height);
  for (int i = 0; i < source.control_count; ++i) {
    const QevResourceControl& c = source.controls[i];
    platform::DialogItem item;
    switch (c.kind) {
      case qev_control_static: item.kind = platform::ControlKind::static_text; break;
      case qev_control_button: item.kind = platform::ControlKind::push_button; break;
      case qev_control_default_button: item.kind = platform::ControlKind::default_button; break;
      case qev_control_check_box: item.kind = platform::ControlKind::check_box; break;
      default: continue;
    }
    item.id = c.id;
    item.text = c.text ? c.text : "";
    item.rect = RectOf(c);
    // A static text of a template breaks into lines at its words, as the templates' texts
    // (an offer with its question, a message) are laid out to.
    if (item.kind == platform::ControlKind::static_text)
      item.style = platform::control_no_prefix | platform::control_word_wrap;
    t.items.push_back(item);
  }
  return t;
}

QProgressBar* AddProgressBar(platform::Window dialog, int id, int barId) {
  const QevResourceDialog& source = ResourceDialogOf(id);
  for (int i = 0; i < source.control_count; ++i) {
    const QevResourceControl& c = source.controls[i];
    if (c.kind != qev_control_progress_bar || c.id != barId) continue;
    auto* bar = new QProgressBar(platform::qt_widget(dialog));
    const platform::Rect r = platform::dialog_units_to_pixels(RectOf(c));
    bar->setGeometry(r.left, r.top, r.width(), r.height());
    bar->setTextVisible(false);
    bar->show();
    return bar;
  }
  throw std::runtime_error("The language resources hold no progress bar " + std::to_string(barId) + ".");
}

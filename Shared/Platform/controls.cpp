#include "Platform/Application.h"
#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "client_host.h"
#include "platform_state.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QFontMetrics>
#include <QListWidget>
#include <QMimeData>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>

namespace platform {

using namespace detail;

namespace {

// Changes the program makes are not the user's: they send no notifications.
int quiet_depth = 0;
struct Quiet {
  Quiet() { ++quiet_depth; }
  ~Quiet() { --quiet_depth; }
};

QWidget* control_widget(Window w) {
  WindowRecord* r = record_of(w);
  return r ? r->widget.data() : nullptr;
}

template <class T>
T* as(Window w) {
  return qobject_cast<T*>(control_widget(w));
}

// The list box with the font the program gave it (set_control_font) in place.
QListWidget* list_in_its_font(Window list) {
  auto* l = as<QListWidget>(list);
  WindowRecord* r = record_of(list);
  if (l && r->unapplied_font) {
    l->setFont(r->unapplied_font->qfont());
    r->unapplied_font.reset();
  }
  return l;
}

class ManualRadio : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

class ManualCheck : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {}
};

class OwnerDrawnButton : public QPushButton {
 public:
  OwnerDrawnButton(Window handle, QWidget* parent) : QPushButton(parent), handle_(handle) {}

 protected:
  // The owner may draw the button raised under the mouse.
  void enterEvent(QEnterEvent* e) override {
    QPushButton::enterEvent(e);
    update();
  }
  void leaveEvent(QEvent* e) override {
    QPushButton::leaveEvent(e);
    update();
  }
  void paintEvent(QPaintEvent*) override {
    WindowRecord* r = record_of(handle_);
    if (!r) return;
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(palette().color(QPalette::Button));
    {
      DeviceContext dc(&picture);
      DrawItem item{handle_,  r->control_id, &dc,          Rect{0, 0, width(), height()},
                    isDown(), hasFocus(),    !isEnabled(), underMouse()};
      send_message(r->parent, msg_draw_item, static_cast<std::uintptr_t>(r->control_id),
                   reinterpret_cast<std::intptr_t>(&item));
    }
    QPainter(this).drawImage(0, 0, picture);
  }

 private:
  Window handle_;
};

// A multi-line edit that refuses typing and pasting beyond its limit, as a one-line edit does.
class LimitedTextEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  int limit = 0;

 protected:
  int room() const {
    const int length = document()->characterCount() - 1;
    return limit - (length - static_cast<int>(textCursor().selectedText().size()));
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool adds = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                      (!e->text().isEmpty() && (e->text()[0].isPrint() || e->text()[0] == '\t'));
    if (limit > 0 && adds && room() < 1) return;
    QPlainTextEdit::keyPressEvent(e);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (limit <= 0 || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
    insertPlainText(source->text().left(std::max(room(), 0)));
  }
};

class StatusBarWidget : public QStatusBar {
 public:
  StatusBarWidget(Window handle, QWidget* parent) : QStatusBar(parent), handle_(handle) {}
  std::vector<int> edges{-1};
  std::vector<std::string> texts{std::string()};

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { notify_parent(handle_, notify_double_clicked); }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    int left = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const int right = edges[i] < 0 ? width() : edges[i];
      const QRect part(left, 2, right - left - 2, height() - 3);
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(part.adjusted(0, 0, -1, -1));
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(part.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromStdString(i < texts.size() ? texts[i] : std::string()));
      left = right;
    }
  }

 private:
  Window handle_;
};

// Hands keys to the control's filter first and reports focus changes to the parent.
class ControlEvents : public QObject {
 public:
  ControlEvents(Window handle, QObject* parent) : QObject(parent), handle_(handle) {}

  bool eventFilter(QObject*, QEvent* e) override {
    WindowRecord* r = record_of(handle_);
    if (!r) return false;
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        if (!r->key_filter) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        const Message m = key_message(handle_, *key, e->type() == QEvent::KeyPress);
        return m.code != msg_none && r->key_filter(handle_, m);
      }
      case QEvent::ShortcutOverride: {
        // Keys a filter takes must reach it, not a shortcut of the widget; Alt with a key
        // is the menu bar's.
        const auto* key = static_cast<QKeyEvent*>(e);
        const bool menu_key = (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier;
        if (r->key_filter && !menu_key) e->accept();
        return false;
      }
      case QEvent::FocusIn:
        if (focus_window() != handle_) set_focus(handle_);
        // Headless, set_focus reports the change.
        if (!is_headless()) notify_parent(handle_, notify_focus_gained);
        return false;
      case QEvent::FocusOut:
        if (!is_headless()) notify_parent(handle_, notify_focus_lost);
        return false;
      default: return false;
    }
  }

 private:
  Window handle_;
};

void notify(Window control, std::uint16_t code) {
  if (quiet_depth == 0) notify_parent(control, code);
}

QButtonGroup* radio_group(QWidget* parent, bool start_new) {
  auto* group = parent->property("keru_radio_group").value<QButtonGroup*>();
  if (!group || start_new) {
    group = new QButtonGroup(parent);
    parent->setProperty("keru_radio_group", QVariant::fromValue(group));
  }
  return group;
}

QWidget* make_button(Window w, const ControlSpec& spec, QWidget* parent) {
  const QString text = QString::fromStdString(spec.text);
  const bool manual = spec.style & control_manual_check;
  QAbstractButton* button = nullptr;
  switch (spec.kind) {
    case ControlKind::push_button:
    case ControlKind::default_button: {
      auto* b = new QPushButton(text, parent);
      b->setDefault(spec.kind == ControlKind::default_button);
      b->setAutoDefault(false);
      button = b;
      break;
    }
    case ControlKind::owner_drawn_button:
      button = new OwnerDrawnButton(w, parent);
      QObject::connect(button, &QAbstractButton::pressed, button, [w] { notify(w, notify_pressed); });
      break;
    case ControlKind::radio_button: {
      auto* b = manual ? new ManualRadio(text, parent) : new QRadioButton(text, parent);
      b->setAutoExclusive(false);
      const bool follows_radio =
          parent->property("keru_last_kind").toInt() == static_cast<int>(ControlKind::radio_button);
      QButtonGroup* group = radio_group(parent, (spec.style & control_group) || !follows_radio);
      if (!manual) group->addButton(b);
      button = b;
      break;
    }
    default: button = manual ? new ManualCheck(text, parent) : new QCheckBox(text, parent); break;
  }
  QObject::connect(button, &QAbstractButton::clicked, button, [w] { notify(w, notify_clicked); });
  return button;
}

QWidget* make_edit(Window w, const ControlSpec& spec, QWidget* parent) {
  const QString text = QString::fromStdString(spec.text);
  if (spec.kind == ControlKind::edit) {
    auto* e = new QLineEdit(text, parent);
    e->setFrame(spec.style & control_border);
    e->setReadOnly(spec.style & control_read_only);
    QObject::connect(e, &QLineEdit::textEdited, e, [w] { notify(w, notify_changed); });
    return e;
  }
  auto* e = new LimitedTextEdit(text, parent);
  e->setReadOnly(spec.style & control_read_only);
  if (!(spec.style & control_border)) e->setFrameShape(QFrame::NoFrame);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [w] { notify(w, notify_changed); });
  return e;
}

QWidget* make_list(Window w, const ControlSpec& spec, QWidget* parent) {
  if (spec.kind == ControlKind::list_box) {
    auto* l = new QListWidget(parent);
    // Whole rows scroll, so that the scroll position is the first shown row.
    l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QObject::connect(l, &QListWidget::currentRowChanged, l, [w] { notify(w, notify_selection_changed); });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [w] { notify(w, notify_double_clicked); });
    return l;
  }
  auto* c = new QComboBox(parent);
  c->setEditable(spec.kind == ControlKind::combo_box);
  // An editable box of this system completes nothing by itself: Qt's inline completion
  // would turn a typed "RD" into a listed "RD 12" and run that instead.
  c->setCompleter(nullptr);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxVisibleItems(12);
  if (QLineEdit* e = c->lineEdit()) {
    e->setText(QString::fromStdString(spec.text));
    QObject::connect(e, &QLineEdit::textEdited, e, [w] { notify(w, notify_changed); });
  }
  QObject::connect(c, &QComboBox::activated, c, [w] { notify(w, notify_selection_changed); });
  return c;
}

QWidget* make_scroll_bar(Window w, const ControlSpec& spec, QWidget* parent) {
  auto* bar = new QScrollBar(spec.kind == ControlKind::vertical_scroll_bar ? Qt::Vertical : Qt::Horizontal, parent);
  set_bar_info(bar, {});
  report_scroll_actions(bar, spec.parent, static_cast<std::intptr_t>(w.id));
  return bar;
}

QWidget* make_widget(Window w, const ControlSpec& spec, QWidget* parent) {
  const QString text = QString::fromStdString(spec.text);
  switch (spec.kind) {
    case ControlKind::static_text: {
      auto* l = new QLabel(text, parent);
      l->setTextFormat(Qt::PlainText);
      l->setWordWrap((spec.style & control_word_wrap) != 0);
      if (spec.style & control_word_wrap) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      if (spec.style & control_white_panel) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAutoFillBackground(true);
        QPalette white = l->palette();
        white.setColor(QPalette::Window, Qt::white);
        l->setPalette(white);
      }
      if (spec.style & control_information_icon) {
        const int side = std::max(std::min(spec.rect.width(), spec.rect.height()), 16);
        l->setPixmap(l->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
      }
      return l;
    }
    case ControlKind::group_box: {
      // The frame's top line runs through the middle of the caption, so that the rows a
      // layout places a little below the caption stand inside the frame, not on its line.
      auto* g = new QGroupBox(text, parent);
      g->setStyleSheet(
          QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
                         "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
      return g;
    }
    case ControlKind::edit:
    case ControlKind::multiline_edit: return make_edit(w, spec, parent);
    case ControlKind::combo_box:
    case ControlKind::drop_down_list:
    case ControlKind::list_box: return make_list(w, spec, parent);
    case ControlKind::horizontal_scroll_bar:
    case ControlKind::vertical_scroll_bar: return make_scroll_bar(w, spec, parent);
    default: return make_button(w, spec, parent);
  }
}

WindowRecord& add_control_record(Window parent, int id, const char* kind) {
  auto& s = state();
  auto record = std::make_unique<WindowRecord>();
  record->handle = Window{s.next_window_id++};
  record->window_class.name = kind;
  record->style = style_child;
  record->parent = parent;
  record->is_control = true;
  record->control_id = id;
  WindowRecord& r = *record;
  s.windows.emplace(r.handle.id, std::move(record));
  return r;
}

QLineEdit* line_edit(Window w) {
  if (auto* e = as<QLineEdit>(w)) return e;
  auto* c = as<QComboBox>(w);
  return c ? c->lineEdit() : nullptr;
}

}  // namespace

namespace detail {

void notify_parent(Window control, std::uint16_t notification) {
  WindowRecord* r = record_of(control);
  if (!r || !r->is_control) return;
  const auto param = static_cast<std::uintptr_t>(static_cast<std::uint16_t>(r->control_id)) |
                     (static_cast<std::uintptr_t>(notification) << 16);
  post_message(r->parent, msg_command, param, control.id);
}

QWidget* outer_widget(Window w) {
  WindowRecord* r = record_of(w);
  return r ? r->outer.data() : nullptr;
}

}  // namespace detail

Window create_control(const ControlSpec& spec) {
  QWidget* parent = qt_widget(spec.parent);
  if (!parent) return no_window;
  static const char* const kind_names[] = {"static",   "button",  "button",    "button",   "button",
                                           "button",   "button",  "edit",      "edit",     "combobox",
                                           "combobox", "listbox", "scrollbar", "scrollbar"};
  WindowRecord& r = add_control_record(spec.parent, spec.id, kind_names[static_cast<int>(spec.kind)]);
  const Window w = r.handle;
  QWidget* widget = make_widget(w, spec, parent);
  parent->setProperty("keru_last_kind", static_cast<int>(spec.kind));
  r.widget = widget;
  r.outer = widget;
  widget->setGeometry(spec.rect.left, spec.rect.top, spec.rect.width(), spec.rect.height());
  if (spec.style & control_no_prefix) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) b->setText(b->text().replace("&", "&&"));
  }
  // An editable combo box keeps the focus for its line edit and hands keys on by calling
  // the line edit directly, past any filter there: the box is where the filter sees them.
  auto* events = new ControlEvents(w, widget);
  widget->installEventFilter(events);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->view()->installEventFilter(events);
  widget->setEnabled(!(spec.style & control_disabled));
  widget->setVisible(!(spec.style & control_hidden));
  return w;
}

int control_id(Window control) {
  WindowRecord* r = record_of(control);
  return r ? r->control_id : 0;
}

Window control_of(Window parent, int id) {
  for (auto& [key, r] : state().windows)
    if (r->is_control && r->parent == parent && r->control_id == id && !r->destroying) return r->handle;
  return no_window;
}

std::string control_text(Window control) {
  QWidget* w = control_widget(control);
  if (!w) return {};
  if (auto* e = line_edit(control)) return e->text().toStdString();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText().toStdString();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  return w->windowTitle().toStdString();
}

void set_control_text(Window control, const std::string& text) {
  QWidget* w = control_widget(control);
  if (!w) return;
  Quiet quiet;
  const QString t = QString::fromStdString(text);
  if (auto* e = line_edit(control)) e->setText(t);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(t);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
  else w->setWindowTitle(t);
}

// A list box without items shows no text, and making a font can cost font engines (a
// fixed-pitch font is fitted to its cell by measuring): a list box takes its font with its
// first item or when its rows are first measured. Many lists are never filled.
void set_control_font(Window control, const Font& font) {
  QWidget* w = control_widget(control);
  if (!w) return;
  WindowRecord* r = record_of(control);
  r->unapplied_font.reset();
  if (auto* l = qobject_cast<QListWidget*>(w); l && l->count() == 0) r->unapplied_font = font;
  else w->setFont(font.qfont());
}

int control_text_width(Window control, std::string_view text) {
  const QWidget* w = control_widget(control);
  if (!w) return 0;
  const QFont& f = w->font();
  if (deterministic_font_metrics()) {
    FontSpec s;
    s.height = -(f.pixelSize() > 0 ? f.pixelSize() : std::max(1, static_cast<int>(std::lround(f.pointSizeF() * 96 / 72))));
    return Font(s).text_width(text);
  }
  return QFontMetrics(f).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool is_checked(Window button) {
  auto* b = as<QAbstractButton>(button);
  return b && b->isChecked();
}

void set_checked(Window button, bool checked) {
  auto* b = as<QAbstractButton>(button);
  if (!b) return;
  Quiet quiet;
  b->setCheckable(true);
  QButtonGroup* group = b->group();
  // An exclusive group keeps one button checked; clearing the last one is the program's call.
  const bool exclusive = group && group->exclusive();
  if (exclusive && !checked) group->setExclusive(false);
  b->setChecked(checked);
  if (exclusive && !checked) group->setExclusive(true);
}

void set_edit_limit(Window edit, int characters) {
  if (auto* e = line_edit(edit)) e->setMaxLength(characters > 0 ? characters : 32767);
  else if (auto* e = dynamic_cast<LimitedTextEdit*>(control_widget(edit))) e->limit = characters;
}

std::pair<int, int> edit_selection(Window edit) {
  if (auto* e = line_edit(edit)) {
    if (!e->hasSelectedText()) return {e->cursorPosition(), e->cursorPosition()};
    return {e->selectionStart(), e->selectionEnd()};
  }
  if (auto* e = as<QPlainTextEdit>(edit)) {
    const QTextCursor c = e->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  return {0, 0};
}

void set_edit_selection(Window edit, int start, int end) {
  if (auto* e = line_edit(edit)) {
    const int length = static_cast<int>(e->text().size());
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, length);
    e->setSelection(start, end - start);
    if (start == end) e->setCursorPosition(start);
  } else if (auto* e = as<QPlainTextEdit>(edit)) {
    QTextCursor c = e->textCursor();
    const int length = e->document()->characterCount() - 1;
    if (end < 0 || end > length) end = length;
    c.setPosition(std::clamp(start, 0, length));
    c.setPosition(end, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
  }
}

void replace_edit_selection(Window edit, const std::string& text) {
  Quiet quiet;
  if (auto* e = line_edit(edit)) e->insert(QString::fromStdString(text));
  else if (auto* e = as<QPlainTextEdit>(edit)) e->insertPlainText(QString::fromStdString(text));
}

bool edit_can_undo(Window edit) {
  if (auto* e = line_edit(edit)) return e->isUndoAvailable();
  if (auto* e = as<QPlainTextEdit>(edit)) return e->document()->isUndoAvailable();
  return false;
}

void clear_edit_undo(Window edit) {
  Quiet quiet;
  if (auto* e = line_edit(edit)) {
    // Setting the text is the line edit's one way to forget its undo history.
    const int start = e->selectionStart(), length = static_cast<int>(e->selectedText().size());
    const int cursor = e->cursorPosition();
    e->setText(e->text());
    if (length > 0) e->setSelection(start, length);
    else e->setCursorPosition(cursor);
  } else if (auto* e = as<QPlainTextEdit>(edit)) {
    e->document()->clearUndoRedoStacks();
  }
}

void undo_edit(Window edit) {
  if (auto* e = line_edit(edit)) e->undo();
  else if (auto* e = as<QPlainTextEdit>(edit)) e->undo();
}

void scroll_edit_caret_line_to_top(Window edit) {
  // Without wrapping a plain text edit scrolls by whole lines: the bar's value is the top line.
  if (auto* e = as<QPlainTextEdit>(edit)) e->verticalScrollBar()->setValue(e->textCursor().blockNumber());
}

void set_edit_tab_stops(Window edit, int dialog_units) {
  if (auto* e = as<QPlainTextEdit>(edit))
    e->setTabStopDistance(dialog_units * QFontMetricsF(e->font()).averageCharWidth() / 4.0);
}

int add_list_item(Window list, const std::string& text) {
  Quiet quiet;
  if (auto* c = as<QComboBox>(list)) {
    c->addItem(QString::fromStdString(text));
    return c->count() - 1;
  }
  if (auto* l = list_in_its_font(list)) {
    l->addItem(QString::fromStdString(text));
    return l->count() - 1;
  }
  return -1;
}

int insert_list_item(Window list, int index, const std::string& text) {
  Quiet quiet;
  const int n = list_count(list);
  if (index < 0 || index > n) index = n;
  if (auto* c = as<QComboBox>(list)) {
    // Inserting into an editable combo box must not change what is typed in it.
    const QString typed = c->currentText();
    c->insertItem(index, QString::fromStdString(text));
    if (c->isEditable()) c->setEditText(typed);
    return index;
  }
  if (auto* l = list_in_its_font(list)) {
    l->insertItem(index, QString::fromStdString(text));
    return index;
  }
  return -1;
}

bool delete_list_item(Window list, int index) {
  Quiet quiet;
  if (index < 0 || index >= list_count(list)) return false;
  if (auto* c = as<QComboBox>(list)) {
    const QString typed = c->currentText();
    c->removeItem(index);
    if (c->isEditable()) c->setEditText(typed);
  } else if (auto* l = as<QListWidget>(list)) {
    delete l->takeItem(index);
  }
  return true;
}

void clear_list(Window list) {
  Quiet quiet;
  if (auto* c = as<QComboBox>(list)) {
    const QString typed = c->currentText();
    c->clear();
    if (c->isEditable()) c->setEditText(typed);
  } else if (auto* l = as<QListWidget>(list)) {
    l->clear();
  }
}

int list_count(Window list) {
  if (auto* c = as<QComboBox>(list)) return c->count();
  if (auto* l = as<QListWidget>(list)) return l->count();
  return 0;
}

std::string list_item(Window list, int index) {
  if (index < 0 || index >= list_count(list)) return {};
  if (auto* c = as<QComboBox>(list)) return c->itemText(index).toStdString();
  if (auto* l = as<QListWidget>(list)) return l->item(index)->text().toStdString();
  return {};
}

int find_list_item(Window list, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  for (int i = 0, n = list_count(list); i < n; ++i)
    if (QString::fromStdString(list_item(list, i)).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void set_list_item_data(Window list, int index, std::intptr_t data) {
  if (index < 0 || index >= list_count(list)) return;
  const QVariant value = QVariant::fromValue(static_cast<qlonglong>(data));
  if (auto* c = as<QComboBox>(list)) c->setItemData(index, value);
  else if (auto* l = as<QListWidget>(list)) l->item(index)->setData(Qt::UserRole, value);
}

std::intptr_t list_item_data(Window list, int index) {
  if (index < 0 || index >= list_count(list)) return 0;
  if (auto* c = as<QComboBox>(list)) return static_cast<std::intptr_t>(c->itemData(index).toLongLong());
  if (auto* l = as<QListWidget>(list))
    return static_cast<std::intptr_t>(l->item(index)->data(Qt::UserRole).toLongLong());
  return 0;
}

int list_selection(Window list) {
  if (auto* c = as<QComboBox>(list)) return c->currentIndex();
  if (auto* l = as<QListWidget>(list)) return l->currentRow();
  return -1;
}

void set_list_selection(Window list, int index) {
  Quiet quiet;
  if (index >= list_count(list)) index = -1;
  if (auto* c = as<QComboBox>(list)) c->setCurrentIndex(index);
  else if (auto* l = as<QListWidget>(list)) l->setCurrentRow(index);
}

int list_top_index(Window list) {
  auto* l = as<QListWidget>(list);
  return l ? l->verticalScrollBar()->value() : 0;
}

void set_list_top_index(Window list, int index) {
  auto* l = list_in_its_font(list);
  if (!l) return;
  Quiet quiet;
  // A list filled just now lays its rows out later; the scroll range needs them now.
  l->doItemsLayout();
  l->verticalScrollBar()->setValue(index);
}

int list_row_height(Window list) {
  auto* l = list_in_its_font(list);
  if (!l) return 0;
  const int row = l->count() > 0 ? l->sizeHintForRow(0) : -1;
  return row > 0 ? row : QFontMetrics(l->font()).height();
}

void show_list(Window combo, bool show) {
  auto* c = as<QComboBox>(combo);
  if (!c) return;
  if (show) {
    c->showPopup();
    notify(combo, notify_list_opened);
  } else if (c->view()->isVisible()) {
    c->hidePopup();
    notify(combo, notify_list_closed);
  }
}

bool is_list_shown(Window combo) {
  auto* c = as<QComboBox>(combo);
  return c && c->view()->isVisible();
}

void add_history_line(Window combo, const std::string& line, int max_lines) {
  auto* c = as<QComboBox>(combo);
  if (line.empty() || !c) return;
  Quiet quiet;
  const QString typed = c->currentText();
  while (max_lines > 0 && c->count() >= max_lines) c->removeItem(c->count() - 1);
  c->insertItem(0, QString::fromStdString(line));
  // The first line inserted becomes the current item, and stays it as the later ones push it
  // down: as the oldest it would go, and the box would set its edit text to the next item.
  if (c->currentIndex() != -1) c->setCurrentIndex(-1);
  if (c->isEditable() && c->currentText() != typed) c->setEditText(typed);
}

void set_scroll_info(Window bar, const ScrollInfo& info) {
  if (auto* b = as<QScrollBar>(bar)) set_bar_info(b, info);
}

ScrollInfo scroll_info(Window bar) {
  auto* b = as<QScrollBar>(bar);
  return b ? bar_info(b) : ScrollInfo{};
}

static QScrollBar* window_bar(Window w, ScrollBarKind kind, bool make) {
  WindowRecord* r = record_of(w);
  if (!r) return nullptr;
  const bool vertical = kind == ScrollBarKind::vertical;
  ClientHost* host = make ? client_host(*r) : existing_client_host(*r);
  return host && (make || host->has_bar(vertical)) ? host->bar(vertical) : nullptr;
}

void set_window_scroll_info(Window w, ScrollBarKind kind, const ScrollInfo& info) {
  if (QScrollBar* b = window_bar(w, kind, true)) set_bar_info(b, info);
}

ScrollInfo window_scroll_info(Window w, ScrollBarKind kind) {
  QScrollBar* b = window_bar(w, kind, false);
  return b ? bar_info(b) : ScrollInfo{};
}

void show_window_scroll_bar(Window w, ScrollBarKind kind, bool show) {
  QScrollBar* b = window_bar(w, kind, show);
  if (!b) return;
  b->setVisible(show);
  // The client's new size (with its msg_size) now, not when Qt gets round to the layout.
  if (QLayout* layout = b->parentWidget()->layout()) {
    layout->invalidate();
    layout->activate();
  }
  // A client not on the screen yet, or being shown, keeps its new size as a pending resize,
  // which Qt drops when the bar came from the window's answer to that very resize: the
  // window would keep the size it had without the bar.
  settle_geometry(w);
}

bool is_window_scroll_bar_shown(Window w, ScrollBarKind kind) {
  QScrollBar* b = window_bar(w, kind, false);
  return b && !b->isHidden();
}

void enable_window_scroll_bar(Window w, ScrollBarKind kind, bool enable) {
  if (QScrollBar* b = window_bar(w, kind, true)) b->setEnabled(enable);
}

Window create_status_bar(Window frame, int id) {
  WindowRecord* f = record_of(frame);
  auto* main = f ? qobject_cast<QMainWindow*>(f->outer.data()) : nullptr;
  if (!main) return no_window;
  WindowRecord& r = add_control_record(frame, id, "statusbar");
  auto* bar = new StatusBarWidget(r.handle, main);
  bar->setSizeGripEnabled(false);
  // Parts are measured in the stock interface font: their texts are drawn in it too.
  bar->setFont(stock_font(StockFont::gui).qfont());
  main->setStatusBar(bar);
  r.widget = bar;
  r.outer = bar;
  bar->show();
  return r.handle;
}

void set_status_parts(Window bar, const std::vector<int>& right_edges) {
  auto* b = dynamic_cast<StatusBarWidget*>(control_widget(bar));
  if (!b) return;
  b->edges = right_edges.empty() ? std::vector<int>{-1} : right_edges;
  b->texts.resize(b->edges.size());
  b->update();
}

std::vector<int> status_parts(Window bar) {
  auto* b = dynamic_cast<StatusBarWidget*>(control_widget(bar));
  return b ? b->edges : std::vector<int>{};
}

void set_status_text(Window bar, int part, const std::string& text) {
  auto* b = dynamic_cast<StatusBarWidget*>(control_widget(bar));
  if (!b || part < 0 || part >= static_cast<int>(b->texts.size())) return;
  b->texts[static_cast<std::size_t>(part)] = text;
  b->update();
}

std::string status_text(Window bar, int part) {
  auto* b = dynamic_cast<StatusBarWidget*>(control_widget(bar));
  if (!b || part < 0 || part >= static_cast<int>(b->texts.size())) return {};
  return b->texts[static_cast<std::size_t>(part)];
}

StatusBorders status_borders(Window) { return {0, 2, 2}; }

int system_metric(SystemMetric m) {
  QStyle* style = QApplication::style();
  switch (m) {
    case SystemMetric::edge: return style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    case SystemMetric::scroll_bar_width: return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SystemMetric::frame: return style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    case SystemMetric::caption: return style->pixelMetric(QStyle::PM_TitleBarHeight);
  }
  return 0;
}

void set_tooltip(Window tool, const std::string& text) {
  if (QWidget* w = control_widget(tool)) w->setToolTip(QString::fromStdString(text));
}

std::string tooltip(Window tool) {
  QWidget* w = control_widget(tool);
  return w ? w->toolTip().toStdString() : std::string();
}

void set_key_filter(Window control, KeyFilter filter) {
  if (WindowRecord* r = record_of(control)) r->key_filter = std::move(filter);
}

}  // namespace platform

/*
 * Menu bars and pop-ups are built as Qt widgets and handed to callers as numbered handles, with
 * one static table mapping a handle to its widget, its parent menu and its owning window. Calls
 * that change or query an item go from handle to widget to QAction, and report failure once the
 * widget is gone. A chosen item is posted as msg_command to the nearest owner up the parent chain,
 * and hovering sends msg_menu_select the same way. A bar gets its owner from set_window_menu, a
 * pop-up from track_popup_menu, which headless runs answer from queued ids or scripted text.
 */
#include "Platform/Menu.h"
#include "Platform/ProgramKeys.h"
#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Window.h"
#include "client_host.h"
#include "platform_state.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace platform {

using namespace detail;

namespace {

// One of bar and popup is set. Being QPointers, they turn null by themselves when Qt deletes the
// widget.
struct MenuRecord {
  QPointer<QMenuBar> bar;
  QPointer<QMenu> popup;
  Menu parent;
  Window owner;  // a bar's frame, or a tracked pop-up's owner
};

// Ids count up from 1 between resets, so a destroyed menu's handle doesn't come to name another.
struct Menus {
  std::map<std::uint32_t, MenuRecord> records;
  std::uint32_t next_id = 1;
  std::deque<std::uint32_t> popup_choices;
  bool tracking = false;
};

Menus& menus() {
  static Menus m;
  return m;
}

// A record whose widget Qt has deleted is dropped at the next lookup, and its handle then counts
// as unknown. Adding or erasing other records leaves the returned pointer good, as map nodes don't
// move.
MenuRecord* menu_record(Menu m) {
  auto it = menus().records.find(m.id);
  if (it == menus().records.end()) return nullptr;
  if (!it->second.bar && !it->second.popup) {
    menus().records.erase(it);
    return nullptr;
  }
  return &it->second;
}

QWidget* menu_widget(Menu m) {
  MenuRecord* r = menu_record(m);
  if (!r) return nullptr;
  return r->bar ? static_cast<QWidget*>(r->bar.data()) : r->popup.data();
}

// The first owner up the parent chain, so an item deep in submenus reports to the window that
// holds the bar.
Window owner_of(Menu m) {
  for (MenuRecord* r = menu_record(m); r; r = menu_record(r->parent))
    if (r->owner) return r->owner;
  return no_window;
}

std::uint32_t id_of(const QAction* a) { return a && !a->menu() && !a->isSeparator() ? a->data().toUInt() : 0; }

// Depth first, so of two items with the same id the first in menu order is found. Id 0 is no
// command and finds nothing.
QAction* find_command(QWidget* w, std::uint32_t id) {
  if (!w || id == 0) return nullptr;
  for (QAction* a : w->actions()) {
    if (id_of(a) == id) return a;
    if (QAction* inner = find_command(a->menu(), id)) return inner;
  }
  return nullptr;
}

// By command the search enters submenus and can't yield a separator or a submenu's own entry; by
// position only this menu's actions count, from 0, separators included: in Open, separator, Exit,
// position 2 is Exit.
QAction* find_item(Menu m, std::uint32_t which, By by) {
  QWidget* w = menu_widget(m);
  if (!w) return nullptr;
  if (by == By::command) return find_command(w, which);
  const QList<QAction*> actions = w->actions();
  return which < static_cast<std::uint32_t>(actions.size()) ? actions[static_cast<int>(which)] : nullptr;
}

void notify_hover(Menu m, QAction* a) {
  send_message(owner_of(m), msg_menu_select, id_of(a), static_cast<std::intptr_t>(m.id));
}

Menu add_record(MenuRecord r) {
  const Menu m{menus().next_id++};
  menus().records.emplace(m.id, std::move(r));
  return m;
}

// Only a checked item is made checkable, since Qt toggles a checkable action itself when the user
// picks it.
void apply_flags(QAction* a, std::uint32_t flags) {
  a->setEnabled(!(flags & item_grey));
  if (flags & item_checked) {
    a->setCheckable(true);
    a->setChecked(true);
  }
}

}  // namespace

namespace detail {

// Only roots are deleted by hand, as append_submenu made a submenu's widget a Qt child of its
// parent's. Ids start at 1 again, so older handles must not be used afterwards.
void reset_menus() {
  for (auto& [id, r] : menus().records) {
    if (r.parent) continue;
    if (r.bar) r.bar->deleteLater();
    if (r.popup) r.popup->deleteLater();
  }
  menus() = Menus{};
}

}  // namespace detail

Menu create_menu_bar() {
  auto* bar = new QMenuBar;
  const Menu m = add_record({bar, nullptr, no_menu, no_window});
  QObject::connect(bar, &QMenuBar::hovered, bar, [m](QAction* a) { notify_hover(m, a); });
  return m;
}

Menu create_popup_menu() {
  auto* popup = new QMenu;
  const Menu m = add_record({nullptr, popup, no_menu, no_window});
  QObject::connect(popup, &QMenu::hovered, popup, [m](QAction* a) { notify_hover(m, a); });
  QObject::connect(popup, &QMenu::aboutToHide, popup, [m] { send_message(owner_of(m), msg_menu_select, 0, 0); });
  return m;
}

bool destroy_menu(Menu m) {
  QWidget* w = menu_widget(m);
  if (!w) return false;
  // doomed grows while it is walked, hence the index: children land behind their parent, then
  // their own children, until none are left.
  std::vector<std::uint32_t> doomed{m.id};
  for (std::size_t i = 0; i < doomed.size(); ++i)
    for (auto& [id, r] : menus().records)
      if (r.parent.id == doomed[i]) doomed.push_back(id);
  for (std::uint32_t id : doomed) menus().records.erase(id);
  if (auto* popup = qobject_cast<QMenu*>(w)) {
    QAction* entry = popup->menuAction();
    for (QObject* holder : entry->associatedObjects())
      if (auto* parent = qobject_cast<QWidget*>(holder); parent && parent != popup) parent->removeAction(entry);
  }
  w->deleteLater();
  return true;
}

bool is_menu(Menu m) { return menu_widget(m) != nullptr; }

bool append_item(Menu m, std::uint32_t id, const std::string& text, std::uint32_t flags) {
  QWidget* w = menu_widget(m);
  if (!w) return false;
  auto* a = new QAction(QString::fromStdString(text), w);
  w->addAction(a);
  a->setData(id);
  apply_flags(a, flags);
  // The owner is looked up at the click, so a menu may be filled before it has a window. A tracked
  // pop-up posts nothing here: track_popup_menu returns the choice and posts it if asked, and the
  // command would otherwise arrive twice.
  QObject::connect(a, &QAction::triggered, a, [m, id] {
    if (!menus().tracking) post_message(owner_of(m), msg_command, id);
  });
  return true;
}

bool append_separator(Menu m) {
  QWidget* w = menu_widget(m);
  if (!w) return false;
  auto* a = new QAction(w);
  a->setSeparator(true);
  w->addAction(a);
  return true;
}

bool append_submenu(Menu parent, Menu submenu, const std::string& text, std::uint32_t flags) {
  QWidget* w = menu_widget(parent);
  MenuRecord* sub = menu_record(submenu);
  // Refused are a bar, a pop-up that already has a parent, and a menu put into itself.
  if (!w || !sub || !sub->popup || sub->parent || submenu == parent) return false;
  sub->parent = parent;
  // The flags are passed along because setParent without them clears the window flags, and the
  // menu would no longer open as a pop-up window.
  sub->popup->setParent(w, sub->popup->windowFlags());
  sub->popup->setTitle(QString::fromStdString(text));
  QAction* a = sub->popup->menuAction();
  w->addAction(a);
  apply_flags(a, flags & item_grey);
  return true;
}

bool remove_item(Menu m, std::uint32_t which, By by) {
  QAction* a = find_item(m, which, by);
  if (!a) return false;
  // A submenu's entry is its QMenu's own action, so the two go together, along with the records
  // below.
  if (QMenu* sub = a->menu()) {
    for (auto& [id, r] : menus().records)
      if (r.popup == sub) return destroy_menu(Menu{id});
  }
  for (QObject* holder : a->associatedObjects())
    if (auto* w = qobject_cast<QWidget*>(holder)) w->removeAction(a);
  a->deleteLater();
  return true;
}

int item_count(Menu m) {
  QWidget* w = menu_widget(m);
  return w ? static_cast<int>(w->actions().size()) : -1;
}

Menu submenu_at(Menu m, int position) {
  QAction* a = position >= 0 ? find_item(m, static_cast<std::uint32_t>(position), By::position) : nullptr;
  if (!a || !a->menu()) return no_menu;
  for (auto& [id, r] : menus().records)
    if (r.popup == a->menu()) return Menu{id};
  return no_menu;
}

MenuItemState item_state(Menu m, std::uint32_t which, By by) {
  MenuItemState s;
  QAction* a = find_item(m, which, by);
  if (!a) return s;
  s.exists = true;
  s.grey = !a->isEnabled();
  s.checked = a->isCheckable() && a->isChecked();
  s.separator = a->isSeparator();
  s.submenu = a->menu() != nullptr;
  s.id = id_of(a);
  return s;
}

bool enable_item(Menu m, std::uint32_t which, By by, bool enable) {
  QAction* a = find_item(m, which, by);
  if (!a) return false;
  a->setEnabled(enable);
  return true;
}

bool check_item(Menu m, std::uint32_t which, By by, bool check) {
  QAction* a = find_item(m, which, by);
  if (!a) return false;
  a->setCheckable(true);
  a->setChecked(check);
  return true;
}

bool set_item_text(Menu m, std::uint32_t which, By by, const std::string& text) {
  QAction* a = find_item(m, which, by);
  if (!a) return false;
  a->setText(QString::fromStdString(text));
  if (QMenu* sub = a->menu()) sub->setTitle(QString::fromStdString(text));
  return true;
}

bool set_item_bitmap(Menu m, std::uint32_t which, By by, const Bitmap& picture) {
  QAction* a = find_item(m, which, by);
  if (!a) return false;
  a->setIcon(picture.empty() ? QIcon() : QIcon(QPixmap::fromImage(picture.image())));
  return true;
}

std::string item_text(Menu m, std::uint32_t which, By by) {
  QAction* a = find_item(m, which, by);
  return a ? a->text().toStdString() : std::string();
}

// An entry with a submenu becomes a pop-up, built by recursion, and its id is not used; one with
// no submenu, no text and id 0 is a separator; the rest are commands.
Menu build_menu(const std::vector<MenuEntry>& entries, bool bar) {
  const Menu m = bar ? create_menu_bar() : create_popup_menu();
  for (const MenuEntry& e : entries) {
    if (!e.submenu.empty()) append_submenu(m, build_menu(e.submenu, false), e.text, e.flags);
    else if (e.text.empty() && e.id == 0) append_separator(m);
    else append_item(m, e.id, e.text, e.flags);
  }
  return m;
}

bool open_menu_bar(Window w) {
  MenuRecord* r = menu_record(window_menu(w));
  if (!r || !r->bar || !r->bar->isVisible()) return false;
  for (QAction* a : r->bar->actions()) {
    if (!a->menu() || !a->isEnabled() || !a->isVisible()) continue;
    r->bar->setActiveAction(a);
    return true;
  }
  return false;
}

// A QMainWindow holds the bar itself; another top-level window holds it in the layout of its
// client host, made here if need be. A window that is neither is refused, and so is a handle that
// is no bar; no_menu takes the present bar away.
bool set_window_menu(Window w, Menu bar) {
  WindowRecord* r = record_of(w);
  if (!r || !r->outer) return false;
  auto* main = qobject_cast<QMainWindow*>(r->outer.data());
  ClientHost* host = existing_client_host(*r);
  if (!main && !r->outer->isWindow()) return false;
  const Menu before = window_menu(w);
  if (bar == before) return true;
  MenuRecord* next = menu_record(bar);
  if (bar && (!next || !next->bar)) return false;
  // The window deletes the bar it had as soon as another one (or none) takes its place.
  if (MenuRecord* old = menu_record(before)) old->owner = no_window;
  if (next) next->owner = w;
  if (main) {
    if (next) main->setMenuBar(next->bar);
    else main->setMenuWidget(nullptr);
    return true;
  }
  if (!host) host = client_host(*r);
  if (!host) return false;
  // Unlike QMainWindow, a layout doesn't delete its old menu bar when it is given another.
  if (QWidget* old = host->grid()->menuBar()) old->deleteLater();
  host->grid()->setMenuBar(next ? next->bar.data() : nullptr);
  // The bar and the client's new size (with its msg_size) now, not when Qt gets round to them.
  if (next) next->bar->show();
  host->grid()->invalidate();
  host->grid()->activate();
  return true;
}

Menu window_menu(Window w) {
  WindowRecord* r = record_of(w);
  QWidget* shown = nullptr;
  // menuWidget is asked rather than menuBar, which would create an empty bar for a window that has
  // none.
  if (auto* main = r ? qobject_cast<QMainWindow*>(r->outer.data()) : nullptr) shown = main->menuWidget();
  else if (ClientHost* host = r ? existing_client_host(*r) : nullptr) shown = host->grid()->menuBar();
  if (!shown) return no_menu;
  for (auto& [id, rec] : menus().records)
    if (rec.bar && rec.bar == shown) return Menu{id};
  return no_menu;
}

void queue_popup_choice(std::uint32_t id) { menus().popup_choices.push_back(id); }

namespace {

// An item's text as the user reads it: no mnemonic marks, no shortcut text.
std::string shown_text(const QAction* a) {
  std::string text = a->text().toStdString();
  // An item text of &Copy, a tab and Ctrl+C comes out as Copy.
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  std::erase(text, '&');
  return text;
}

// The menu in one line: items apart by " | ", a greyed one after "!", a checked one after
// "*", " <picture>" after an item shown with a picture, a submenu's items in brackets after
// its name, a separator as "-".
std::string listing(const QMenu* menu) {
  std::string line;
  for (const QAction* a : menu->actions()) {
    if (!a->isVisible()) continue;
    if (!line.empty()) line += " | ";
    if (a->isSeparator()) {
      line += "-";
      continue;
    }
    if (!a->isEnabled()) line += "!";
    if (a->isChecked()) line += "*";
    line += shown_text(a);
    if (!a->icon().isNull()) line += " <picture>";
    if (a->menu()) line += " [" + listing(a->menu()) + "]";
  }
  return line;
}

// The enabled item a path of shown texts ("Copy selection/Copy") names, through its submenus.
std::uint32_t item_by_path(const QMenu* menu, const std::string& path) {
  // For "Copy selection/Copy" first is "Copy selection", and the rest, "Copy", is looked up in
  // that submenu. The first submenu whose text matches decides: a path that stops at it gives 0,
  // and no later namesake is tried.
  const std::size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isEnabled() || !a->isVisible() || shown_text(a) != first) continue;
    if (a->menu()) return slash == std::string::npos ? 0 : item_by_path(a->menu(), path.substr(slash + 1));
    if (slash == std::string::npos) return id_of(a);
  }
  return 0;
}

// Headless: a choice queued by id, else the next scripted dialog answer names the item by
// its shown text. What was offered and taken goes to standard error.
std::uint32_t scripted_choice(Menu m, const QMenu* menu) {
  // A queued id is used up even if it names no item or a greyed one, which gives 0 as a cancelled
  // menu does.
  if (!menus().popup_choices.empty()) {
    const std::uint32_t wanted = menus().popup_choices.front();
    menus().popup_choices.pop_front();
    QAction* a = find_item(m, wanted, By::command);
    return a && a->isEnabled() ? wanted : 0;
  }
  std::optional<std::string> answer = next_dialog_answer();
  if (answer && answer->empty()) answer.reset();
  const std::uint32_t chosen = answer ? item_by_path(menu, *answer) : 0;
  std::fprintf(stderr, "Pop-up menu: %s -> %s\n", listing(menu).c_str(),
               chosen   ? answer->c_str()
               : answer ? ("no item " + *answer).c_str()
                        : "cancelled");
  return chosen;
}

}  // namespace

// Blocks on screen until the menu closes, then returns the chosen id or 0. The owner is recorded
// first, as hover messages go to it while the menu is up, and it stays recorded afterwards.
std::uint32_t track_popup_menu(Menu m, Window owner, Point screen, bool post_command) {
  MenuRecord* r = menu_record(m);
  if (!r || !r->popup) return 0;
  r->owner = owner;
  std::uint32_t chosen = 0;
  if (is_headless()) {
    chosen = scripted_choice(m, r->popup);
  } else {
    menus().tracking = true;
    QAction* a = r->popup->exec(QPoint(screen.x, screen.y));
    menus().tracking = false;
    chosen = id_of(a);
  }
  if (chosen && post_command) post_message(owner, msg_command, chosen);
  return chosen;
}

}  // namespace platform

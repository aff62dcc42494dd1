#include "Platform/Menu.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"
#include "test_window.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

using namespace platform;

namespace {

std::vector<Message> commands;

std::intptr_t frame_procedure(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == msg_command || code == msg_menu_select) {
    Message m;
    m.code = code;
    m.param = param;
    m.extra = extra;
    commands.push_back(m);
  }
  return default_window_procedure(w, code, param, extra);
}

QAction* action_of(Window frame, std::uint32_t id) {
  auto* main = qobject_cast<QMainWindow*>(qt_widget(frame));
  std::vector<QWidget*> menus{main->menuBar()};
  for (std::size_t i = 0; i < menus.size(); ++i)
    for (QAction* a : menus[i]->actions()) {
      if (a->menu()) menus.push_back(a->menu());
      else if (a->data().toUInt() == id) return a;
    }
  return nullptr;
}

class MenuTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    commands.clear();
    register_class({"frame", frame_procedure});
    frame = create_window({"frame", "KERU", style_mdi_frame | style_visible, rect_of_size(0, 0, 500, 400)});
    // File: Open, a separator, a recent-file submenu, Exit; View: two checked switches.
    bar = build_menu({{"&File",
                       {{"&Open...\tCtrl+O", 101},
                        {},
                        {"&Recent", {{"&1 a.len", 110}, {"&2 b.len", 111, item_grey}}},
                        {"E&xit\tAlt+F4", 102}}},
                      {"&View", {{"&Status bar", 201, item_checked}, {"&Ruler", 202}}},
                      {"&Help", {{"&Index\tF1", 301}}, item_grey}},
                     true);
    ASSERT_TRUE(set_window_menu(frame, bar));
  }
  Window frame;
  Menu bar;
};

TEST_F(MenuTest, DescriptionGivesItemsWithTheirStates) {
  EXPECT_EQ(window_menu(frame), bar);
  EXPECT_EQ(item_count(bar), 3);
  const Menu file = submenu_at(bar, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(item_count(file), 4);
  EXPECT_TRUE(item_state(file, 1, By::position).separator);
  EXPECT_TRUE(item_state(file, 2, By::position).submenu);
  EXPECT_EQ(item_text(file, 101, By::command), "&Open...\tCtrl+O");
  // By command the search goes into submenus; by position it stays in the menu given.
  EXPECT_TRUE(item_state(bar, 111, By::command).grey);
  EXPECT_FALSE(item_state(bar, 110, By::command).grey);
  EXPECT_TRUE(item_state(bar, 201, By::command).checked);
  EXPECT_FALSE(item_state(bar, 202, By::command).checked);
  EXPECT_TRUE(item_state(bar, 2, By::position).grey) << "the Help entry";
  EXPECT_FALSE(item_state(bar, 101, By::position).exists);
}

TEST_F(MenuTest, GreyAndCheckByIdAndByPosition) {
  const Menu view = submenu_at(bar, 1);
  EXPECT_TRUE(check_item(view, 201, By::command, false));
  EXPECT_TRUE(check_item(view, 1, By::position, true));
  EXPECT_FALSE(item_state(bar, 201, By::command).checked);
  EXPECT_TRUE(item_state(bar, 202, By::command).checked);
  EXPECT_TRUE(enable_item(bar, 101, By::command, false));
  EXPECT_TRUE(item_state(bar, 101, By::command).grey);
  EXPECT_TRUE(enable_item(bar, 2, By::position, true));
  EXPECT_FALSE(item_state(bar, 2, By::position).grey);
  EXPECT_FALSE(enable_item(bar, 999, By::command, true)) << "no such item";
  EXPECT_TRUE(set_item_text(bar, 110, By::command, "&1 c.len"));
  EXPECT_EQ(item_text(bar, 110, By::command), "&1 c.len");
}

TEST_F(MenuTest, ChosenItemArrivesAsCommandAndHoverIsReported) {
  QAction* open = action_of(frame, 101);
  ASSERT_NE(open, nullptr);
  open->hover();
  open->trigger();
  drain_messages();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].code, static_cast<std::uint32_t>(msg_menu_select));
  EXPECT_EQ(commands[0].param, 101u);
  EXPECT_EQ(commands[1].code, static_cast<std::uint32_t>(msg_command));
  EXPECT_EQ(commands[1].param, 101u);
  // The shortcut text is shown only: the action itself has no key.
  EXPECT_TRUE(open->shortcut().isEmpty());
}

TEST_F(MenuTest, TopLevelWindowsTakeABarAboveTheirClient) {
  const Window editor = create_window({"frame", "Editor", style_visible, rect_of_size(50, 50, 300, 200), frame});
  const int height = client_rect(editor).height();
  const Menu edit_bar = build_menu({{"&Edit", {{"&Undo\tCtrl+Z", 1001}, {"Cu&t\tCtrl+X", 1002}}}}, true);
  ASSERT_TRUE(set_window_menu(editor, edit_bar));
  EXPECT_EQ(window_menu(editor), edit_bar);
  EXPECT_EQ(window_menu(frame), bar) << "each window keeps its own bar";
  EXPECT_LT(client_rect(editor).height(), height) << "the bar takes room from the client";
  EXPECT_TRUE(is_window_visible(editor));

  QAction* undo = nullptr;
  for (QAction* a : qt_widget(editor)->window()->findChildren<QAction*>())
    if (a->data().toUInt() == 1001) undo = a;
  ASSERT_NE(undo, nullptr);
  undo->trigger();
  qt_widget(editor)->window()->close();
  drain_messages();
  EXPECT_FALSE(is_window(editor)) << "the close box still reaches the window";
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().code, static_cast<std::uint32_t>(msg_command));
  EXPECT_EQ(commands.front().param, 1001u);

  const Window child =
      create_window({"frame", "Child", style_child | style_visible, rect_of_size(0, 0, 50, 50), frame});
  EXPECT_FALSE(set_window_menu(child, build_menu({}, true)));
}

TEST_F(MenuTest, TrackedPopupReturnsTheScriptedChoiceWhenItIsEnabled) {
  const Menu popup = build_menu({{"&Copy", 11}, {"&Paste", 12, item_grey}, {"C&lose", 13}}, false);
  queue_popup_choice(13);
  queue_popup_choice(12);
  queue_popup_choice(77);
  EXPECT_EQ(track_popup_menu(popup, frame, {10, 10}, true), 13u);
  EXPECT_EQ(track_popup_menu(popup, frame, {10, 10}, true), 0u) << "a grey item cannot be chosen";
  EXPECT_EQ(track_popup_menu(popup, frame, {10, 10}, true), 0u) << "nor one that is not there";
  EXPECT_EQ(track_popup_menu(popup, frame, {10, 10}, true), 0u) << "nothing queued: dismissed";
  drain_messages();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].param, 13u);
  EXPECT_TRUE(destroy_menu(popup));
  EXPECT_FALSE(is_menu(popup));
}

TEST_F(MenuTest, RemovingASubmenuEntryDestroysTheSubmenu) {
  const Menu file = submenu_at(bar, 0);
  const Menu recent = submenu_at(file, 2);
  ASSERT_TRUE(recent);
  EXPECT_TRUE(remove_item(file, 2, By::position));
  EXPECT_FALSE(is_menu(recent));
  EXPECT_EQ(item_count(file), 3);
  EXPECT_TRUE(remove_item(bar, 102, By::command));
  EXPECT_FALSE(item_state(bar, 102, By::command).exists);
}

}  // namespace

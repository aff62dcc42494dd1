#include "Platform/Shortcuts.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"
#include "test_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

using namespace platform;

namespace {

class ShortcutTest : public PlatformTest {};

TEST_F(ShortcutTest, TextsParseAndPrintBack) {
  const struct {
    const char* text;
    std::uint32_t modifiers;
    std::uintptr_t key;
    const char* shown;
  } cases[] = {
      {"Ctrl+Q", modifier_control, 'Q', "Ctrl+Q"},
      {"Ctrl+Shift+S", modifier_control | modifier_shift, 'S', "Ctrl+Shift+S"},
      {"shift+ctrl+s", modifier_control | modifier_shift, 'S', "Ctrl+Shift+S"},
      {"Alt+F4", modifier_alt, key_f4, "Alt+F4"},
      {"F12", 0, key_f12, "F12"},
      {"Shift+Del", modifier_shift, key_delete, "Shift+Del"},
      {"Ctrl+5", modifier_control, '5', "Ctrl+5"},
  };
  for (const auto& c : cases) {
    const auto s = parse_shortcut(c.text, 7);
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(s->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(s->key, c.key) << c.text;
    EXPECT_EQ(s->command, 7u);
    EXPECT_EQ(shortcut_text(*s), c.shown);
  }
  for (const char* bad : {"", "Ctrl+", "Hyper+Q", "F13", "F0", "Ctrl+QQ", "+"})
    EXPECT_FALSE(parse_shortcut(bad)) << bad;
}

// Keys go through the window's Qt widget as the desktop would deliver them.
Message press(Window w, int qt_key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, qt_key, mods, text);
  QApplication::sendEvent(qt_widget(w), &down);
  Message m;
  while (peek_message(m, w, msg_key_first, msg_key_last))
    if (m.code == msg_key_down || m.code == msg_system_key_down) return m;
  return {};
}

TEST_F(ShortcutTest, KeyMessagesMatchExactlyTheirModifiers) {
  const Window w = make_recording_window();
  std::vector<Shortcut> table;
  for (const auto& [text, command] : {std::pair{"Ctrl+Q", 1u}, {"Ctrl+Shift+S", 2u}, {"Alt+F4", 3u}, {"Ctrl+S", 4u}})
    table.push_back(*parse_shortcut(text, command));

  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    std::uint32_t command;  // 0: no match
  } cases[] = {
      {Qt::Key_Q, Qt::ControlModifier, 1}, {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, 0},
      {Qt::Key_Q, Qt::NoModifier, 0},      {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 2},
      {Qt::Key_S, Qt::ControlModifier, 4}, {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, 0},
      {Qt::Key_F4, Qt::AltModifier, 3},    {Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier, 0},
      {Qt::Key_F4, Qt::NoModifier, 0},
  };
  for (const auto& c : cases) {
    const Message m = press(w, c.key, c.mods);
    ASSERT_NE(m.code, 0u);
    const auto hit = match_shortcut(table, m);
    EXPECT_EQ(hit ? hit->command : 0u, c.command) << c.key << " " << c.mods.toInt();
  }
  Message up;
  up.code = msg_key_up;
  up.param = 'Q';
  up.modifiers = modifier_control;
  EXPECT_FALSE(match_shortcut(table, up)) << "releases never match";
}

}  // namespace

// Menu bars and shortcuts built from a small menu fixture of the definitions.

#include "../ccl/ccl_test_support.h"
#include "Platform/Clipboard.h"
#include "Platform/Menu.h"
#include "Platform/Window.h"
#include "base/program_flags.h"
#include "qt_test_environment.h"
#include "shell/main_loop.h"
#include "shell/menu_bar.h"
#include "textout/textout.h"

namespace {

constexpr unsigned char F(int flag) { return static_cast<unsigned char>(flag + 1); }

std::vector<int>& chosen() {
  static std::vector<int> ids;
  return ids;
}

std::intptr_t frame_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == platform::msg_command) chosen().push_back(platform::low_word(param));
  return platform::default_window_procedure(w, code, param, extra);
}

std::string command_edit = "hello world";
int edit_start = 0;
int edit_end = 5;

platform::Message key(std::uintptr_t k, std::uint32_t modifiers) {
  platform::Message m;
  m.code = (modifiers & platform::modifier_alt) ? platform::msg_system_key_down : platform::msg_key_down;
  m.param = k;
  m.modifiers = modifiers;
  return m;
}

class menu_bar : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    platform::reset_for_tests();
    reset_menus();
    reset_main_loop();
    chosen().clear();
    write_messages(true, "rtmsgs.amo",
                   {{-97, 0, "main_menu"},
                    {-98, 0, "Window"},
                    {-170, 0, "editor_menu"},
                    {-225, 0, "shortcuts"},
                    {-87, 2, "The menu bar definition is missing."},
                    {-68, 0, "help"}});
    ASSERT_EQ(amo_load_messages(), 0);
    // alpha and beta are available while flag 4 is set; gamma always.
    amo_definition_content content;
    content.names = {{"alpha", 0}, {"beta", 1}, {"gamma", 2}, {"open_recent", 3}};
    content.commands.resize(4);
    content.commands[0].rule = 0;
    content.commands[1].rule = 0;
    content.rules = {amo_rule_bytes(0, {F(4)})};
    write_definitions(content);
    std::vector<amo_list> lists = {
        {"main_menu",
         true,
         true,
         {{"f,File", "$file"},
          {"w,Window", "$win"},
          {"-x,Extra", "gamma"},
          {"d,Dead", "$missing"},
          {"r,Recent", "$recent"}}},
        {"file",
         true,
         true,
         {{"a,Alpha[^Q]", "alpha"},
          {"-b,Beta[Shift+S]", "beta"},
          {"g,Gamma[AltF4]", "gamma"},
          {"Del[Del]", "gamma"},
          {"F25[F25]", "gamma"},
          {"at{pic}", "@gamma"}}},
        {"win", true, true, {{"a,Alpha only", "alpha"}, {"b,Beta only", "beta"}}},
        {"shortcuts", false, true, {{"Run gamma[F5]", "gamma"}, {"no key", "beta"}, {"sub[F8]", "$win"}}},
        {"editor_menu", true, true, {{"e,Edit", "$edit"}}},
        {"edit", true, true, {{"u,Undo[^Z]", "gamma"}}},
        {"recent", true, true, std::vector<std::pair<std::string, std::string>>(21, {"!", "open_recent"})},
    };
    // The first slot stands below a separator.
    lists.back().items.front().first = "-!";
    write_amo(true, "alists.amo", amo_list_file_bytes(lists, 400, 22257));
    ASSERT_EQ(ccl_load_definitions(0), 0);
    ccl_eval_all_rules();
    platform::register_class({"test_frame", frame_procedure});
    frame_ = platform::create_window({"test_frame", "Frame", platform::style_mdi_frame, {0, 0, 600, 400}});
    editor_ = platform::create_window({"test_frame", "Editor", 0, {0, 0, 300, 200}});
    ASSERT_TRUE(build_menu_bars(frame_, editor_));
  }
  void TearDown() override {
    reset_menus();
    textout_hooks = {};
    platform::reset_for_tests();
    ccl_fixture::TearDown();
  }
  static platform::Menu submenu(int position) { return platform::submenu_at(frame_menu, position); }
  static bool grey_entry(int position) {
    return platform::item_state(frame_menu, position, platform::By::position).grey;
  }

  platform::Window frame_;
  platform::Window editor_;
};

TEST(shortcut_text, RegistersOnlyKeysTheRulesName) {
  struct row {
    const char* text;
    const char* shown;  // empty: nothing registered
    int key;
    int flags;
  };
  const row rows[] = {
      {"^Q", "Ctrl+Q", 'Q', 1 | 2 | 8},
      {"CtrlQ", "Ctrl+Q", 'Q', 1 | 2 | 8},
      {"Shift+S", "Ctrl+Shift+S", 'S', 1 | 2 | 8 | 4},
      {"AltF4", "Alt+F4", 115, 1 | 2 | 16},
      {"A+X", "Ctrl+Alt+X", 'X', 1 | 2 | 8 | 16},
      {"F2", "F2", 113, 1 | 2},
      {"SF24", "Shift+F24", 135, 1 | 2 | 4},
      {"CF1", "Ctrl+F1", 112, 1 | 2 | 8},
      {"F25", "", 0, 0},
      {"Del", "", 0, 0},
      {"x", "", 0, 0},
      {"Q", "", 0, 0},
  };
  for (const row& r : rows) {
    const auto s = parse_shortcut_text(r.text);
    if (!*r.shown) {
      EXPECT_FALSE(s) << r.text;
      continue;
    }
    ASSERT_TRUE(s) << r.text;
    EXPECT_EQ(s->key, r.key) << r.text;
    EXPECT_EQ(s->flags, r.flags) << r.text;
    EXPECT_EQ(shortcut_display_text(*s), r.shown) << r.text;
  }
}

TEST_F(menu_bar, IdsFollowBuildOrderAndItemsShowTheirShortcuts) {
  // Bar: File, Window, Extra (1), Recent; the missing list's item takes no position.
  ASSERT_EQ(platform::item_count(frame_menu), 4);
  EXPECT_EQ(platform::item_text(frame_menu, 2, platform::By::position), "-x,Extra");
  EXPECT_EQ(menu_command_table[0], "gamma");
  const platform::Menu file = submenu(0);
  ASSERT_EQ(platform::item_count(file), 7);  // six items and the separator before Beta
  EXPECT_EQ(platform::item_text(file, 0, platform::By::position), "&Alpha\tCtrl+Q");
  EXPECT_TRUE(platform::item_state(file, 1, platform::By::position).separator);
  EXPECT_EQ(platform::item_text(file, 2, platform::By::position), "&Beta\tCtrl+Shift+S");
  EXPECT_EQ(platform::item_text(file, 3, platform::By::position), "&Gamma\tAlt+F4");
  EXPECT_EQ(platform::item_text(file, 4, platform::By::position), "Del");
  EXPECT_EQ(platform::item_text(file, 5, platform::By::position), "F25");
  EXPECT_EQ(platform::item_text(file, 6, platform::By::position), "at");
  EXPECT_EQ(platform::item_state(file, 0, platform::By::position).id, 2u);
  EXPECT_EQ(platform::item_state(file, 6, platform::By::position).id, 7u);
  // Window 8-9, the 21 recent items 10-30, the shortcut-only F5 31, the editor's Undo 32.
  EXPECT_EQ(menu_command_count, 32);
  const std::vector<shortcut_record> frame_keys = {
      {1 | 2 | 8, 'Q', 2}, {1 | 2 | 8 | 4, 'S', 3}, {1 | 2 | 16, 115, 4}, {1 | 2, 116, 31}};
  EXPECT_EQ(frame_shortcuts, frame_keys);
  EXPECT_EQ(editor_menu_base, 32);
  EXPECT_EQ(editor_shortcuts, (std::vector<shortcut_record>{{1 | 2 | 8, 'Z', 1001}}));
  EXPECT_STREQ(menu_command_text(1001), "gamma");
  EXPECT_STREQ(menu_command_text(31), "gamma");
  EXPECT_EQ(window_menu_index, 1);
}

TEST_F(menu_bar, TheTwentyFirstRecentItemGetsAnIdButNoItem) {
  const platform::Menu recent = submenu(3);
  // The separator, then the twenty slots.
  EXPECT_EQ(platform::item_count(recent), 21);
  EXPECT_TRUE(platform::item_state(recent, 0, platform::By::position).separator);
  EXPECT_EQ(recent_file_slots.size(), 20u);
  EXPECT_STREQ(menu_command_text(30), "open_recent");
  const platform::MenuItemState first = platform::item_state(recent, 1, platform::By::position);
  EXPECT_TRUE(first.grey);  // an empty slot shows only its number, greyed
  EXPECT_EQ(platform::item_text(recent, 1, platform::By::position), "&1 ");
  update_recent_file_menu("lens.len", 1);
  EXPECT_EQ(platform::item_text(recent, 2, platform::By::position), "&2 lens.len");
  EXPECT_FALSE(platform::item_state(recent, 2, platform::By::position).grey);
  update_recent_file_menu("ignored.len", 20);
  EXPECT_EQ(platform::item_count(recent), 21);
}

// The settings file a recent lens's name comes from may have been written by another program
// or damaged: each name shows as plain text, on one line, of a length a menu can show.
TEST_F(menu_bar, RecentLensNamesShowAsPlainText) {
  const platform::Menu recent = submenu(3);
  const std::string long_folder = "/data/" + std::string(100, 'f') + "/designs/cooke.len";
  std::string accented;
  for (int k = 0; k < 2000; ++k) accented += "\xc3\xa9";
  std::string shown_accented;
  for (int k = 0; k < 34; ++k) shown_accented += "\xc3\xa9";
  std::string shown_escapes;
  for (int k = 0; k < 17; ++k) shown_escapes += "\\x1B";
  const struct {
    std::string name;
    int slot;
    std::string shown;
  } rows[] = {
      {"", 0, "&1 "},
      {"lens.len", 0, "&1 lens.len"},
      {"/home/user/lenses/cooke.len", 0, "&1 /home/user/lenses/cooke.len"},
      {"x.len", 11, "&12 x.len"},
      // '&' would mark the item's key and vanish.
      {"R&D.len", 0, "&1 R&&D.len"},
      {"&&&", 1, "&2 &&&&&&"},
      // A tab would begin the shortcut's text, a line end or an escape break the item.
      {"a\tb.len", 0, "&1 a\\x09b.len"},
      {"a\nb.len", 0, "&1 a\\x0Ab.len"},
      {"a\rb.len", 0, "&1 a\\x0Db.len"},
      {"\x1b]0;owned\x07\x1b[2J.len", 0, "&1 \\x1B]0;owned\\x07\\x1B[2J.len"},
      {"\xc2\x9b"
       "1m.len",
       0, "&1 \\xC2\\x9B1m.len"},
      {"del\x7f.len", 0, "&1 del\\x7F.len"},
      // A byte that is no UTF-8, and a letter that is.
      {"lat\xe9.len", 0, "&1 lat\\xE9.len"},
      {"caf\xc3\xa9.len", 0, "&1 caf\xc3\xa9.len"},
      // Too long: the start gives way, at a folder boundary where one is left, never within
      // a character or an escaped byte.
      {long_folder, 0, "&1 .../designs/cooke.len"},
      {std::string(3000, 'x') + ".len", 0, "&1 ..." + std::string(65, 'x') + ".len"},
      {accented, 0, "&1 ..." + shown_accented},
      {std::string(1000, '\x1b'), 0, "&1 ..." + shown_escapes},
  };
  for (const auto& row : rows) {
    update_recent_file_menu(row.name.c_str(), row.slot);
    const int position = row.slot + 1;
    EXPECT_EQ(platform::item_text(recent, position, platform::By::position), row.shown) << row.shown;
    EXPECT_EQ(platform::item_state(recent, position, platform::By::position).grey, row.name.empty()) << row.shown;
    EXPECT_EQ(platform::item_count(recent), 21) << row.shown;
  }
}

TEST_F(menu_bar, ASubmenuWhoseItemsAreAllDisabledIsGreyed) {
  ccl_flag_clear(flag_text_has_lines);
  ccl_menus_stale = 1;
  update_menu_states(1);
  EXPECT_TRUE(grey_entry(1));   // Window: alpha and beta refused
  EXPECT_FALSE(grey_entry(0));  // File keeps gamma
  EXPECT_TRUE(platform::item_state(submenu(0), 3, platform::By::command).grey);
  ccl_flag_set(flag_text_has_lines);
  update_menu_states(1);
  EXPECT_FALSE(grey_entry(1));
  EXPECT_FALSE(platform::item_state(submenu(0), 3, platform::By::command).grey);
  EXPECT_EQ(ccl_menus_stale, 0);
  // While no command may be chosen the frame's entries are greyed, and come back as shown.
  main_loop_running = 1;
  update_menu_states(0);
  EXPECT_TRUE(grey_entry(0));
  EXPECT_FALSE(grey_entry(1)) << "the window menu stays while the main loop runs";
  update_menu_states(1);
  EXPECT_FALSE(grey_entry(0));
}

TEST_F(menu_bar, ShortcutsOfGreyedItemsAreSwallowedExceptTheClipboardKeys) {
  ccl_flag_clear(flag_text_has_lines);
  ccl_menus_stale = 1;
  update_menu_states(1);
  textout_hooks.command_edit_text = [](int* start, int* end) {
    *start = edit_start;
    *end = edit_end;
    return command_edit;
  };
  textout_hooks.set_command_edit = [](const char* text, int start, int end) {
    command_edit = text;
    edit_start = start;
    edit_end = end;
  };
  const platform::Message ctrl_q = key('Q', platform::modifier_control);
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, ctrl_q), 1);
  EXPECT_TRUE(chosen().empty());
  // Ctrl+Shift+S names beta, greyed: swallowed; the copy key of a greyed item still copies.
  frame_shortcuts.push_back({1 | 2 | 8, 'C', 2});
  frame_shortcuts.push_back({1 | 2 | 8, 'X', 2});
  frame_shortcuts.push_back({1 | 2 | 8, 'V', 2});
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, key('C', platform::modifier_control)), 1);
  EXPECT_EQ(platform::clipboard_text(), "hello");
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, key('X', platform::modifier_control)), 1);
  EXPECT_EQ(command_edit, " world");
  edit_start = edit_end = 6;
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, key('V', platform::modifier_control)), 1);
  EXPECT_EQ(command_edit, " worldhello");
  EXPECT_TRUE(chosen().empty());

  // Enabled and shortcut-only commands reach the frame; wrong modifiers match nothing.
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, key(115, platform::modifier_alt)), 1);
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, key(116, 0)), 1);
  EXPECT_EQ(chosen(), (std::vector<int>{4, 31}));
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, key(116, platform::modifier_shift)), 0);
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, key('Q', platform::modifier_control | platform::modifier_alt)), 0);
  platform::Message up = key('Q', platform::modifier_control);
  up.code = platform::msg_key_up;
  EXPECT_EQ(match_shortcut(frame_, frame_shortcuts, up), 0);
}

TEST_F(menu_bar, MenuCommandsWaitForTheMainLoopAndNotDuringAQuestion) {
  run_menu_command("gamma");
  ASSERT_TRUE(pending_command);
  EXPECT_EQ(*pending_command, "gamma");
  EXPECT_EQ(ccl_dialog_mode, 2);  // the command runs in its dialog form when it has one
  pending_command.reset();
  ccl_dialog_mode = 0;
  interaction_active = 1;
  run_menu_command("gamma");
  EXPECT_FALSE(pending_command);
  interaction_active = 0;
  run_menu_command("");
  EXPECT_FALSE(pending_command);
}

TEST_F(menu_bar, AMissingMenuListKeepsTheOldMenus) {
  const platform::Menu before = frame_menu;
  write_messages(true, "rtmsgs.amo", {{-97, 0, "no_such_menu"}, {-87, 2, "The menu bar definition is missing."}});
  ASSERT_EQ(amo_load_messages(), 0);
  rebuild_menu_bar();
  EXPECT_EQ(frame_menu, before);
  EXPECT_EQ(menu_command_count, 32);
}

}  // namespace

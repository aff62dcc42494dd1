// The switch items of the Window menu: each shows its switch's state by its check mark,
// whether the item itself flips the switch or the preference is set some other way.

#include <gtest/gtest.h>

#include "Platform/Menu.h"
#include "ccl/runtime_startup.h"
#include "lens/lens_constants.h"
#include "../recording_sink.h"
#include "lens/preference_effects.h"
#include "lens/preferences.h"
#include "qt_test_environment.h"
#include "shell/main_loop.h"
#include "shell/switch_preferences.h"

namespace {

class switch_menu : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_EQ(pref_store_layout(), 0);
    preference_effects.apply_switch_preference = apply_switch_preference;
    text_menu_items[0] = {pref_debug_mode, 0, "Debug mode"};
    text_menu_items[1] = {pref_show_status_bar, 0, "Status bar"};
    text_menu_item_count = 2;
    set_pref_bool(pref_show_status_bar, 1);
    menu = platform::create_popup_menu();
    add_switch_menu_items(menu);
    main_loop_running = 1;
  }
  void TearDown() override {
    main_loop_running = 0;
    platform::destroy_menu(menu);
    reset_switch_preferences();
    ccl_reset_startup();
    install_recording_sink();
    free_pref_store();
    PlatformTest::TearDown();
  }
  bool checked(int entry) const {
    return platform::item_state(menu, static_cast<std::uint32_t>(switch_item_base + entry), platform::By::command)
        .checked;
  }
  platform::Menu menu;
};

TEST_F(switch_menu, ItemsFollowTheirSwitches) {
  // Built from the switches as they stand: debug off, status bar on.
  EXPECT_FALSE(checked(0));
  EXPECT_TRUE(checked(1));
  struct row {
    const char* what;
    void (*act)();
    bool debug, status_bar;
  };
  const row rows[] = {
      {"the debug item turns debug mode on", [] { run_switch_menu_item(switch_item_base); }, true, true},
      {"the status-bar item hides the bar", [] { run_switch_menu_item(switch_item_base + 1); }, true, false},
      {"a typed preference moves the check mark", [] { set_pref_bool(pref_debug_mode, 0); }, false, false},
      {"the debug item again", [] { run_switch_menu_item(switch_item_base); }, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    r.act();
    EXPECT_EQ(pref_bool(pref_debug_mode) != 0, r.debug);
    EXPECT_EQ(pref_bool(pref_show_status_bar) != 0, r.status_bar);
    EXPECT_EQ(checked(0), r.debug);
    EXPECT_EQ(checked(1), r.status_bar);
  }
  // Ids past the items are the menu's ordinary commands.
  EXPECT_FALSE(run_switch_menu_item(switch_item_base + 2));
}

}  // namespace

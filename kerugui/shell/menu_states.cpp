#include "ccl/ccl.h"
#include "shell/button_bar.h"
#include "shell/main_loop.h"
#include "shell/menu_bar.h"

namespace {

constexpr std::uint8_t shown_bit = 64;
constexpr int counted_mask = 63;

// The position of a pop-up entry in its parent: a maximized child adds its system-menu
// entry at the left of the frame's bar only.
int entry_position(const submenu_record& r) {
  return r.position + (r.parent_index < 0 && r.parent == frame_menu ? mdi_maximized_offset : 0);
}

// One more disabled item in submenu index; a submenu whose items are all disabled counts as
// one disabled item of its own parent.
void count_disabled(int index) {
  while (index >= 0 && index < static_cast<int>(submenu_table.size())) {
    submenu_record& r = submenu_table[index];
    if (r.enabled_count == 0) return;
    // The counts are compared without the shown bit, which the item count loses while
    // the entry is greyed.
    const int counted = (r.enabled_count & counted_mask) + 1;
    const int items = r.item_count & counted_mask;
    if (counted > items) return;
    r.enabled_count = static_cast<std::uint8_t>(shown_bit + counted);
    if (counted != items) return;
    r.enabled_count = 0;
    index = r.parent_index;
  }
}

void refresh_from_rules() {
  for (menu_item_record& item : menu_item_records) {
    const std::uint8_t enabled = ccl_check_rule(item.rule) == 0 ? 1 : 0;
    if (enabled != item.enabled) {
      item.enabled = enabled;
      platform::enable_item(item.menu, item.id, platform::By::command, enabled != 0);
    }
    if (!enabled) count_disabled(item.submenu);
  }
  for (int i = 0; i < static_cast<int>(submenu_table.size()); ++i) {
    submenu_record& r = submenu_table[i];
    const bool wanted = (r.enabled_count & shown_bit) != 0;
    const bool shown = (r.item_count & shown_bit) != 0;
    if (wanted != shown || i < top_submenu_count) {
      r.item_count = static_cast<std::uint8_t>(wanted ? r.item_count | shown_bit : r.item_count & ~shown_bit);
      platform::enable_item(r.parent, entry_position(r), platform::By::position, wanted);
    }
    r.enabled_count = shown_bit;
  }
  refresh_button_states();
  ccl_menus_stale = 0;
  menu_bar_enabled = 1;
}

}  // namespace

void update_menu_states(int state) {
  if (state == 1 && ccl_menus_stale) {
    refresh_from_rules();
    return;
  }
  if (state == menu_bar_enabled) return;
  for (int i = 0; i < top_submenu_count && i < static_cast<int>(submenu_table.size()); ++i) {
    const submenu_record& r = submenu_table[i];
    if (r.parent == editor_menu) continue;
    if (state == 0) {
      if (i == window_menu_index && main_loop_running) continue;
      platform::enable_item(r.parent, entry_position(r), platform::By::position, false);
    } else if (r.item_count & shown_bit) {
      platform::enable_item(r.parent, entry_position(r), platform::By::position, true);
    }
  }
  menu_bar_enabled = state;
}

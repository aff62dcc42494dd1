// The editor window's own menu bar and its close button.

#include "shell/editor_window.h"

#include "Platform/MessageBox.h"
#include "Platform/Messages.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/lensfiles.h"
#include "shell/menu_bar.h"
#include "shell/slot_windows.h"
#include "textout/textout.h"

void run_editor_menu_item(std::uintptr_t param) {
  int id = platform::low_word(param);
  if (id > editor_shortcut_offset - 1 && editor_menu_base > 0) id += editor_menu_base - editor_shortcut_offset;
  run_menu_command(menu_command_text(id), preset_not_run, menu_item_name(id));
}

void close_editor_window() {
  // A Yes saves at once: never inside a question still waiting for its answer or over a
  // command's argument sheet, as a menu's command is not run then either.
  if (menu_commands_held()) {
    platform::beep();
    return;
  }
  if (editor_text_settled() == 0) show_window_slot(0, editor_slot);
}

#pragma once
// The editor window's own menu bar and its close button.

#include <cstdint>

// An item of the editor's menu bar, or an editor shortcut (a command above 1000).
void run_editor_menu_item(std::uintptr_t param);
// The close button and Alt+F4: typed text that no file holds is not dropped unasked.
void close_editor_window();

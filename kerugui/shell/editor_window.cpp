// The editor window's own menu bar and its close button.

#include "shell/editor_window.h"

#include <string>

#include "Platform/MessageBox.h"
#include "Platform/Messages.h"
#include "Platform/RegularFile.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/menu_bar.h"
#include "shell/program_hooks.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

constexpr int message_editor_changed = -3689;
constexpr const char* save_and_close = "editor_save_close";

// The text differs from the file the editor is named for, or, unnamed, it holds any.
bool editor_text_unsaved() {
  const std::string text = editor_text_without_cr();
  if (!ccl_flag_test(flag_editor_file_named)) return !text.empty();
  const char* path = pref_string(pref_edit_file);
  std::string saved;
  if (!path || !platform::read_regular_file(path, saved)) return !text.empty();
  std::erase(saved, '\r');
  return saved != text;
}

int ask_editor_changed() {
  // Its yes saves and its No drops the text: with no one there to answer, Cancel keeps both.
  const platform::BoxStyle style{platform::Buttons::yes_no_cancel, platform::Icon::question, 0, true, true};
  return platform::message_box(window_table[editor_slot].window, msg_text(message_editor_changed),
                               program_hooks.program_title, style);
}

}  // namespace

void run_editor_menu_item(std::uintptr_t param) {
  int id = platform::low_word(param);
  if (id > editor_shortcut_offset - 1 && editor_menu_base > 0) id += editor_menu_base - editor_shortcut_offset;
  run_menu_command(menu_command_text(id));
}

void close_editor_window() {
  if (editor_text_unsaved()) {
    const int answer = ask_editor_changed();
    if (answer == platform::answer_yes) {
      run_menu_command(save_and_close);
      return;
    }
    if (answer != platform::answer_no) return;
  }
  show_window_slot(0, editor_slot);
}

int editor_text_settled_at_exit() {
  if (!window_slot_shown(editor_slot) || !editor_text_unsaved()) return 0;
  const int answer = ask_editor_changed();
  if (answer == platform::answer_no) return 0;
  if (answer != platform::answer_yes) return status_cancelled;
  // The save is a command of its own inside the quit that asked.
  const int status = [] {
    const ccl_call_scope asking;
    return ccl_execute_string("editor_save", 0);
  }();
  if (status != 0) return status;
  // Still unsaved: the file dialog of an unnamed text was cancelled.
  return editor_text_unsaved() ? status_cancelled : 0;
}

// Window captions carry state: the frame the program and the lens, each text and
// graphics window its number, its own title and the mark of the current window.

#include <optional>

#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "shell/main_loop.h"
#include "shell/program_hooks.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

constexpr int message_held = -218;
constexpr int message_lens_changed = -3827;

std::optional<std::string> queued_frame_title;
std::optional<std::string> queued_editor_title;
// Titles queued since the main loop last applied them.
bool frame_title_waiting = false;
bool editor_title_waiting = false;

bool graphics_slot(int slot) { return slot >= 7 && slot <= 38; }

// Steps 5 and 6: the number caption with the slot's own title, or the title alone when it
// begins with the at sign.
std::string numbered_caption(int slot) {
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  if (s.title.starts_with('@')) return s.title.substr(1);
  std::string caption;
  if (graphics_slot(slot)) {
    caption = gfx_window_name(slot - gfx_slot_offset);
  } else if (slot == first_text_slot || slot == second_text_slot) {
    caption = text_window_name(slot);
  }
  if (!s.title.empty()) caption += caption.empty() ? s.title : " - " + s.title;
  if (graphics_slot(slot) && gfx_windows[static_cast<size_t>(slot - gfx_slot_offset)].held)
    caption += msg_text(message_held);
  if (graphics_slot(slot) && gfx_windows[static_cast<size_t>(slot - gfx_slot_offset)].lens_stale)
    caption += msg_text(message_lens_changed);
  return caption;
}

}  // namespace

void set_window_slot_title(int slot, int mark) {
  if (slot < 0 || slot >= window_slot_count) return;
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  if (!s.window || slot == last_graphics_slot) return;
  std::string caption;
  if (slot == frame_slot) {
    caption = program_hooks.program_title ? program_hooks.program_title : "";
    if (queued_frame_title) caption += " - " + *queued_frame_title;
  } else if (slot == editor_slot) {
    caption = text_window_name(print_editor);
    if (queued_editor_title) caption += " - " + *queued_editor_title;
  } else if (slot == command_slot) {
    caption = sheet_level_titles();
  } else {
    caption = numbered_caption(slot);
  }
  // The preview window is never the current graphics window of the menus: it takes no mark.
  if (mark && slot != frame_slot && slot != command_slot && slot != preview_slot && !s.title.starts_with('@'))
    caption += " *";
  platform::set_window_title(s.window, caption);
}

void queue_window_titles(const char* frame_title, const char* editor_title) {
  if (frame_title && window_slot_exists(0)) {
    queued_frame_title = frame_title;
    frame_title_waiting = true;
    if (!main_loop_running) apply_queued_titles();
  }
  if (editor_title && window_slot_exists(editor_slot)) {
    queued_editor_title = editor_title;
    editor_title_waiting = true;
    if (!main_loop_running) apply_queued_titles();
  }
}

void apply_queued_titles() {
  if (frame_title_waiting) set_window_slot_title(0, 0);
  if (editor_title_waiting) set_window_slot_title(editor_slot, 0);
  frame_title_waiting = false;
  editor_title_waiting = false;
}

void reset_window_titles() {
  queued_frame_title.reset();
  queued_editor_title.reset();
  frame_title_waiting = false;
  editor_title_waiting = false;
}

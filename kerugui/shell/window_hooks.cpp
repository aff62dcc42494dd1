// What the print layer and the lens code ask of the windows, answered by the slots.

#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "shell/graphics_windows.h"
#include "shell/kept_sheet_sizes.h"
#include "shell/main_loop.h"
#include "shell/shell_windows.h"
#include "shell/message_line.h"
#include "shell/slot_windows.h"
#include "shell/window_popup_menus.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

// One text slot and one graphics slot can carry the mark at the same time, since each kind is
// compared with its own current window. Slots outside both kinds get 0.
int current_mark(int slot) {
  if (slot == first_text_slot || slot == second_text_slot) return slot == current_text_window ? 1 : 0;
  // The range is half-open: last_graphics_slot itself is not treated as a graphics slot.
  if (slot >= first_graphics_slot && slot < last_graphics_slot)
    return slot - gfx_slot_offset == gfx_output_window ? 1 : 0;
  return 0;
}

void show_slot(int slot) { show_window_slot(1, slot); }
void hide_slot(int slot) { show_window_slot(0, slot); }

bool slot_shown(int slot) { return window_slot_shown(slot) != 0; }

// A null title leaves the stored text alone, but the caption is still set again, so such a call
// refreshes the current mark.
void title_slot(int slot, const char* title) {
  if (title) set_window_slot_title_text(slot, title);
  set_window_slot_title(slot, current_mark(slot));
}

// Resizes the text window, without moving it, so that its text area holds columns x rows.
void size_for_text(int slot, int columns, int rows) {
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  const text_area* a = area_record(slot);
  if (!s.window || !a) return;
  // A count of 0 keeps the area's present number of columns or rows, so a caller can change one
  // dimension alone.
  if (columns == 0) columns = a->visible_columns;
  if (rows == 0) rows = a->visible_rows;
  const platform::Point client = window_size_for_text(a->char_width, a->char_height, columns, rows);
  const platform::Rect outer = platform::window_rect(s.window);
  const platform::Rect inner = platform::client_rect(s.window);
  // Outer minus inner size is what the borders and caption take. With an outer width of 420, an
  // inner width of 400 and text needing 500, the window becomes 520 wide. The height also adds the
  // slot's strip.
  const int width = client.x + outer.width() - inner.width();
  const int height = client.y + s.strip_height + outer.height() - inner.height();
  if (width == outer.width() && height == outer.height()) return;
  platform::move_window(s.window, {outer.left, outer.top, outer.left + width, outer.top + height});
}

void editor_text_changed() {
  // Without an edit control there is nothing to update; editor_text then answers from the output
  // text instead.
  if (const platform::Window edit = window_table[editor_slot].child_window)
    platform::set_control_text(edit, editor_output_text());
}

std::string editor_text() {
  const platform::Window edit = window_table[editor_slot].child_window;
  return edit ? platform::control_text(edit) : editor_output_text();
}

// Gives zero-based first and last line numbers, or -1 for both when there is no control or the
// selection is empty.
std::pair<int, int> editor_selected_lines() {
  const platform::Window edit = window_table[editor_slot].child_window;
  if (!edit) return {-1, -1};
  const std::pair<int, int> s = platform::edit_selection(edit);
  if (s.first == s.second) return {-1, -1};
  const std::string text = platform::control_text(edit);
  // Positions count characters; every line feed is one, whatever came before it.
  int first = 0;
  int last = 0;
  int position = 0;
  for (std::size_t i = 0; i < text.size() && position < s.second; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // UTF-8 continuation bytes belong to a character already counted, so they do not advance the
    // position.
    if ((c & 0xC0) == 0x80) continue;
    if (c == '\n') {
      // A line feed before the selection moves both line numbers; one inside it moves only the
      // last.
      if (position < s.first) ++first;
      ++last;
    }
    // A lead byte of F0 or more starts a four-byte character, which counts as two positions, like
    // a UTF-16 surrogate pair.
    position += c >= 0xF0 ? 2 : 1;
  }
  return {first, last};
}

void show_editor(const char* file_name) {
  editor_text_changed();
  show_window_slot(1, editor_slot);
  queue_window_titles(nullptr, file_name ? file_name : "");
}

// The slider window is slot 6 of the table: a child of the frame's client, shown and placed
// as the other slots are. It is made when first used, after the start placed the others, so
// it takes its stored placement then.
void show_slider_slot(platform::Window window, int show) {
  // Must be read before the next line stores the window, or the first use would go unnoticed and
  // the placement would be skipped.
  const bool first = !window_table[slider_slot].window;
  window_table[slider_slot].window = window;
  if (first) place_slot_window(slider_slot);
  show_window_slot(show, slider_slot);
}

bool slider_input_busy() { return interaction_active != 0; }

}  // namespace

void install_window_hooks() {
  slider_window_show_hook = show_slider_slot;
  // Reads main_window at each call, so the hook follows the frame even if it changes after
  // installation.
  slider_window_frame_hook = [] { return main_window; };
  slider_input_busy_hook = slider_input_busy;
  textout_hooks.show_window_slot = show_slot;
  textout_hooks.hide_window_slot = hide_slot;
  text_window_menu_hook = do_window_menu_choice;
  textout_hooks.window_shown = slot_shown;
  textout_hooks.set_window_slot_title = title_slot;
  textout_hooks.window_size_for_text = size_for_text;
  textout_hooks.bring_to_front = activate_window_slot;
  textout_hooks.editor_text_changed = editor_text_changed;
  textout_hooks.show_editor = show_editor;
  textout_hooks.editor_text = editor_text;
  textout_hooks.editor_selected_lines = editor_selected_lines;
  textout_hooks.frame_window = [] { return main_window; };
  // A slot number outside the table gives no_window instead of indexing past its ends.
  textout_hooks.slot_window = [](int slot) {
    return slot >= 0 && slot < window_slot_count ? window_table[static_cast<std::size_t>(slot)].window
                                                 : platform::no_window;
  };
  install_command_area_hooks();
  preference_effects.queue_window_titles = queue_window_titles;
}

void reset_slot_windows() {
  reset_graphics_windows();
  for (window_slot& s : window_table) {
    // Slot 0's window is spared, also where another slot holds the same handle. The table is reset
    // only after this loop, which needs its handles.
    if (s.window && s.window != window_table[0].window) platform::destroy_window(s.window);
  }
  reset_window_table();
  reset_window_titles();
  reset_kept_sheet_sizes();
  creating_slot = 0;
  active_slot = 0;
  reset_message_line();
}

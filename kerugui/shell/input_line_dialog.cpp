// The one-line input box: a question without a choice list that comes while a window's
// menu or a cell's activation is being handled is answered in a small box at the point of
// the interaction, since the command line belongs to the command that is waiting.

#include "shell/input_line_dialog.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "shell/program_hooks.h"
#include "shell/sheet_level_actions.h"
#include "shell/shell_windows.h"
#include "shell/window_popup_menus.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

constexpr int id_label = 1010;
constexpr int id_field = 1011;
constexpr std::size_t input_line_limit = 255;

// The window whose interaction asks, and the point of it in that window's client.
struct asking_point {
  platform::Window owner;
  platform::Point at;
};

asking_point interaction_point() {
  if (gfx_menu_window > 0) {
    return {window_table[static_cast<std::size_t>(gfx_menu_window + gfx_slot_offset)].child_window, menu_point};
  }
  if (text_menu_active) return {text_areas[menu_text_window == 2 ? 2 : 1].window, menu_point};
  if (text_event_running) {
    const text_area* area = area_record(current_cell.in_heading ? heading_area_number : level_area());
    return {area ? area->window : main_window, cell_client_point(current_cell)};
  }
  return {main_window, {}};
}

// The box in dialog units at the point, kept on the screen.
platform::Rect box_rect(const asking_point& p) {
  const platform::Rect unit = platform::dialog_units_to_pixels({0, 0, 4, 8});
  const platform::Rect size = platform::dialog_units_to_pixels({0, 0, 154, 74});
  const platform::Rect screen = platform::screen_rect();
  platform::Point at = p.owner ? platform::client_to_screen(p.owner, p.at) : p.at;
  at.x = std::max(0, std::min(at.x, screen.width() - size.width()));
  at.y = std::max(0, std::min(at.y, screen.height() - size.height()));
  // Dialog rectangles are given relative to the frame's client in dialog units.
  const platform::Point origin = main_window ? platform::client_to_screen(main_window, {0, 0}) : platform::Point{};
  const int x = (at.x - origin.x) * 4 / std::max(1, unit.width());
  const int y = (at.y - origin.y) * 8 / std::max(1, unit.height());
  return {x, y, x + 154, y + 74};
}

}  // namespace

bool input_box_wanted() {
  return ccl_list_count == 0 && (gfx_menu_window > 0 || text_menu_active || text_event_running);
}

bool input_box_at_cell() { return input_box_wanted() && gfx_menu_window <= 0 && !text_menu_active; }

std::string trim_blanks(const std::string& line) {
  std::size_t first = 0, end = line.size();
  while (first < end && static_cast<unsigned char>(line[first]) < 33) ++first;
  while (end > first && static_cast<unsigned char>(line[end - 1]) < 33) --end;
  return line.substr(first, end - first);
}

std::string trim_input_line(const std::string& line) {
  const std::string text = trim_blanks(line);
  const std::size_t first = !text.empty() && text.front() == '"' ? 1 : 0;
  std::size_t end = text.size();
  if (end > first && text[end - 1] == '"' && !(end - first >= 2 && text[end - 2] == '\\')) --end;
  return text.substr(first, end - first);
}

bool input_line_dialog(const std::string& prompt, const std::string& shown, std::string& answer) {
  std::string line = shown.substr(0, input_line_limit);
  // Headless, typed lines wait in the queue that a modal box's loop would drain: the next
  // dialog answer is what the user types into the box (an empty one cancels it), and no
  // answer takes the text shown, as OK would.
  if (platform::is_headless()) {
    const std::optional<std::string> typed = platform::next_dialog_answer();
    if (typed && typed->empty()) {
      std::fprintf(stderr, "Input box: %s -> cancelled\n", prompt.c_str());
      return false;
    }
    answer = trim_input_line(typed ? typed->substr(0, input_line_limit) : line);
    std::fprintf(stderr, "Input box: %s -> %s\n", prompt.c_str(), answer.c_str());
    return true;
  }
  const asking_point point = interaction_point();
  platform::DialogTemplate box;
  box.title = program_hooks.program_title ? program_hooks.program_title : "";
  box.rect = box_rect(point);
  box.items = {
      {platform::ControlKind::static_text, id_label, prompt, {7, 7, 147, 27}},
      {platform::ControlKind::edit, id_field, "", {7, 30, 147, 42}},
      {platform::ControlKind::default_button, platform::id_ok, "OK", {30, 52, 75, 66}},
      {platform::ControlKind::push_button, platform::id_cancel, "Cancel", {80, 52, 125, 66}},
  };
  const int result = platform::run_dialog(
      box, point.owner,
      [&line](platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
        if (code == platform::msg_init_dialog) {
          platform::set_item_text(w, id_field, line);
          return 1;
        }
        if (code == platform::msg_command && platform::low_word(param) == platform::id_ok) {
          line = platform::item_text(w, id_field).substr(0, input_line_limit);
          platform::end_dialog(w, platform::id_ok);
          return 1;
        }
        return 0;
      });
  if (result != platform::id_ok) return false;
  answer = trim_input_line(line);
  return true;
}

#include "shell/dialog_extra_buttons.h"

#include <algorithm>

#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "ccl/ccl.h"
#include "textout/textout.h"

dialog_extra_buttons parse_extra_buttons(const std::string& text) {
  dialog_extra_buttons b;
  const std::size_t tilde = text.find('~');
  const std::string parts[2] = {text.substr(0, tilde), tilde == std::string::npos ? "" : text.substr(tilde + 1)};
  for (int k = 0; k < 2; ++k) {
    const std::size_t semicolon = parts[k].find(';');
    if (semicolon == std::string::npos || parts[k].size() - semicolon - 1 > dialog_extra_command_limit) continue;
    b.present[k] = true;
    b.label[k] = parts[k].substr(0, semicolon);
    b.command[k] = parts[k].substr(semicolon + 1);
  }
  return b;
}

bool place_extra_buttons(const dialog_extra_buttons& b, const std::function<int(const std::string&)>& extent, int q,
                         int y, int& width, platform::Rect rect[2]) {
  if (b.present[0] && b.present[1]) {
    const int wider = std::max(extent(b.label[0]), extent(b.label[1]));
    if (width < 2 * wider + 60) width = 2 * wider + 62;
    const int x = (width - (2 * wider + 48) + 12) / 2;
    rect[0] = platform::rect_of_size(x, y, wider + 24, 7 * q);
    rect[1] = platform::rect_of_size(x + wider + 36, y, wider + 24, 7 * q);
    return true;
  }
  for (int k = 0; k < 2; ++k) {
    if (!b.present[k]) continue;
    const int e = extent(b.label[k]);
    rect[k] = platform::rect_of_size((width - e) / 2, y, e + 24, 7 * q);
    return true;
  }
  return false;
}

platform::Rect dialog_beside_sheet(const platform::Rect& dialog, const platform::Rect& sheet,
                                   const platform::Rect& work) {
  const bool overlaps =
      dialog.left < sheet.right && sheet.left < dialog.right && dialog.top < sheet.bottom && sheet.top < dialog.bottom;
  if (!overlaps) return dialog;
  const int left = sheet.left - work.left > work.right - sheet.right ? sheet.left - dialog.width() : sheet.right;
  return platform::rect_of_size(left, sheet.top, dialog.width(), dialog.height());
}

void press_extra_button(dialog_extra_buttons& b, int k, platform::Window button) {
  b.used |= 1 << k;
  // The command may end the dialog's owner's state; run a copy.
  const std::string line = b.command[k];
  ccl_execute_string(line.c_str(), 0);
  if (!ccl_command_text_available(line.c_str())) platform::enable_window(button, false);
}

void test_extra_buttons(dialog_extra_buttons& b, const platform::Window button[2], bool level_closed) {
  for (int k = 0; k < 2; ++k) {
    if (!button[k]) continue;
    const bool usable = ccl_command_text_available(b.command[k].c_str());
    if (level_closed && usable && !platform::is_window_enabled(button[k])) b.used &= ~(1 << k);
    platform::enable_window(button[k], usable);
  }
}

namespace {

// Moves a shown top-level window so that its outer rectangle, frame included, is r: a move
// places the rectangle inside the frame, which window_rect then counts.
void move_outer(platform::Window w, const platform::Rect& r) {
  platform::move_window(w, r);
  const platform::Rect got = platform::window_rect(w);
  if (got == r) return;
  platform::move_window(
      w, {2 * r.left - got.left, 2 * r.top - got.top, 2 * r.right - got.right, 2 * r.bottom - got.bottom});
}

}  // namespace

bool extra_buttons_follow_level(dialog_extra_buttons& b, platform::Window dialog, const platform::Window button[2],
                                bool opened, const platform::Rect* sheet) {
  if (!dialog || !platform::is_window_visible(dialog)) return false;
  if (opened && b.used == 0) return false;
  bool moved = false;
  if (opened && sheet) {
    const platform::Rect now = platform::window_rect(dialog);
    const platform::Rect placed = dialog_beside_sheet(now, *sheet, platform::screen_rect());
    moved = !(placed == now);
    if (moved) move_outer(dialog, placed);
  }
  test_extra_buttons(b, button, !opened);
  return moved;
}

void close_extra_button_levels(const dialog_extra_buttons& b) {
  const int used = (b.used & 1) + (b.used >> 1 & 1);
  if (used == 0 || sheet_level != b.level + used) return;
  if (used == 1) request_level_action_109();
  else request_level_action(used);
}

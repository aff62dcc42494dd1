#include "shell/picture_buttons.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "shell/help_topics.h"
#include "shell/slot_windows.h"
#include "shell/tool_buttons.h"

namespace {

constexpr int picture_border = 4;
// Without any picture the buttons are this size, enough for "OK" and "Help" in the GUI
// font; a longer text widens them.
constexpr int default_width = 40;
constexpr int default_height = 17;
constexpr platform::Colour face_colour = platform::rgb(240, 240, 240);
constexpr platform::Colour highlight_colour = platform::rgb(255, 255, 255);
constexpr platform::Colour frame_colour = platform::rgb(100, 100, 100);

struct picture_button {
  platform::Window button;
  button_picture face;
};
// Buttons live as long as the program: their records stay where they are.
std::deque<picture_button> picture_buttons;

const picture_button* record_of(platform::Window button) {
  const std::intptr_t n = platform::user_data(button);
  if (n < 1 || n > static_cast<std::intptr_t>(picture_buttons.size())) return nullptr;
  const picture_button& b = picture_buttons[static_cast<std::size_t>(n - 1)];
  return b.button == button ? &b : nullptr;
}

// A frame one pixel wide: light top and left, dark bottom and right; reversed when pushed.
void draw_frame(platform::DeviceContext& dc, platform::Rect r, bool pushed) {
  const platform::Brush light{false, pushed ? frame_colour : highlight_colour};
  const platform::Brush dark{false, pushed ? highlight_colour : frame_colour};
  dc.fill_rect({r.left, r.top, r.right, r.top + 1}, light);
  dc.fill_rect({r.left, r.top, r.left + 1, r.bottom}, light);
  dc.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, dark);
  dc.fill_rect({r.right - 1, r.top, r.right, r.bottom}, dark);
}

}  // namespace

bool run_strip_button(const strip_button_row& row, int id) {
  if (id == row[0].id) accept_command_area();
  else if (id == row[1].id) cancel_command();
  else if (id == row[2].id) command_area_help();
  else return false;
  return true;
}

button_picture load_button_picture(const std::string& picture, const std::string& text) {
  button_picture face;
  if (load_button_bitmap(picture, face.picture)) face.file = picture + ".bmp";
  else face.picture = button_label_bitmap(text);
  return face;
}

platform::Point picture_button_size(const std::vector<button_picture>& faces, int most_height) {
  int width = 0;
  int height = 0;
  for (const button_picture& f : faces) {
    if (f.file.empty()) continue;
    width = std::max(width, f.picture.width() + picture_border);
    height = std::max(height, f.picture.height() + picture_border);
  }
  if (width == 0) {
    width = default_width;
    height = default_height;
  }
  for (const button_picture& f : faces) {
    if (f.file.empty()) width = std::max(width, f.picture.width() + picture_border);
  }
  return {width, std::min(height, most_height)};
}

platform::Window create_picture_button(platform::Window parent, int id, platform::Rect r, const button_picture& face,
                                       const std::string& tooltip) {
  platform::ControlSpec spec;
  spec.kind = platform::ControlKind::owner_drawn_button;
  spec.parent = parent;
  spec.id = id;
  spec.rect = r;
  spec.text = tooltip;
  const platform::Window button = platform::create_control(spec);
  if (!button) return button;
  picture_buttons.push_back({button, face});
  platform::set_user_data(button, static_cast<std::intptr_t>(picture_buttons.size()));
  platform::set_tooltip(button, tooltip);
  return button;
}

void draw_picture_button(std::intptr_t extra) {
  const auto& item = *reinterpret_cast<const platform::DrawItem*>(extra);
  item.dc->fill_rect(item.rect, platform::Brush{false, face_colour});
  const picture_button* b = record_of(item.control);
  if (!b) return;
  const platform::Bitmap& picture = b->face.picture;
  const int shift = item.pressed ? 1 : 0;
  item.dc->draw_bitmap(picture, {(item.rect.width() - picture.width()) / 2 + shift,
                                 (item.rect.height() - picture.height()) / 2 + shift});
  // Flat at rest; raised under the mouse, sunken while pushed.
  if (item.pressed || item.hot) draw_frame(*item.dc, item.rect, item.pressed);
}

void describe_picture_buttons(platform::Window strip) {
  for (const picture_button& b : picture_buttons) {
    if (platform::parent_window(b.button) != strip) continue;
    const platform::Rect r = platform::window_rect(b.button);
    std::fprintf(stderr, "  %d: %d,%d %dx%d %s \"%s\"\n", platform::control_id(b.button), r.left, r.top, r.width(),
                 r.height(), b.face.file.empty() ? "label" : b.face.file.c_str(), platform::tooltip(b.button).c_str());
  }
}

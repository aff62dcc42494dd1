// The slider window: one strip (panel) per slider with its caption, value, step control,
// step text and value scroll bar. The panels pass their scroll events and wheel turns to
// the slider records.
#include <algorithm>

#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/gfx_window.h"
#include "graphics/sliders.h"
#include "lens/lens.h"

void (*slider_window_show_hook)(platform::Window window, int show) = nullptr;
platform::Window (*slider_window_frame_hook)() = nullptr;
bool (*slider_input_busy_hook)() = nullptr;

namespace {

constexpr const char* window_class = "VovOvo_ctl";
constexpr const char* panel_class = "keru_slider_panel";
constexpr int message_title = -172;
constexpr int default_width = 500;
constexpr int panel_height = 26;
constexpr int value_width = 96;
constexpr int step_control_width = 14;
constexpr int step_width = 96;
constexpr int margin = 4;
// The user may narrow the window to this width, no further.
constexpr int least_width = 365;

platform::Window the_window;
bool window_shown = false;

int slider_of_panel(platform::Window panel) { return static_cast<int>(platform::user_data(panel)) - 1; }

slider_record* record(int slider) {
  if (slider < 0 || slider >= slider_capacity) return nullptr;
  return &slider_records[static_cast<size_t>(slider)];
}

// Wheel turns move by a line with the slow-wheel preference, else by a page; forward
// towards larger positions.
void wheel(int slider, std::uintptr_t param) {
  const int delta = static_cast<std::int16_t>(param >> 16);
  if (delta == 0) return;
  const bool slow = pref_bool(pref_slow_mouse_wheel) != 0;
  const int code = delta > 0 ? (slow ? 1 : 3) : (slow ? 0 : 2);
  slider_on_scroll(slider, code, 0, 0);
}

std::intptr_t panel_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  const int slider = slider_of_panel(w);
  switch (code) {
    case platform::msg_horizontal_scroll:
      slider_on_scroll(slider, static_cast<int>(param & 0xFFFF), static_cast<int>(param >> 16), 0);
      return 0;
    case platform::msg_vertical_scroll: {
      // The step control's arrows: the upper one multiplies the step by ten.
      const int c = static_cast<int>(param & 0xFFFF);
      if (c == platform::scroll_line_up || c == platform::scroll_line_down)
        slider_on_scroll(slider, 0, 0, c == platform::scroll_line_up ? 1 : -1);
      return 0;
    }
    case platform::msg_wheel: wheel(slider, param); return 0;
    case platform::msg_size: slider_show_caption(slider); return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

std::intptr_t window_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case platform::msg_close: slider_hide_all(); return 0;
    case platform::msg_wheel: {
      const int y = platform::point_y(extra);
      for (int i = 0; i < slider_capacity; ++i) {
        const slider_record& s = slider_records[static_cast<size_t>(i)];
        if (s.key == 0 || !platform::is_window_visible(s.panel)) continue;
        const platform::Rect r = platform::window_rect(s.panel);
        if (y >= r.top && y < r.bottom) wheel(i, param);
      }
      return 0;
    }
    case platform::msg_size: {
      const int width = platform::point_x(extra);
      for (int i = 0; i < slider_capacity; ++i) {
        const slider_record& s = slider_records[static_cast<size_t>(i)];
        if (s.key != 0 && s.panel) slider_panel_place(i, platform::window_rect(s.panel).top, width);
      }
      return 0;
    }
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

void create_panel(int i) {
  slider_record& s = slider_records[static_cast<size_t>(i)];
  platform::CreateParams p;
  p.class_name = panel_class;
  p.style = platform::style_child;
  p.parent = the_window;
  p.rect = {0, i * panel_height, default_width, (i + 1) * panel_height};
  s.panel = platform::create_window(p);
  platform::show_window(s.panel, platform::show_hide);
  platform::set_user_data(s.panel, i + 1);
  auto control = [&](platform::ControlKind kind, int id) {
    return platform::create_control({kind, s.panel, id, "", {0, 0, 10, 10}, 0});
  };
  s.caption_label = control(platform::ControlKind::static_text, 0);
  s.value_label = control(platform::ControlKind::static_text, 0);
  s.step_control = control(platform::ControlKind::vertical_scroll_bar, slider_control_base + i);
  s.step_label = control(platform::ControlKind::static_text, 0);
  s.scroll_bar = control(platform::ControlKind::horizontal_scroll_bar, slider_control_base + i);
  platform::set_user_data(s.step_control, slider_control_base + i);
  platform::set_user_data(s.scroll_bar, slider_control_base + i);
  // The step control only reports its arrows; its range keeps both of them active.
  platform::set_scroll_info(s.step_control, {0, 2, 1, 1});
}

}  // namespace

platform::Window slider_window() {
  if (the_window && platform::is_window(the_window)) return the_window;
  platform::register_class({window_class, &window_procedure, 0, platform::rgb(240, 240, 240), false});
  platform::register_class({panel_class, &panel_procedure, 0, platform::rgb(240, 240, 240), false});
  platform::CreateParams p;
  p.class_name = window_class;
  p.title = msg_text(message_title);
  p.rect = platform::rect_of_size(250, 460, default_width, panel_height);
  // A child of the frame's client, with its own caption and sizing border, as the
  // graphics windows it serves.
  if (const platform::Window frame = slider_window_frame_hook ? slider_window_frame_hook() : platform::no_window) {
    p.style = platform::style_mdi_child;
    p.parent = frame;
  }
  the_window = platform::create_window(p);
  slider_window_fit(default_width, panel_height);
  for (int i = 0; i < slider_capacity; ++i) create_panel(i);
  return the_window;
}

// Once the shell keeps the window as its slot 6, the slot's shown flag is the one answer.
bool slider_window_shown() { return gfx_window_shown_hook ? gfx_window_shown_hook(0) : window_shown; }

int slider_panel_height() { return panel_height; }

void slider_panel_place(int slider, int y, int width) {
  slider_record* s = record(slider);
  if (!s || !s->panel) return;
  platform::move_window(s->panel, {0, y, width, y + panel_height});
  const int text_top = (panel_height - 16) / 2;
  int x = margin;
  const int caption_width =
      platform::stock_font(platform::StockFont::gui).text_width(platform::control_text(s->caption_label)) + 6;
  platform::move_window(s->caption_label, {x, text_top, x + caption_width, text_top + 16});
  x += caption_width + margin;
  platform::move_window(s->value_label, {x, text_top, x + value_width, text_top + 16});
  x += value_width;
  platform::move_window(s->step_control, {x, 1, x + step_control_width, panel_height - 1});
  x += step_control_width + margin;
  platform::move_window(s->step_label, {x, text_top, x + step_width, text_top + 16});
  x += step_width + margin;
  platform::move_window(s->scroll_bar, {x, text_top, std::max(width - margin, x + 40), text_top + 16});
}

void slider_panel_show(int slider, bool show) {
  slider_record* s = record(slider);
  if (s && s->panel) platform::show_window(s->panel, show ? platform::show_normal : platform::show_hide);
}

void slider_panel_caption(int slider, const std::string& caption) {
  slider_record* s = record(slider);
  if (!s || !s->caption_label) return;
  platform::set_control_text(s->caption_label, caption);
  slider_panel_place(slider, platform::window_rect(s->panel).top, platform::client_rect(the_window).width());
}

void slider_panel_step_control(int slider, bool show) {
  slider_record* s = record(slider);
  if (s && s->step_control) platform::show_window(s->step_control, show ? platform::show_normal : platform::show_hide);
}

void slider_panel_texts(int slider, const std::string& value_text, const std::string& step_text) {
  slider_record* s = record(slider);
  if (!s || !s->value_label) return;
  platform::set_control_text(s->value_label, value_text);
  platform::set_control_text(s->step_label, step_text);
  platform::update_window(s->panel);
}

void slider_panel_thumb(int slider, int lo, int hi, int position) {
  slider_record* s = record(slider);
  if (!s || !s->scroll_bar) return;
  // A page of one keeps every position lo..hi reachable by the thumb; page steps are the
  // record's own.
  platform::set_scroll_info(s->scroll_bar, {lo, hi, 1, position});
}

int slider_panel_thumb_position(int slider) {
  const slider_record* s = record(slider);
  return s && s->scroll_bar ? platform::scroll_info(s->scroll_bar).position : 0;
}

int slider_panel_range_high(int slider) {
  const slider_record* s = record(slider);
  return s && s->scroll_bar ? platform::scroll_info(s->scroll_bar).maximum : 0;
}

void slider_window_fit(int width, int height) {
  platform::settle_geometry(the_window);
  const platform::Rect outer = platform::window_rect(the_window);
  const platform::Rect client = platform::client_rect(the_window);
  const int outer_width = width + outer.width() - client.width();
  const int outer_height = height + outer.height() - client.height();
  // The height stays that of the panels whoever sizes the window: the user's frame, the
  // placement beside the graphics windows.
  platform::set_size_limits(the_window, {std::min(least_width, outer_width), outer_height},
                            {std::max(platform::screen_rect().width(), outer_width), outer_height});
  platform::move_window(the_window, platform::rect_of_size(outer.left, outer.top, outer_width, outer_height));
  platform::settle_geometry(the_window);
}

void slider_window_show(bool show) {
  if (!the_window) return;
  window_shown = show;
  show ? ccl_flag_set(flag_slider_window_shown) : ccl_flag_clear(flag_slider_window_shown);
  if (slider_window_show_hook) {
    slider_window_show_hook(the_window, show ? 1 : 0);
    return;
  }
  platform::show_window(the_window, show ? platform::show_normal : platform::show_hide);
}

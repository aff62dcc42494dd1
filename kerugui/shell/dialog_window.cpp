#include "shell/dialog_window.h"

#include <algorithm>

#include "Platform/Application.h"
#include "Platform/DeviceContext.h"
#include "Platform/Placement.h"
#include "Platform/Window.h"

namespace {

platform::ControlKind platform_kind(dialog_control_kind k) {
  switch (k) {
    case dialog_control_kind::label: return platform::ControlKind::static_text;
    case dialog_control_kind::group_box: return platform::ControlKind::group_box;
    case dialog_control_kind::field: return platform::ControlKind::edit;
    case dialog_control_kind::drop_down: return platform::ControlKind::drop_down_list;
    case dialog_control_kind::radio: return platform::ControlKind::radio_button;
    case dialog_control_kind::default_button: return platform::ControlKind::default_button;
    case dialog_control_kind::button: break;
  }
  return platform::ControlKind::push_button;
}

}  // namespace

dialog_metrics gui_dialog_metrics() {
  const platform::Font font = platform::stock_font(platform::StockFont::gui);
  const platform::TextMetrics tm = font.metrics();
  dialog_metrics m;
  m.char_width = tm.average_char_width;
  m.char_height = tm.height;
  m.edge = platform::system_metric(platform::SystemMetric::edge);
  m.scroll_width = platform::system_metric(platform::SystemMetric::scroll_bar_width);
  m.extent = [font](const std::string& s) { return font.text_width(s); };
  return m;
}

platform::Rect centred_dialog_rect(const dialog_layout& layout, platform::Window frame) {
  const int border = platform::system_metric(platform::SystemMetric::frame);
  const int width = layout.client_width + 2 * border;
  const int height = layout.client_height + platform::system_metric(platform::SystemMetric::caption) + 2 * border;
  const platform::Rect area = platform::mdi_client_rect(frame);
  const platform::Point origin = platform::mdi_client_origin(frame);
  // Centred over the frame's client, and wholly on the screen however small that is (a
  // headless run has no screen of its own: there the frame's client stands for it).
  const platform::Rect centred =
      platform::rect_of_size(origin.x + std::max(0, (area.width() - width) / 2),
                             origin.y + std::max(0, (area.height() - height) / 2), width, height);
  return platform::is_headless() ? centred : platform::pulled_inside(centred, platform::screen_rect());
}

void create_dialog_controls(platform::Window dialog, const dialog_layout& layout, const platform::KeyFilter& keys) {
  const platform::Font font = platform::stock_font(platform::StockFont::gui);
  for (const dialog_control& c : layout.controls) {
    std::uint32_t style = c.disabled ? std::uint32_t{platform::control_disabled} : 0u;
    if (c.kind == dialog_control_kind::label || c.kind == dialog_control_kind::group_box)
      style |= platform::control_no_prefix;
    if (c.kind == dialog_control_kind::radio) style |= platform::control_manual_check;
    if (c.kind == dialog_control_kind::field) style |= platform::control_border;
    const platform::Window w = platform::create_control({platform_kind(c.kind), dialog, c.id, c.text, c.rect, style});
    platform::set_control_font(w, font);
    if (c.kind == dialog_control_kind::drop_down) {
      for (const auto& [text, value] : c.items)
        platform::set_list_item_data(w, platform::add_list_item(w, text), value);
      platform::set_list_selection(w, c.selected);
    }
    if (c.kind == dialog_control_kind::radio) platform::set_checked(w, c.checked);
    if (c.kind != dialog_control_kind::label && c.kind != dialog_control_kind::group_box)
      platform::set_key_filter(w, keys);
  }
}

bool dialog_field_answers(platform::Window field) {
  const auto [start, end] = platform::edit_selection(field);
  return start == 0 && end > start;
}

void focus_dialog_control(platform::Window w, dialog_control_kind kind) {
  if (!w) return;
  platform::set_focus(w);
  if (kind == dialog_control_kind::field) platform::set_edit_selection(w, 0, -1);
}

#include "graphics/list_items.h"

#include <array>

#include "graphics/gfx_state.h"

namespace {

int payload_words(int code, int value) {
  switch (code) {
    case gfx_item_viewport: return 4;
    case gfx_item_text_settings: return value == 0 ? 4 : 0;
    case gfx_item_text: return 2 + value;
    case gfx_item_markers: return 1 + 2 * value;
    case gfx_item_dots:
    case gfx_item_polyline: return 2 * value;
    case gfx_item_plot_text: return value;
    case gfx_item_rotated_text: return 4 + value;
    case gfx_item_gl_list: return value == 1 ? 9 : 1;
    default: return 0;
  }
}

std::array<unsigned, gfx_window_count> dumped_versions{};

}  // namespace

const char* gfx_item_name(int code) {
  switch (code) {
    case gfx_item_colour: return "colour";
    case gfx_item_viewport: return "viewport";
    case gfx_item_text_settings: return "text_settings";
    case gfx_item_text: return "text";
    case gfx_item_markers: return "markers";
    case gfx_item_dots: return "dots";
    case gfx_item_equal_scale: return "equal_scale";
    case gfx_item_fill_viewport: return "fill_viewport";
    case gfx_item_polyline: return "polyline";
    case gfx_item_plot_text: return "plot_text";
    case gfx_item_rotated_text: return "rotated_text";
    case gfx_item_line_style: return "line_style";
    case gfx_item_fill_colour: return "fill_colour";
    case gfx_item_gl_list: return "gl_list";
    default: return "damaged";
  }
}

bool gfx_list_well_formed(const std::int16_t* words, std::size_t n) {
  std::size_t at = 0;
  while (at < n && words[at] != 0) {
    const int word = words[at++];
    const int code = word & 0x7800;
    const int value = word & 0x7FF;
    // The sign bit belongs to no item, code 0 is only the terminator, 0x7800 is unused.
    if (word < 0 || code == 0 || code > gfx_item_gl_list) return false;
    if (code == gfx_item_polyline && value > gfx_pending_capacity) return false;
    at += static_cast<std::size_t>(payload_words(code, value));
  }
  return at + 1 == n;
}

std::vector<gfx_list_item> gfx_list_items(const graphics_window_record& w) {
  std::vector<gfx_list_item> items;
  if (!w.list_start) return items;
  int at = 0;
  while (at < w.list_end && w.list_start[at] != 0) {
    const int word = w.list_start[at++];
    gfx_list_item item{word & 0x7800, word & 0x7FF, {}};
    const int n = payload_words(item.code, item.value);
    for (int k = 0; k < n && at < w.list_end; ++k) item.payload.push_back(w.list_start[at++]);
    items.push_back(std::move(item));
  }
  return items;
}

std::string gfx_dump_changed_lists() {
  std::string out;
  for (int n = 1; n < gfx_window_count; ++n) {
    const graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
    if (w.list_version == dumped_versions[static_cast<size_t>(n)]) continue;
    dumped_versions[static_cast<size_t>(n)] = w.list_version;
    if (!w.attached) continue;
    out += "gfx " + std::to_string(n) + ":\n";
    for (const gfx_list_item& item : gfx_list_items(w)) {
      out += gfx_item_name(item.code);
      out += ' ' + std::to_string(item.value);
      for (int v : item.payload) out += ' ' + std::to_string(v);
      out += '\n';
    }
  }
  return out;
}

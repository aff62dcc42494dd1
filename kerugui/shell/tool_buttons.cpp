#include "shell/tool_buttons.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <new>

#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "shell/bmp_decode.h"
#include "shell/button_bar.h"
#include "shell/picture_buttons.h"
#include "shell/graphics_windows.h"
#include "shell/main_loop.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

std::vector<tool_button> button_table;
std::array<std::pair<int, int>, button_set_count> button_set_range;
std::vector<std::string> tooltip_first;
std::vector<std::string> tooltip_second;
int tool_button_count = 0;

namespace {

// Set while one rebuild of every strip has loaded the sets: the strips before the first that
// gets a button leave the count at 0, and each would load (and draw) every set again.
bool sets_loaded_in_rebuild = false;

constexpr int message_set_prefix = -128;
constexpr int message_bitmap_refused = -3671;
constexpr int label_height = 14;
constexpr int small_button_height = 15;  // lower pictures make buttons of their own size
constexpr int picture_border = 4;
constexpr int command_area_gap = 4;  // between the command area and the buttons beside it
constexpr platform::Colour button_face = platform::rgb(240, 240, 240);
constexpr platform::Colour button_text = platform::rgb(0, 0, 0);

struct cached_bitmap {
  std::string name;
  platform::Bitmap bitmap{1, 1};
  bool usable = false;  // a refused or missing file is remembered too, so it is reported once
};
// Newest first, kept until the program ends.
std::list<cached_bitmap> button_bitmap_cache;

// The button whose press started its command: the click that ends the same press runs
// nothing more. The next press of any button forgets it.
platform::Window started_by_press;

// Item names marked by tool_slot_mark_items, which the current list points to.
std::vector<std::string> marked_item_names;

bool has_strip(int slot) {
  return (slot >= frame_slot && slot <= command_slot) || (slot >= first_graphics_slot && slot <= last_graphics_slot);
}

platform::Bitmap to_bitmap(const decoded_bitmap& d) {
  platform::Bitmap b(d.width, d.height);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      b.image().setPixel(x, y, 0xFF000000u | d.pixels[static_cast<std::size_t>(y) * d.width + x]);
  return b;
}

// The embossed look of a button whose command is not available: every pixel lightened
// towards the button face by its darkness.
platform::Bitmap greyed_copy(const platform::Bitmap& b) {
  platform::Bitmap g = b;
  QImage& image = g.image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int luminance = (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100;
      const int v = 128 + luminance / 2;
      image.setPixel(x, y, qRgb(v, v, v));
    }
  return g;
}

cached_bitmap load_uncached(const std::string& name) {
  cached_bitmap entry{name};
  if (name.size() > button_bitmap_name_limit) {
    msg_print(message_bitmap_refused, {name, "the name is longer than 47 characters"});
    return entry;
  }
  const std::string path = public_directory + "/bin/bma/" + name + ".bmp";
  std::string bytes;
  if (const int refused = read_user_file(path, bytes)) {
    if (refused == msg_not_regular_file) msg_print(message_bitmap_refused, {name, "it is not a regular file"});
    return entry;
  }
  decoded_bitmap decoded;
  const std::string why = decode_bmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), decoded);
  if (!why.empty()) {
    msg_print(message_bitmap_refused, {name, why});
    return entry;
  }
  entry.bitmap = to_bitmap(decoded);
  entry.usable = true;
  return entry;
}

// One item of a set: "[-]name[,tooltip]" and its command line.
tool_button make_button(const std::string& item_name, const std::string& command) {
  tool_button b;
  const std::size_t comma = item_name.find(',');
  std::string name = item_name.substr(0, comma);
  const bool right_group = !name.empty() && name[0] == '-';
  if (right_group) name.erase(0, 1);
  platform::Bitmap picture(1, 1);
  if (load_button_bitmap(name, picture)) {
    b.bitmap = picture;
    const bool small = picture.height() < small_button_height;
    b.width = picture.width() + (small ? 0 : picture_border);
    b.height = picture.height() + (small ? 0 : picture_border);
  } else {
    b.undrawn_label = name;
    b.width = button_label_width(name);
    b.height = label_height;
  }
  if (right_group) b.width = -b.width;
  if (comma != std::string::npos) {
    const std::string tip = item_name.substr(comma + 1);
    const std::size_t split = tip.find("~~");
    if (split == std::string::npos) {
      b.label = tip;
    } else {
      b.tooltip = static_cast<int>(tooltip_first.size());
      tooltip_first.push_back(tip.substr(0, split));
      tooltip_second.push_back(tip.substr(split + 2));
    }
  }
  b.command = command;
  return b;
}

void reload_sets() {
  tool_button_count = std::abs(tool_button_count);
  for (int slot = 0; slot < window_slot_count; ++slot) {
    if (button_bars[static_cast<std::size_t>(slot)].button_count > 0) set_button_item(-1, slot, {}, {}, nullptr, -1);
  }
  button_table.clear();
  tooltip_first.clear();
  tooltip_second.clear();
  tool_button_count = 0;
  button_set_range.fill({0, 0});
  const std::string prefix = msg_text(message_set_prefix);
  for (int set = 1; set < button_set_count; ++set) {
    const int list = ccl_find_list((prefix + std::to_string(set)).c_str(), 0);
    if (list < 0) continue;
    ccl_load_list(list);
    const int first = static_cast<int>(button_table.size());
    for (int i = 0; i < ccl_list_count; ++i) {
      const char* name = ccl_list[static_cast<std::size_t>(i)].name ? ccl_list[static_cast<std::size_t>(i)].name : "";
      const char* text = ccl_list[static_cast<std::size_t>(i)].text ? ccl_list[static_cast<std::size_t>(i)].text : name;
      button_table.push_back(make_button(name, text));
    }
    button_set_range[static_cast<std::size_t>(set)] = {first, static_cast<int>(button_table.size())};
  }
}

platform::Window create_button(const window_slot& s, int index, platform::Rect r, int id) {
  platform::ControlSpec spec;
  spec.kind = platform::ControlKind::owner_drawn_button;
  spec.parent = s.strip_window;
  spec.id = id;
  spec.rect = r;
  const platform::Window button = platform::create_control(spec);
  platform::set_user_data(button, index + 1);
  const tool_button& b = button_table[static_cast<std::size_t>(index)];
  if (b.tooltip < 0) platform::set_tooltip(button, b.label);
  return button;
}

// The command window's buttons flank its command area: the widest row of ordinary buttons
// sets the room left of it; "-" buttons go right of it.
int command_area_left(const window_slot& s) {
  int widest = 0;
  int row = 0;
  for (const std::int8_t byte : s.tool_slots) {
    if (byte == 0) break;
    if (byte < 0) row = 0;
    const auto [first, end] = button_set_range[static_cast<std::size_t>(std::abs(static_cast<int>(byte)))];
    for (int index = first; index < end; ++index) {
      const tool_button& b = button_table[static_cast<std::size_t>(index)];
      if (b.width >= 0) row += b.width + (b.height < small_button_height ? 1 : 0);
    }
    widest = std::max(widest, row);
  }
  return widest > 0 ? widest + command_area_gap : 0;
}

int lay_out(int slot) {
  window_slot& s = window_table[static_cast<std::size_t>(slot)];
  const bool frame = slot == frame_slot;
  const bool command = slot == command_slot;
  // The frame's strip follows the tool-strip switch; the other windows' follow their sets.
  const bool wanted = !frame || pref_bool(pref_show_toolbar);
  const int first_top = frame ? 3 : command ? 2 : 1;
  const int row_gap = slot == first_text_slot || slot == second_text_slot ? 2 : command ? -1 : 0;
  const int left = command ? command_area_left(s) : 0;
  const int right_group = left + (command ? command_area_width() + command_area_gap : 0);
  int x = 0;
  int row_top = first_top;
  int tallest = 0;
  int rightmost = 0;
  // The buttons right of the command area go with its right end: placed from it.
  const int area_end = left + command_area_width();
  std::vector<std::pair<platform::Window, platform::Rect>> right_of_area_buttons;
  // Sets that are named but hold no buttons leave no strip: the window keeps its client.
  bool any_button = false;
  for (const std::int8_t byte : s.tool_slots) {
    if (byte == 0 || !wanted) break;
    // A new row begins below the last one that holds buttons.
    if (byte < 0) {
      x = 0;
      if (tallest > 0) row_top += tallest + row_gap;
      tallest = 0;
    }
    bool right_of_area = false;
    const auto [first, end] = button_set_range[static_cast<std::size_t>(std::abs(static_cast<int>(byte)))];
    for (int index = first; index < end; ++index) {
      const tool_button& b = button_table[static_cast<std::size_t>(index)];
      any_button = true;
      if (!s.strip_window) s.strip_window = create_strip_window(slot);
      // A second set with "-" buttons in the row goes on after the first one's.
      if (command && b.width < 0 && !right_of_area) {
        x = std::max(x, right_group);
        right_of_area = true;
      }
      const int width = std::abs(b.width);
      tallest = std::max(tallest, b.height);
      const int id = button_bars[static_cast<std::size_t>(slot)].button_count + first_button_id;
      const platform::Rect r = platform::rect_of_size(x, row_top + tallest - b.height, width, b.height);
      const platform::Window button = create_button(s, index, r, id);
      if (right_of_area) right_of_area_buttons.emplace_back(button, platform::rect_of_size(x - area_end, r.top, width, b.height));
      if (const int status = set_button_item(0, slot, button, s.strip_window, b.command.c_str(), index); status != 0)
        return status;
      const bool enabled =
          button_bars[static_cast<std::size_t>(slot)].buttons[static_cast<std::size_t>(id - first_button_id)].enabled !=
          0;
      platform::enable_window(button, enabled);
      tool_button_state_changed(button, enabled);
      x += width + (b.height < small_button_height ? 1 : 0);
      rightmost = std::max(rightmost, x);
      ++tool_button_count;
    }
  }
  int height = any_button ? row_top + tallest + 1 : 0;
  if (frame && any_button) height += 1;
  const int old_height = s.strip_height;
  if (command) {
    height = std::max(any_button ? height + 3 : 0, command_area_height());
    place_command_area(left, std::move(right_of_area_buttons));
  }
  s.strip_height = height;
  if (frame) {
    if (s.strip_window) platform::set_frame_strip(s.window, s.strip_window, height);
    return 0;
  }
  if (command) {
    // The command window keeps its spreadsheet's room (it grows by what the strip grew)
    // and is wide enough for the buttons right of its command area.
    const int frame_width = 2 * platform::system_metric(platform::SystemMetric::frame);
    s.min_width = std::max(rightmost, left + command_area_width()) + frame_width;
    const platform::Rect outer = platform::window_rect(s.window);
    const int wide = std::max(outer.width(), s.min_width);
    if (height != old_height || wide != outer.width()) {
      platform::move_window(s.window, {outer.left, outer.top, outer.left + wide, outer.bottom + height - old_height});
      platform::settle_geometry(s.window);
    }
  }
  const platform::Rect client = platform::client_rect(s.window);
  if (s.strip_window) platform::move_window(s.strip_window, {0, 0, client.width(), s.strip_height});
  platform::send_message(s.window, platform::msg_size, platform::size_restored,
                         platform::pack_point(client.width(), client.height()));
  return 0;
}

void draw_button(const platform::DrawItem& item) {
  const int index = static_cast<int>(platform::user_data(item.control)) - 1;
  if (index < 0 || index >= static_cast<int>(button_table.size())) return;
  tool_button& b = button_table[static_cast<std::size_t>(index)];
  if (b.undrawn_label) {
    b.bitmap = button_label_bitmap(*b.undrawn_label);
    b.undrawn_label.reset();
  }
  if (item.disabled && !b.greyed_made) {
    b.greyed = greyed_copy(b.bitmap);
    b.greyed_made = true;
  }
  const platform::Bitmap& picture = item.disabled ? b.greyed : b.bitmap;
  item.dc->fill_rect(item.rect, platform::Brush{false, button_face});
  // A button whose press started its command stays pushed while the command asks.
  const int shift = item.pressed || item.control == pressed_button_window ? 1 : 0;
  item.dc->draw_bitmap(picture, {(item.rect.width() - picture.width()) / 2 + shift,
                                 (item.rect.height() - picture.height()) / 2 + shift});
}

}  // namespace

int button_label_width(const std::string& name) {
  platform::Bitmap probe(1, 1);
  platform::DeviceContext dc(&probe.image());
  dc.select_font(platform::stock_font(platform::StockFont::gui));
  return dc.text_width(name) + picture_border;
}

platform::Bitmap button_label_bitmap(const std::string& name) {
  platform::Bitmap b(button_label_width(name), label_height, button_face);
  platform::DeviceContext dc(&b.image());
  dc.select_font(platform::stock_font(platform::StockFont::gui));
  dc.set_text_colour(button_text);
  dc.set_background_mode(platform::BackgroundMode::transparent);
  dc.text_out({2, 1}, name);
  return b;
}

bool load_button_bitmap(const std::string& name, platform::Bitmap& out) {
  auto found = std::find_if(button_bitmap_cache.begin(), button_bitmap_cache.end(),
                            [&](const cached_bitmap& c) { return c.name == name; });
  if (found == button_bitmap_cache.end()) {
    button_bitmap_cache.push_front(load_uncached(name));
    found = button_bitmap_cache.begin();
  }
  out = found->usable ? found->bitmap : platform::Bitmap(1, 1);
  return found->usable;
}

int build_tool_buttons(int slot) {
  if (!has_strip(slot) || !window_table[static_cast<std::size_t>(slot)].window) return 0;
  try {
    if (tool_button_count <= 0 && !sets_loaded_in_rebuild) reload_sets();
    if (button_bars[static_cast<std::size_t>(slot)].button_count > 0 ||
        button_bars[static_cast<std::size_t>(slot)].button_text.empty()) {
      if (const int status = set_button_item(-1, slot, {}, {}, nullptr, -1); status != 0) return status;
    }
    return lay_out(slot);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
}

void rebuild_all_tool_buttons() {
  tool_button_count = -std::abs(tool_button_count);
  for (int slot = 0; slot < window_slot_count; ++slot) {
    if (!has_strip(slot) || !window_table[static_cast<std::size_t>(slot)].window) continue;
    const int status = build_tool_buttons(slot);
    if (status == 0) sets_loaded_in_rebuild = true;
    else msg_report_error(status);
  }
  sets_loaded_in_rebuild = false;
}

const char* tooltip_text(int index, int state) {
  if (index < 0 || index >= static_cast<int>(tooltip_first.size())) return nullptr;
  return (state ? tooltip_first : tooltip_second)[static_cast<std::size_t>(index)].c_str();
}

namespace {

// A press in a text or graphics window's strip makes that window current, as a press in its
// client does: what the button runs (a question of the window's button sets, a drawing)
// acts on the window the button belongs to.
void make_strip_window_current(int slot) {
  const int n = slot - gfx_slot_offset;
  if (slot == first_text_slot || slot == second_text_slot) {
    activate_window_slot(slot);
    if (slot != current_text_window) select_text_window(slot);
  } else if (slot >= first_graphics_slot && n <= last_menu_window) {
    activate_window_slot(slot);
    if (n != current_gfx_window) select_graphics_window(n, 0, 0, 0, 0);
  }
}

}  // namespace

bool tool_strip_message(int slot, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  // The command strip's own controls have ids of their own beside the buttons'.
  const auto is_button = [slot](int id) {
    return slot >= 0 && slot < window_slot_count && id >= first_button_id &&
           id < first_button_id + button_bars[static_cast<std::size_t>(slot)].button_count;
  };
  if (code == platform::msg_draw_item && is_button(static_cast<int>(param))) {
    draw_button(*reinterpret_cast<const platform::DrawItem*>(extra));
    return true;
  }
  if (code == platform::msg_command && is_button(platform::low_word(param))) {
    const int id = platform::low_word(param);
    const platform::Window button =
        button_bars[static_cast<std::size_t>(slot)].buttons[static_cast<std::size_t>(id - first_button_id)].button;
    // A notice from a button since destroyed (its strip was rebuilt) is not the new one's.
    if (static_cast<std::uint32_t>(extra) != button.id) return true;
    if ((param >> 16) == platform::notify_pressed) {
      started_by_press = platform::no_window;
      if (interaction_active != 0) return true;
      make_strip_window_current(slot);
      if (run_button_command_line(slot, id) != 0) started_by_press = button;
      return true;
    }
    if ((param >> 16) != platform::notify_clicked) return true;
    if (button == started_by_press) {
      started_by_press = platform::no_window;
      return true;
    }
    run_button_command(slot, id);
    return true;
  }
  return false;
}

int button_sets_slot(int kind) {
  int slot = frame_slot;
  if (kind == 2) slot = current_text_window;
  else if (kind == 3) slot = current_gfx_window + gfx_slot_offset;
  return has_strip(slot) ? slot : -1;
}

void tool_slot_mark_items(int kind) {
  const int slot = button_sets_slot(kind);
  // While no graphics window is current no set counts as shown.
  const std::array<std::int8_t, 8> none{};
  const auto& bytes = slot >= 0 ? window_table[static_cast<std::size_t>(slot)].tool_slots : none;
  // The sets after a 0 byte are not shown (the layout stops there): they are not checked.
  const auto shown_end = std::find(bytes.begin(), bytes.end(), 0);
  std::vector<std::string> names(static_cast<std::size_t>(ccl_list_count));
  for (int i = 0; i < ccl_list_count; ++i) {
    std::string& name = names[static_cast<std::size_t>(i)];
    name = ccl_list[static_cast<std::size_t>(i)].name ? ccl_list[static_cast<std::size_t>(i)].name : "";
    // A name too short to hold the mark is left as it is.
    if (name.size() < 6) continue;
    const int set = ccl_item_number(i);
    const bool shown =
        std::any_of(bytes.begin(), shown_end, [set](std::int8_t b) { return std::abs(static_cast<int>(b)) == set; });
    name[5] = shown ? '*' : '~';
  }
  marked_item_names = std::move(names);
  for (int i = 0; i < ccl_list_count; ++i)
    ccl_list[static_cast<std::size_t>(i)].name = marked_item_names[static_cast<std::size_t>(i)].c_str();
  // The list's record keeps its own names: loading it again shows them unmarked.
  ccl_list_loaded = -1;
}

void tool_button_state_changed(platform::Window button, bool enabled) {
  const int index = static_cast<int>(platform::user_data(button)) - 1;
  if (index < 0 || index >= static_cast<int>(button_table.size())) return;
  const tool_button& b = button_table[static_cast<std::size_t>(index)];
  if (b.tooltip >= 0) platform::set_tooltip(button, tooltip_text(b.tooltip, enabled ? 1 : 0));
  platform::invalidate(button);
}

namespace {

void describe_bar_buttons(int slot) {
  const slot_button_bar& bar = button_bars[static_cast<std::size_t>(slot)];
  for (int i = 0; i < bar.button_count; ++i) {
    const button_item& item = bar.buttons[static_cast<std::size_t>(i)];
    const platform::Rect r = platform::window_rect(item.button);
    std::fprintf(stderr, "  %d: %d,%d %dx%d %s \"%s\" -> %s\n", i + first_button_id, r.left, r.top, r.width(),
                 r.height(), item.enabled ? "enabled" : "greyed", platform::tooltip(item.button).c_str(),
                 button_command_text(slot, i));
  }
}

}  // namespace

void describe_tool_buttons() {
  for (int slot = 0; slot < window_slot_count; ++slot) {
    const slot_button_bar& bar = button_bars[static_cast<std::size_t>(slot)];
    if (bar.button_count == 0) continue;
    std::fprintf(stderr, "buttons of window %d: strip height %d, %d of %zu records\n", slot,
                 window_table[static_cast<std::size_t>(slot)].strip_height, bar.button_count, bar.buttons.size());
    describe_bar_buttons(slot);
  }
}

void describe_window_buttons(int slot) {
  if (slot < 0 || slot >= window_slot_count) {
    std::fprintf(stderr, "no window slot %d\n", slot);
    return;
  }
  std::fprintf(stderr, "buttons of window %d:\n", slot);
  describe_bar_buttons(slot);
  if (const platform::Window strip = window_table[static_cast<std::size_t>(slot)].strip_window)
    describe_picture_buttons(strip);
}

void reset_tool_buttons() {
  for (int slot = 0; slot < window_slot_count; ++slot) button_bars[static_cast<std::size_t>(slot)] = {};
  button_table.clear();
  tooltip_first.clear();
  tooltip_second.clear();
  button_set_range.fill({0, 0});
  tool_button_count = 0;
  button_bitmap_cache.clear();
  started_by_press = platform::no_window;
  pressed_button_window = platform::no_window;
  interaction_mode = 0;
}

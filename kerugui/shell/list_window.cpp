#include "shell/list_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/main_loop.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

int list_has_focus = 0;
int chosen_list_item = 0;
int list_first_item = 0;

namespace {

constexpr int list_box_id = 1010;
constexpr int message_list_title = -96;
constexpr int most_rows_shown = 30;
constexpr int least_width = 100;
constexpr int most_page_rows = 36;

// The list item each row of the list box stands for.
std::vector<int> row_items;

window_slot& slot() { return window_table[list_window_slot]; }
platform::Window list_box() { return slot().aux_window; }
bool list_shown() { return slot().shown != 0 && list_box(); }

bool sublist_head(int i) { return ccl_list[i].text && ccl_list[i].text[0] == '$'; }

// The command text goes into the command line; a text ending in "_" waits there, without
// the "_", for the user to complete. True when the text is complete.
bool put_command_text(int item) {
  std::string text = choice_command_text(item);
  const bool complete = text.empty() || text.back() != '_';
  if (!complete) text.pop_back();
  const int end = static_cast<int>(text.size());
  set_command_line_text(text.c_str(), complete ? 0 : end, end);
  return complete;
}

int row_count() { return static_cast<int>(row_items.size()); }

// Row r (from 1) chosen: selected in the list box and its text in the command line.
void choose_row(int r) {
  platform::set_list_selection(list_box(), r - 1);
  put_command_text(row_items[static_cast<std::size_t>(r - 1)]);
  chosen_list_item = r;
}

// A row picked in the list box by the user: a complete text answers at once.
void take_list_row() {
  const int r = platform::list_selection(list_box());
  if (r < 0 || r >= row_count()) return;
  const bool complete = put_command_text(row_items[static_cast<std::size_t>(r)]);
  chosen_list_item = r + 1;
  if (complete) enter_command_line();
}

// The row that the question's default names (1 without one).
int default_row(const char* shown) {
  int index = -1;
  if (shown && *shown) resolve_list_choice(shown, &index);
  const auto at = std::find(row_items.begin(), row_items.end(), index);
  return at == row_items.end() ? 1 : static_cast<int>(at - row_items.begin()) + 1;
}

void repaint_covered_windows(const platform::Rect& list) {
  for (int s = 0; s < window_slot_count; ++s) {
    const window_slot& w = window_table[static_cast<std::size_t>(s)];
    if (s == list_window_slot || !w.shown || !w.window) continue;
    const platform::Rect r = platform::window_rect(w.window);
    const platform::Point origin = platform::client_to_screen(w.window, {0, 0});
    const platform::Rect on_screen{origin.x, origin.y, origin.x + r.width(), origin.y + r.height()};
    if (on_screen.left < list.right && list.left < on_screen.right && on_screen.top < list.bottom &&
        list.top < on_screen.bottom) {
      platform::invalidate(w.window);
    }
  }
}

}  // namespace

int choice_list_first_item() {
  list_first_item = ccl_list_count >= 2 && ccl_list[0].name && ccl_list[0].name[0] == '@' ? 1 : 0;
  return list_first_item;
}

std::string choice_command_text(int i) {
  const char* name = ccl_list[i].name ? ccl_list[i].name : "";
  if (name[0] == '{') {
    if (const char* close = std::strchr(name, '}')) return std::string(name + 1, close);
  }
  return name;
}

std::intptr_t list_window_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, list_window_slot + 1); return 0;
    case platform::msg_size:
      if (list_box()) platform::move_window(list_box(), {0, 0, platform::point_x(extra), platform::point_y(extra)});
      return 0;
    case platform::msg_activate:
      list_has_focus = param == 1 ? 1 : 0;
      if (list_has_focus && list_box()) platform::set_focus(list_box());
      return 0;
    case platform::msg_command: {
      const int note = static_cast<int>(param >> 16);
      if (platform::low_word(param) == list_box_id &&
          (note == platform::notify_selection_changed || note == platform::notify_double_clicked)) {
        take_list_row();
      }
      return 0;
    }
    case platform::msg_close:
      // Closing the list gives up its question, as Cancel does.
      if (interaction_active != 0) cancel_command();
      show_window_slot(0, list_window_slot);
      return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

void build_list_window() {
  window_slot& s = slot();
  if (!s.window) return;
  platform::set_window_title(s.window, msg_text(message_list_title));
  platform::ControlSpec spec;
  spec.kind = platform::ControlKind::list_box;
  spec.parent = s.window;
  spec.id = list_box_id;
  spec.rect = platform::client_rect(s.window);
  s.aux_window = platform::create_control(spec);
  platform::set_control_font(s.aux_window, platform::stock_font(platform::StockFont::fixed));
  platform::set_key_filter(s.aux_window, [](platform::Window, const platform::Message& m) {
    // In the list box Enter takes the chosen row and Esc gives up the question.
    const bool question_key = m.code == platform::msg_key_down && m.modifiers == 0 && interaction_active != 0;
    if (question_key && m.param == platform::key_enter) enter_command_line();
    else if (question_key && m.param == platform::key_escape) cancel_command();
    else if (!route_list_key(m)) return false;
    // The key may have answered the question that the loop waits on.
    platform::post_message(platform::no_window, platform::msg_none);
    return true;
  });
}

void show_choice_list(int show) {
  if (ccl_list_count == 0 || !list_box()) return;
  window_slot& s = slot();
  if (show != 1) {
    if (chosen_list_item != 0 && list_shown()) platform::set_list_selection(list_box(), -1);
    chosen_list_item = 0;
    if (s.shown) {
      const platform::Rect r = platform::window_rect(s.window);
      show_window_slot(0, list_window_slot);
      repaint_covered_windows(r);
    }
    return;
  }
  const platform::Window box = list_box();
  platform::clear_list(box);
  row_items.clear();
  // The rows are measured in the list's font: the widest and one character more, inside
  // the list's border.
  const platform::Font font = platform::stock_font(platform::StockFont::fixed);
  int widest = 0;
  for (int i = choice_list_first_item(); i < ccl_list_count; ++i) {
    if (sublist_head(i)) continue;
    std::string name = skip_item_key(ccl_list[i].name ? ccl_list[i].name : "");
    // A list box shows no pictures: the item's inline text follows its name.
    if (ccl_list[i].inline_text[0]) name = name + "  " + ccl_list[i].inline_text.data();
    platform::add_list_item(box, name);
    row_items.push_back(i);
    widest = std::max(widest, font.text_width(name + " "));
  }
  const int rows = row_count();
  int width = widest + 2 * platform::system_metric(platform::SystemMetric::edge) + 4;
  if (rows > most_rows_shown) width += platform::system_metric(platform::SystemMetric::scroll_bar_width);
  width = std::max(width, least_width);
  const int height = std::min(rows, most_rows_shown) * platform::list_row_height(box) + 2;
  // The list box is the client; the window around it keeps that size: it cannot be resized.
  platform::settle_geometry(s.window);
  const platform::Rect at = platform::window_rect(s.window);
  const platform::Rect client = platform::client_rect(s.window);
  s.min_width = s.max_width = width + at.width() - client.width();
  s.min_height = s.max_height = height + at.height() - client.height();
  platform::set_size_limits(s.window, {s.min_width, s.min_height}, {s.max_width, s.max_height});
  platform::move_window(s.window, platform::rect_of_size(at.left, at.top, s.min_width, s.min_height));
  platform::settle_geometry(s.window);
  platform::set_list_selection(box, rows > 0 ? 0 : -1);
  show_window_slot(1, list_window_slot);
}

void select_list_item(int n, int mode, int run) {
  int item = -1;
  if (mode == 0) {
    if (n >= 1 && n <= row_count()) item = row_items[static_cast<std::size_t>(n - 1)];
  } else if (list_first_item + n - 1 >= 0 && list_first_item + n - 1 < ccl_list_count) {
    item = list_first_item + n - 1;
  }
  if (item < 0) return;
  const bool complete = put_command_text(item);
  chosen_list_item = n;
  if (run && complete) enter_command_line();
}

void clear_list_selection() {
  if (chosen_list_item == 0) return;
  if (list_shown()) platform::set_list_selection(list_box(), -1);
  chosen_list_item = 0;
}

void step_list_selection(int key) {
  if (!list_shown() || row_count() == 0) return;
  const platform::Window box = list_box();
  const int top = platform::list_top_index(box);
  const int page = std::min(row_count(), most_page_rows);
  int target = chosen_list_item;
  if (chosen_list_item == 0) {
    target = (top + page + 1 + top) / 2;
  } else if (chosen_list_item > top && chosen_list_item <= top + page) {
    switch (key) {
      case platform::key_up: target -= 1; break;
      case platform::key_down: target += 1; break;
      case platform::key_page_up: target += 1 - page; break;
      case platform::key_page_down: target += page - 1; break;
      default: break;
    }
  }
  target = std::clamp(target, 1, row_count());
  if (target == chosen_list_item) return;
  if (target <= top) platform::set_list_top_index(box, target - 1);
  choose_row(target);
}

bool list_window_wanted() { return ccl_list_count > 0 && list_box() != platform::no_window; }

int open_choice_list(const char* shown) {
  activate_window_slot(command_slot);
  show_choice_list(1);
  if (row_count() == 0) return 0;
  const int k = default_row(shown);
  platform::set_list_selection(list_box(), k - 1);
  // A long list opens with the default row in its middle third where it can.
  if (row_count() > most_rows_shown) {
    platform::set_list_top_index(list_box(), std::min(row_count() - 29, std::max(k - 14, 1)) - 1);
  }
  // The keyboard stays in the command line, which holds the default as for a typed answer,
  // or without one the text of the row offered, all selected: Enter or OK takes it, typing
  // replaces it, the arrows step from its row.
  if (const platform::Window line = command_line_control()) platform::set_focus(line);
  if (shown && *shown) chosen_list_item = k;
  else choose_row(k);
  return k;
}

bool route_list_key(const platform::Message& m) {
  if (m.code != platform::msg_key_down || interaction_active == 0 || !list_shown()) return false;
  if (m.modifiers & (platform::modifier_control | platform::modifier_alt)) return false;
  const int key = static_cast<int>(m.param);
  if (key != platform::key_up && key != platform::key_down && key != platform::key_page_up &&
      key != platform::key_page_down) {
    return false;
  }
  step_list_selection(key);
  return true;
}

std::string describe_list_window() {
  if (!list_shown()) return {};
  const platform::Window box = list_box();
  std::string out = "list window \"" + platform::window_title(slot().window) + "\" " + std::to_string(row_count()) +
                    " rows, top " + std::to_string(platform::list_top_index(box) + 1);
  const int selected = platform::list_selection(box);
  out += ", selected " +
         (selected >= 0 ? std::to_string(selected + 1) + " " + platform::list_item(box, selected) : "none");
  const platform::Rect client = platform::client_rect(slot().window);
  out += ", " + std::to_string(client.width()) + "x" + std::to_string(client.height());
  out += ", command line \"" + command_line_text(nullptr, nullptr) + "\"\n";
  return out;
}

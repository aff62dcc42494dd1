// Controls inside a window: texts, buttons, edits, combo and list boxes, scroll bars, the
// status bar and tooltips. A control is a window (Window.h works on it: move, show,
// enable, focus, destroy) with an id; it reports to its parent with msg_command, param
// id | notification << 16 and extra the control's handle id. Scroll bars report with
// msg_vertical_scroll / msg_horizontal_scroll, extra the bar's handle id.
#pragma once

#include "Platform/DeviceContext.h"
#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ControlKind {
  static_text,
  push_button,
  default_button,      // pressed by Enter in its dialog
  owner_drawn_button,  // painted by its parent on msg_draw_item
  radio_button,
  check_box,
  group_box,
  edit,  // one line
  multiline_edit,
  combo_box,       // an edit with a list of earlier lines under it
  drop_down_list,  // a choice from a list, no typing
  list_box,
  horizontal_scroll_bar,
  vertical_scroll_bar,
};

enum ControlStyle : std::uint32_t {
  control_hidden = 0x1,  // not shown at creation
  control_disabled = 0x2,
  control_border = 0x4,
  control_read_only = 0x8,
  control_manual_check = 0x10,  // radio and check boxes change only when the program says
  control_group = 0x20,         // this radio button starts a new group
  control_no_prefix = 0x40,     // "&" is shown, not taken as a mnemonic
  control_word_wrap = 0x80,     // a static text breaks into lines at its words to fit its width
  control_white_panel = 0x100,  // a static shown as a white panel with a sunken edge
  control_information_icon = 0x200,  // a static showing the system's information icon
};

enum Notification : std::uint16_t {
  notify_clicked = 0,
  notify_changed = 1,            // the user changed an edit's or a combo's text
  notify_selection_changed = 2,  // another list entry became current
  notify_double_clicked = 3,
  notify_list_opened = 4,
  notify_list_closed = 5,
  notify_focus_gained = 6,
  notify_focus_lost = 7,
  notify_pressed = 8,  // an owner-drawn button went down (its click follows on release)
};

struct ControlSpec {
  ControlKind kind = ControlKind::static_text;
  Window parent;
  int id = 0;
  std::string text;
  Rect rect;  // in the parent's client pixels
  std::uint32_t style = 0;
};

Window create_control(const ControlSpec& spec);
int control_id(Window control);
Window control_of(Window parent, int id);
std::string control_text(Window control);
void set_control_text(Window control, const std::string& text);
void set_control_font(Window control, const Font& font);
// How wide the control draws a text: in the font it has, which is the toolkit's own unless
// set_control_font gave it one. Headless, in whole character cells of that font's size.
int control_text_width(Window control, std::string_view text);

// Buttons.
bool is_checked(Window button);
void set_checked(Window button, bool checked);

// What msg_draw_item points to while an owner-drawn button is painted.
struct DrawItem {
  Window control;
  int id = 0;
  DeviceContext* dc = nullptr;
  Rect rect;
  bool pressed = false;
  bool focused = false;
  bool disabled = false;
  bool hot = false;  // the mouse is over it
};

// Edits. Positions count characters from 0 (a character beyond the basic plane counts
// twice); an end of -1 is the text's end.
void set_edit_limit(Window edit, int characters);
std::pair<int, int> edit_selection(Window edit);
void set_edit_selection(Window edit, int start, int end);
void replace_edit_selection(Window edit, const std::string& text);
bool edit_can_undo(Window edit);
void clear_edit_undo(Window edit);
void undo_edit(Window edit);
// Scrolls a multi-line edit so that the line holding the caret is the first one shown.
void scroll_edit_caret_line_to_top(Window edit);
// Tab stops of a multi-line edit, in dialog units (4 to the average character width).
void set_edit_tab_stops(Window edit, int dialog_units);

// Lists of combo boxes, drop-down lists and list boxes. Indices from 0; -1 is none.
int add_list_item(Window list, const std::string& text);  // at the end; returns its index
int insert_list_item(Window list, int index, const std::string& text);
bool delete_list_item(Window list, int index);
void clear_list(Window list);
int list_count(Window list);
std::string list_item(Window list, int index);
// The first item equal to text, letters compared without regard to case.
int find_list_item(Window list, const std::string& text);
// A number kept with an item (the value a choice stands for).
void set_list_item_data(Window list, int index, std::intptr_t data);
std::intptr_t list_item_data(Window list, int index);
int list_selection(Window list);
void set_list_selection(Window list, int index);
// A list box's first shown row, scrolled there (clamped to what can scroll), and the
// height of its rows in pixels.
int list_top_index(Window list);
void set_list_top_index(Window list, int index);
int list_row_height(Window list);
void show_list(Window combo, bool show);
bool is_list_shown(Window combo);
// A history line of a combo box: the line goes on top, the oldest lines beyond max_lines
// dropped first, so that a line costs the same however long the list is; an equal earlier
// line stays, as the history holds it too. Typing never adds lines by itself.
void add_history_line(Window combo, const std::string& line, int max_lines);

// Scroll bars: a range, a page (the thumb's length) and a position in the range. A
// disabled bar stays shown.
struct ScrollInfo {
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;
  bool operator==(const ScrollInfo&) const = default;
};
void set_scroll_info(Window bar, const ScrollInfo& info);
ScrollInfo scroll_info(Window bar);

// A window's own scroll bars, beside its client area, which becomes that much smaller.
// They report to the window itself, with extra 0. Setting the information of a bar the
// window does not have yet makes it, hidden until shown.
enum class ScrollBarKind { vertical, horizontal };
void set_window_scroll_info(Window w, ScrollBarKind kind, const ScrollInfo& info);
ScrollInfo window_scroll_info(Window w, ScrollBarKind kind);
void show_window_scroll_bar(Window w, ScrollBarKind kind, bool show);
bool is_window_scroll_bar_shown(Window w, ScrollBarKind kind);
void enable_window_scroll_bar(Window w, ScrollBarKind kind, bool enable);

// The status bar at the bottom of a frame. Parts are given by their right edges in
// pixels; -1 reaches to the bar's end.
Window create_status_bar(Window frame, int id);
void set_status_parts(Window bar, const std::vector<int>& right_edges);
std::vector<int> status_parts(Window bar);
void set_status_text(Window bar, int part, const std::string& text);
std::string status_text(Window bar, int part);
struct StatusBorders {
  int horizontal = 0;
  int vertical = 0;
  int between_parts = 2;
};
StatusBorders status_borders(Window bar);

// Sizes of the layer's window parts in pixels, for layouts that add them up.
enum class SystemMetric {
  edge,              // the sunken border of an edit or list, each side
  scroll_bar_width,  // a vertical scroll bar's width
  frame,             // a sizing frame, each side
  caption,           // a window's caption bar
};
int system_metric(SystemMetric m);

// Tooltips of windows and controls; an empty text removes one.
void set_tooltip(Window tool, const std::string& text);
std::string tooltip(Window tool);

// Keys reaching a control go first to its filter; a filter that returns true keeps the
// key from the control. m.code is msg_key_down, msg_system_key_down or msg_key_up, with
// the key in m.param, its character in m.character and the modifiers in m.modifiers.
using KeyFilter = std::function<bool(Window control, const Message& m)>;
void set_key_filter(Window control, KeyFilter filter);

}  // namespace platform

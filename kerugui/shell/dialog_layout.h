#pragma once
// The layout of a dialog of arguments (the run-time dialog box of a command, the
// command-argument dialog of a procedure): the controls of the arguments (fields, drop-down
// lists, radio groups and their labels), the extra buttons and the three standard buttons,
// placed in client pixels from the dialog font's metrics. Pure: dialog_window.h shows it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "shell/dialog_extra_buttons.h"

enum class dialog_value_kind { integer, character, text, real };

// One item of an argument's choice list as the dialog offers it.
struct dialog_choice {
  std::string shown;  // the item's name after its key
  std::string text;   // the item's text (number and enable bytes); empty without one
  bool has_text = false;
  std::string extra;  // the command text appended to its radio label, when present
};

struct dialog_argument {
  dialog_value_kind kind = dialog_value_kind::integer;
  int integer = 0;  // integer and character values
  double real = 0.0;
  std::string text;  // text value
  bool disabled = false;
  int list_kind = 0;  // 0 none, 1 numbered optional, 2 numbered required, 3 and 4 built-in
  std::vector<dialog_choice> choices;
  int text_width = 0;  // the descriptor's width for a text argument
  std::optional<std::string> label_before, label_after;
  bool ends_dialog = false;  // prompted only (style 2 without a choice source): no controls
  int current = -1;          // the current choice's list index, set by settle_dialog_choices
};

struct dialog_texts {
  std::string extra_buttons;  // "label;command" optionally "~label;command"
  std::string ok = "OK", cancel = "Cancel", help = "Help";
};

struct dialog_metrics {
  int char_width = 7;    // the dialog font's average character width (acw)
  int char_height = 16;  // its height (H)
  int edge = 2;          // an edit's sunken border, each side
  int scroll_width = 16;
  // An integer field of a value above 9999: the digits it is printed in and its width in
  // acw (the field advances one acw more). The run-time dialog box prints "%7d" in 10 acw,
  // the command-argument dialog "%8d" in 12.
  int wide_digits = 7;
  int wide_width = 10;
  std::function<int(const std::string&)> extent;  // a text's width in pixels
};

enum class dialog_control_kind { label, group_box, field, drop_down, radio, button, default_button };

struct dialog_control {
  dialog_control_kind kind = dialog_control_kind::label;
  int id = 0;
  int argument = -1;  // the argument the control belongs to, -1 for the buttons
  platform::Rect rect;
  std::string text;
  bool disabled = false;
  bool checked = false;
  std::vector<std::pair<std::string, int>> items;  // a drop-down list's texts and values
  int selected = -1;                               // its current item
};

struct dialog_layout {
  std::vector<dialog_control> controls;
  int client_width = 0;
  int client_height = 0;
  dialog_extra_buttons extra;
  // The first argument's control (a radio group: its checked button), else OK; -1 while
  // the layout is made (0 is the id of a field of argument 0).
  int focus_id = -1;
};

constexpr int dialog_id_group = 30000, dialog_id_label_after = 40000;
constexpr int dialog_id_ok = 50001, dialog_id_cancel = 50002, dialog_id_help = 50003;
constexpr int dialog_id_extra1 = 50004, dialog_id_extra2 = 50005;

// A choice's value: the number after its leading control characters (0 without digits),
// its list position without a text.
int dialog_choice_value(const dialog_choice& c, int position);
// The shown text of a real field: the normal number format when it reads back as the same
// value, else the round-trip format.
std::string dialog_real_text(double v);
// The current choice of each argument with a list and the arguments its enable bytes leave
// enabled: every argument enabled first, then each choice switches off the later arguments
// its bytes do not name.
void settle_dialog_choices(std::vector<dialog_argument>& args);
// Whether argument a shows as a radio group (a required numbered list of fewer than ten
// items with a known value).
bool dialog_radio_group(const dialog_argument& a);
// The columns of a radio group of the command-argument dialog: m items (a hidden first one
// counted), the widest shown label `widest` pixels, on a screen `screen_width` pixels wide;
// 0 for all in one row. Labels that four (five) times over would fill a third of the
// screen go in fewer columns.
int dialog_radio_columns(int m, int widest, int screen_width);
// The first choice left out of a list: a heading "@..." of a list of two or more.
int dialog_first_shown(const dialog_argument& a);

dialog_layout layout_dialog(const std::vector<dialog_argument>& args, const dialog_texts& texts,
                            const dialog_metrics& m);

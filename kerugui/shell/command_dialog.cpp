#include "shell/command_dialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/dialog_focus.h"
#include "shell/dialog_window.h"
#include "textout/textout.h"

platform::Window command_dialog_window;
platform::Window (*command_dialog_frame)() = nullptr;

namespace {

constexpr int message_extra_buttons = -227;
constexpr const char* window_class = "VovOvo_CCLdbox";
// What of a field is read: longer texts are cut there.
constexpr std::size_t field_text_limit = 127;
// The help request for the page of a command by its number.
constexpr int help_command_page = 3;

struct dialog_state {
  int row = -1;
  std::vector<ccl_value> values;
  std::vector<std::array<char, ccl_string_buffer_size>> texts;
  std::vector<int> descriptors;
  std::vector<bool> listed;           // shown with its choices: a drop-down list or radio buttons
  std::vector<dialog_argument> args;  // as laid out; disabled follows the switches
  dialog_layout layout;
  std::string answer_rest;         // headless: what waits for a level an extra button opened
  int focus = 0;                   // the control that has the focus
  std::uint64_t history_mark = 0;  // the history line of the call that opened the dialog
};
dialog_state state;
// The one window of the dialog, kept hidden between openings.
platform::Window dialog_window;

const ccl_arg_descriptor* descriptor_of(int index) {
  return index >= 2 && index < static_cast<int>(ccl_arg_descriptors.size()) ? &ccl_arg_descriptors[index] : nullptr;
}

std::string number_text(double x) {
  if (ccl_host.format_number_full) return ccl_host.format_number_full(x);
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

bool is_text(const ccl_value& v) { return v.type == ccl_type_char && v.dim1 > 0; }

// A choice's key: its name without the leading brace, cut at the closing one.
std::string choice_key(const char* name) {
  std::string key = name && *name == '{' ? name + 1 : (name ? name : "");
  if (const auto brace = key.find('}'); brace != std::string::npos) key.resize(brace);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// A first item named "@..." heads a list of two or more and is not offered.
int first_offered(int count) {
  return count >= 2 && ccl_list[0].name && skip_item_key(ccl_list[0].name)[0] == '@' ? 1 : 0;
}

platform::Window control(int id) { return platform::control_of(command_dialog_window, id); }

struct extra_windows {
  platform::Window w[2];
};
extra_windows extra_buttons() { return {{control(dialog_id_extra1), control(dialog_id_extra2)}}; }

// The text a field shows for its stored value.
std::string value_text(const ccl_value& v) {
  char text[32];
  if (v.type == ccl_type_double) return dialog_real_text(v.value.d);
  if (is_text(v)) return v.value.p ? static_cast<const char*>(v.value.p) : "";
  if (v.type == ccl_type_char)
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(static_cast<signed char>(v.value.c)));
  else std::snprintf(text, sizeof text, "%5d", v.value.i);
  return text;
}

// The list position argument k's control has chosen: its checked radio button, or the
// selected item of its drop-down list (a hidden first item not counted there); -1 for none.
int chosen_item(int k) {
  bool radio = false;
  for (const dialog_control& c : state.layout.controls) {
    if (c.kind != dialog_control_kind::radio || c.argument != k) continue;
    radio = true;
    if (platform::is_checked(control(c.id))) return c.id - 100 * k;
  }
  if (radio) return -1;
  const int chosen = platform::list_selection(control(100 * k));
  ccl_load_descriptor_list(descriptor_of(state.descriptors[k]));
  return chosen < 0 ? -1 : chosen + first_offered(ccl_list_count);
}

// A label made of a prompt: "Enter" and "Select" go, the first letter is a capital.
std::string label_from_prompt(std::string text) {
  if (text.size() > 4 && text.rfind("Enter", 0) == 0) text.erase(0, std::min<std::size_t>(6, text.size()));
  else if (text.size() > 4 && text.rfind("Select", 0) == 0) text.erase(0, std::min<std::size_t>(7, text.size()));
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}

// Converts a text into argument k's value; a text that does not convert leaves the value as
// it was. True when the value changed.
bool store_text(int k, const std::string& text) {
  const std::string before = value_text(state.values[k]);
  ccl_load_descriptor_list(descriptor_of(state.descriptors[k]));
  std::snprintf(ccl_field_buffer.data(), ccl_field_buffer.size(), "%s", text.c_str());
  ccl_value v = state.values[k];
  std::array<char, ccl_string_buffer_size> buffer{};
  // A text that does not convert is not reported: the field shows the value it keeps.
  const quiet_reports quiet;
  if (ccl_convert_text_argument(descriptor_of(state.descriptors[k]), buffer.data(), v) != 0) return false;
  if (is_text(v)) {
    std::snprintf(state.texts[k].data(), ccl_string_buffer_size, "%s", static_cast<const char*>(v.value.p));
    v.value.p = state.texts[k].data();
  }
  v.origin = state.values[k].origin;
  state.values[k] = v;
  return value_text(v) != before;
}

void set_focus_to(int id);

// The field of argument k shows its stored value again, all of it selected when `select`.
void show_value(int k, bool select) {
  const platform::Window field = control(100 * k);
  platform::set_control_text(field, value_text(state.values[k]));
  if (select) platform::set_edit_selection(field, 0, -1);
}

// Takes what is typed into argument k's field: a text naming a command is refused with
// message -245, one that does not convert keeps the value silently; either way the field
// then shows the stored value. True when the value changed.
bool take_field(int k, bool select) {
  std::string text = platform::control_text(control(100 * k));
  if (text.size() > field_text_limit) text.resize(field_text_limit);
  if (ccl_find_command(text.c_str()) >= 0) {
    show_value(k, select);
    // The dialog asked: its box is the dialog's, and the refused field has the keyboard again.
    sink::msg_box(message_command_name, {});
    set_focus_to(100 * k);
    return false;
  }
  const bool changed = store_text(k, text);
  show_value(k, select);
  return changed;
}

// Reads argument k's control into its value: the chosen item of its list, or its field.
bool take_control(int k) {
  if (!state.listed[k]) return take_field(k, false);
  const int item = chosen_item(k);
  ccl_load_descriptor_list(descriptor_of(state.descriptors[k]));
  if (item < 0 || item >= ccl_list_count) return false;
  return store_text(k, choice_key(ccl_list[item].name));
}

// The extra buttons of the procedure: the item named as the procedure in the list that
// message -227 names.
std::string extra_button_text(int r) {
  const char* name = command_abbreviation(ccl_function_id + r);
  const int list = ccl_find_list(msg_text(message_extra_buttons), 0);
  if (!name || list < 0) return {};
  ccl_load_list(list);
  for (int i = 0; i < ccl_list_count; ++i) {
    if (ccl_list[i].name && std::strcmp(ccl_list[i].name, name) == 0) return ccl_list[i].text ? ccl_list[i].text : "";
  }
  return {};
}

// The rows of a radio group: all its buttons in one, or the columns that the number of
// items and the widest label give; a row ends with a line break in the last label.
void end_radio_rows(dialog_argument& a) {
  const dialog_metrics m = gui_dialog_metrics();
  const int m_items = static_cast<int>(a.choices.size());
  int widest = 0;
  for (int i = dialog_first_shown(a); i < m_items; ++i)
    widest = std::max(widest, m.extent(a.choices[static_cast<std::size_t>(i)].shown));
  const int columns = dialog_radio_columns(m_items, widest, platform::screen_rect().width());
  for (int i = std::max(1, dialog_first_shown(a)); i < m_items; ++i) {
    if (i == m_items - 1 || (columns > 0 && (i + 1) % columns == 0))
      a.choices[static_cast<std::size_t>(i)].shown += "\n";
  }
  if (m_items == 1) a.choices[0].shown += "\n";
}

// The arguments as the layout takes them: each value, its choices and its label, which
// ends the argument's row.
std::vector<dialog_argument> layout_arguments(const ccl_function_row& row) {
  std::vector<dialog_argument> args(static_cast<std::size_t>(row.arg_count));
  for (int k = 0; k < row.arg_count; ++k) {
    dialog_argument& a = args[static_cast<std::size_t>(k)];
    const ccl_value& v = state.values[k];
    if (v.type == ccl_type_double) a.kind = dialog_value_kind::real;
    else if (is_text(v)) a.kind = dialog_value_kind::text;
    else a.kind = v.type == ccl_type_char ? dialog_value_kind::character : dialog_value_kind::integer;
    a.integer = a.kind == dialog_value_kind::character ? static_cast<signed char>(v.value.c) : v.value.i;
    a.real = a.kind == dialog_value_kind::real ? v.value.d : 0.0;
    if (a.kind == dialog_value_kind::text && v.value.p) a.text = static_cast<const char*>(v.value.p);
    a.disabled = v.origin < 0;
    a.text_width = ccl_argument_upper_limit(state.descriptors[k]);
    const ccl_arg_descriptor* d = descriptor_of(state.descriptors[k]);
    ccl_load_descriptor_list(d);
    const std::string label = label_from_prompt(ccl_argument_label(d));
    if (state.listed[k]) {
      const bool integral = a.kind == dialog_value_kind::integer || a.kind == dialog_value_kind::character;
      // Nine choices or fewer of a fixed list show all at once; a list a command fills may
      // change its length from one opening to the next, and stays a drop-down list.
      const bool radio = integral && !ccl_list_from_command && ccl_list_count <= 9;
      a.list_kind = radio ? 2 : 3;
      for (int i = 0; i < ccl_list_count; ++i) {
        const ccl_list_item& item = ccl_list[i];
        std::string shown = skip_item_key(item.name ? item.name : "");
        if (radio) shown = label_from_prompt(shown);
        a.choices.push_back({shown, item.text ? item.text : "", item.text != nullptr, ""});
      }
      a.current = ccl_find_choice(v);
      // A choice the argument requires opens chosen: its value names none, so the first
      // offered item stands, as it would for the user's first click, and OK can run.
      const int kind = ccl_argument_list_kind(state.descriptors[k]);
      if (a.current < 0 && (kind == 2 || kind == 4) && ccl_list_count > 0) {
        const int first = first_offered(ccl_list_count);
        store_text(k, choice_key(ccl_list[first].name));
        ccl_load_descriptor_list(d);
        const ccl_value& chosen = state.values[k];
        a.integer = a.kind == dialog_value_kind::character ? static_cast<signed char>(chosen.value.c) : chosen.value.i;
        a.current = ccl_find_choice(chosen);
      }
      if (radio) {
        a.label_before = label;
        end_radio_rows(a);
        continue;
      }
    }
    a.label_after = label + "\n";
  }
  return args;
}

// The controls go with the opening; the window stays for the next one, hidden.
void clear_state() {
  if (command_dialog_window) {
    for (const dialog_control& c : state.layout.controls) platform::destroy_window(control(c.id));
    platform::show_window(command_dialog_window, platform::show_hide);
  }
  state = dialog_state{};
  command_dialog_window = platform::no_window;
}

// The arguments that the current choices switch off: a choice whose item text begins with
// byte 1 keeps on only the later arguments whose numbers follow it.
void settle_switches() {
  for (ccl_value& v : state.values) v.origin = 0;
  const int n = static_cast<int>(state.values.size());
  const int given = ccl_given_mask;
  for (int k = 0; k < n; ++k) {
    if (!state.listed[k] || state.values[k].origin < 0) continue;
    ccl_load_descriptor_list(descriptor_of(state.descriptors[k]));
    const int i = ccl_find_choice(state.values[k]);
    if (i < 0 || !ccl_list[i].text || ccl_list[i].text[0] != 1) continue;
    ccl_read_given_mask(ccl_list[i].text);
    const int named = ~ccl_given_mask;
    for (int later = k + 1; later < n; ++later) {
      if (later >= 31 || !(named & (1 << later))) state.values[later].origin = -1;
    }
  }
  ccl_given_mask = given;
  for (int k = 0; k < n && k < static_cast<int>(state.args.size()); ++k)
    state.args[k].disabled = state.values[k].origin < 0;
}

// After a changed value: the switches settle again and each argument's controls follow.
void show_switches() {
  settle_switches();
  for (const dialog_control& c : state.layout.controls) {
    if (c.argument < 0) continue;
    platform::enable_window(control(c.id), !state.args[static_cast<std::size_t>(c.argument)].disabled);
  }
}

void choose_radio(int id) {
  const int k = id / 100;
  for (const dialog_control& c : state.layout.controls) {
    if (c.kind == dialog_control_kind::radio && c.argument == k) platform::set_checked(control(c.id), c.id == id);
  }
  if (take_control(k)) show_switches();
}

// A field the focus leaves takes its text, unless its list, filled again (a command may
// fill it), now offers choices.
void leave_field(int k) {
  if (const int status = ccl_load_descriptor_list(descriptor_of(state.descriptors[k])); status != 0) {
    amo_report_error(status);
    return;
  }
  if (ccl_list_count == 0 && take_field(k, false)) show_switches();
}

// Help: the procedure's page in the help folder; a page that cannot be shown is reported.
void show_procedure_help() {
  if (const int status = ccl_show_help_topic(help_command_page, ccl_function_id + state.row); status != 0)
    amo_report_error(status);
}

// A button pressed: clicked, or Enter or Space on it.
void press_button(int id) {
  if (id == dialog_id_ok || id == dialog_id_cancel) close_command_dialog(id == dialog_id_ok ? 1 : 0);
  else if (id == dialog_id_help) show_procedure_help();
  else if (id == dialog_id_extra1 || id == dialog_id_extra2)
    press_extra_button(state.layout.extra, id - dialog_id_extra1, control(id));
}

void set_focus_to(int id) {
  state.focus = id;
  const dialog_control* c = nullptr;
  for (const dialog_control& d : state.layout.controls) c = d.id == id ? &d : c;
  focus_dialog_control(control(id), c ? c->kind : dialog_control_kind::button);
}

int next_focus(int id, bool forward) {
  const dialog_focus_state s =
      dialog_focus_of(state.layout, state.args, [](int c) { return platform::is_checked(control(c)); });
  return dialog_next_focus(s, id, forward);
}

// Tab and Shift+Tab walk the focus order; Enter and Esc answer the dialog as its OK and
// Cancel (a list that is dropped down takes them itself, a field while the user types in
// it), Enter on Cancel, Help and the extra buttons presses them; the arrows move round a
// radio group.
bool dialog_key(platform::Window w, const platform::Message& m) {
  using namespace platform;
  const int id = control_id(w);
  const dialog_control* c = nullptr;
  for (const dialog_control& d : state.layout.controls) c = d.id == id ? &d : c;
  if (!c) return false;
  const bool down = m.code == msg_key_down;
  if (m.param == key_tab) {
    if (down) set_focus_to(next_focus(id, (m.modifiers & modifier_shift) == 0));
    return true;
  }
  if (c->kind == dialog_control_kind::radio &&
      (m.param == key_left || m.param == key_up || m.param == key_right || m.param == key_down)) {
    if (down) set_focus_to(dialog_radio_neighbour(state.layout, *c, m.param == key_right || m.param == key_down));
    return true;
  }
  if (c->kind == dialog_control_kind::radio && m.param == key_space) {
    if (down) choose_radio(id);
    return true;
  }
  if (m.param != key_enter && m.param != key_escape) return false;
  if (c->kind == dialog_control_kind::drop_down && is_list_shown(w)) return false;
  if (!down) return true;
  const bool enter = m.param == key_enter;
  if (c->kind == dialog_control_kind::field && !dialog_field_answers(w)) {
    // Enter takes the typed text, Esc gives the stored value back; either leaves the whole
    // text selected, so that pressing the key again answers the dialog.
    if (!enter) show_value(c->argument, true);
    else if (take_field(c->argument, true)) show_switches();
  } else if (!enter) {
    close_command_dialog(0);
  } else {
    press_button(id >= dialog_id_cancel ? id : dialog_id_ok);
  }
  return true;
}

std::intptr_t dialog_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == platform::msg_close) {
    close_command_dialog(0);
    return 0;
  }
  // Coming back to the dialog: what the extra buttons' commands may do has changed.
  if (code == platform::msg_activate && param != 0 && command_dialog_window) {
    test_extra_buttons(state.layout.extra, extra_buttons().w, false);
  }
  if (code != platform::msg_command) return platform::default_window_procedure(w, code, param, extra);
  const int note = platform::high_word(param);
  const int id = platform::low_word(param);
  const dialog_control* c = nullptr;
  for (const dialog_control& d : state.layout.controls) c = d.id == id ? &d : c;
  // Notices are posted: one of a control of an earlier opening under the same id is not
  // about this one.
  if (!c || control(id).id != static_cast<std::uint32_t>(extra)) return 0;
  if (note == platform::notify_focus_gained) state.focus = id;
  if (c->kind == dialog_control_kind::field && note == platform::notify_focus_lost) {
    leave_field(c->argument);
  } else if (c->kind == dialog_control_kind::radio && note == platform::notify_clicked) {
    choose_radio(id);
  } else if (c->kind == dialog_control_kind::drop_down && note == platform::notify_selection_changed) {
    if (take_control(c->argument)) show_switches();
  } else if (note == platform::notify_clicked) {
    press_button(id);
  }
  return 0;
}

void build_window(const ccl_function_row& row) {
  std::string title =
      command_title_name(ccl_function_id + state.row) ? command_title_name(ccl_function_id + state.row) : "";
  if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  dialog_texts texts;
  texts.extra_buttons = extra_button_text(state.row);
  texts.ok = msg_text(message_ok);
  texts.cancel = msg_text(message_cancel);
  texts.help = msg_text(message_help);
  dialog_metrics m = gui_dialog_metrics();
  m.wide_digits = 8;
  m.wide_width = 12;
  state.args = layout_arguments(row);
  state.layout = layout_dialog(state.args, texts, m);
  state.layout.extra.level = sheet_level;
  const platform::Window frame = command_dialog_frame ? command_dialog_frame() : platform::no_window;
  const platform::Rect outer = centred_dialog_rect(state.layout, frame);
  if (!dialog_window) {
    platform::register_class({window_class, dialog_procedure, platform::class_no_close, platform::rgb(240, 240, 240)});
    dialog_window = platform::create_window({window_class, title, platform::style_dialog, outer, frame});
  } else {
    platform::move_window(dialog_window, outer);
    platform::set_window_title(dialog_window, title);
  }
  command_dialog_window = dialog_window;
  create_dialog_controls(command_dialog_window, state.layout, dialog_key);
  test_extra_buttons(state.layout.extra, extra_buttons().w, false);
  platform::show_window(command_dialog_window, platform::show_normal);
  set_focus_to(state.layout.focus_id);
}

}  // namespace

int compose_dialog_command(int r, const std::vector<ccl_value>& values, std::string& line) {
  const ccl_function_row& row = ccl_function_rows[r];
  const char* name = command_title_name(ccl_function_id + r);
  line = name ? name : "";
  for (int k = 0; k < static_cast<int>(values.size()); ++k) {
    const ccl_value& v = values[k];
    if (v.origin < 0) continue;
    line += ' ';
    const int index = ccl_descriptor_word(row.first_descriptor, row.arg_count, k) & 0x3FFF;
    const ccl_arg_descriptor* d = descriptor_of(index);
    if (d && ccl_argument_list_kind(index) != 0) {
      const int status = ccl_load_descriptor_list(d);
      if (status != 0) return status;
      if (!ccl_list_from_command && ccl_list_count > 0) {
        const int i = ccl_find_choice(v);
        if (i < 0) {
          line += '*';
        } else if (!(i == 0 && first_offered(ccl_list_count) == 1)) {
          const std::string key = choice_key(ccl_list[i].name);
          line += ccl_is_name(key) ? key : ccl_quoted_text(key);
        }
        continue;
      }
    }
    if (v.type == ccl_type_double) {
      line += number_text(v.value.d);
    } else if (is_text(v)) {
      line += ccl_quoted_text(v.value.p ? static_cast<const char*>(v.value.p) : "");
    } else if (v.type == ccl_type_char) {
      line += std::to_string(static_cast<int>(static_cast<signed char>(v.value.c)));
    } else {
      line += std::to_string(v.value.i);
    }
  }
  return 0;
}

int open_command_dialog(int r) {
  clear_state();
  if (r < 0 || r >= static_cast<int>(ccl_function_rows.size())) return 0;
  const ccl_function_row row = ccl_function_rows[r];
  state.row = r;
  if (ccl_host.claim_pending_history_line) state.history_mark = ccl_host.claim_pending_history_line();
  state.values.resize(row.arg_count);
  state.texts.resize(row.arg_count);
  state.descriptors.resize(row.arg_count);
  state.listed.resize(row.arg_count);
  for (int k = 0; k < row.arg_count; ++k) {
    const int index = ccl_descriptor_word(row.first_descriptor, row.arg_count, k) & 0x3FFF;
    state.descriptors[k] = index;
    const ccl_arg_descriptor* d = descriptor_of(index);
    if (!d) continue;
    int status = ccl_load_descriptor_list(d);
    if (status == 0) {
      const char* shown = nullptr;
      ccl_prompt_mode = -2;
      status = ccl_argument_default(d, state.texts[k].data(), state.values[k], &shown);
      ccl_prompt_mode = 0;
      status = status < 0 ? status : 0;
    }
    if (status != 0) {
      clear_state();
      return status;
    }
    if (is_text(state.values[k])) state.values[k].value.p = state.texts[k].data();
    state.values[k].origin = 0;
    state.listed[k] = ccl_argument_list_kind(index) != 0 && ccl_list_count > 0;
  }
  ccl_flag_set(flag_argument_dialog_open);
  settle_switches();
  build_window(row);
  return 0;
}

void close_command_dialog(int run) {
  if (!command_dialog_window) return;
  ccl_flag_clear(flag_argument_dialog_open);
  // The levels the extra buttons opened end with the dialog.
  close_extra_button_levels(state.layout.extra);
  const std::uint64_t mark = state.history_mark;
  if (!run) {
    ccl_dialog_mode = 0;
    if (ccl_host.drop_history_line) ccl_host.drop_history_line(mark);
    clear_state();
    return;
  }
  for (int k = 0; k < static_cast<int>(state.values.size()); ++k) take_control(k);
  std::string line;
  const int row = state.row;
  const int status = compose_dialog_command(row, state.values, line);
  clear_state();
  if (status != 0 || line.empty()) return;
  if (ccl_host.replace_history_line) ccl_host.replace_history_line(mark, line.c_str());
  // The composed line is the call the user would have typed: it runs as one.
  ccl_dialog_mode = 0;
  ccl_execute_string(line.c_str(), 0);
}

bool command_dialog_level_changed(bool opened, const platform::Rect* sheet) {
  if (!command_dialog_window) return false;
  return extra_buttons_follow_level(state.layout.extra, command_dialog_window, extra_buttons().w, opened, sheet);
}

namespace {

// A key pressed in the control that has the focus, as the keyboard would (Enter, Esc, the
// arrows round a radio group, Space); while the dialog stays open, what the focused control
// then shows is written (and whether all of a field's text is selected).
void press_key(const std::string& key, std::uint32_t code) {
  const platform::Window w = control(state.focus);
  if (!w) return;
  platform::Message m;
  m.window = w;
  m.code = platform::msg_key_down;
  m.param = code;
  dialog_key(w, m);
  if (!command_dialog_window) return;
  const platform::Window now = control(state.focus);
  if (!now) return;
  std::fprintf(stderr, "%s -> %d \"%s\"%s\n", key.c_str(), state.focus, platform::control_text(now).c_str(),
               dialog_field_answers(now) ? " selected" : "");
}

// The notices the controls posted (a field that lost the focus), taken before the next part
// of an answer as a user's next key would find them taken: the session's typed lines wait
// in the queue ahead of them.
void take_posted_notices() {
  platform::Message m;
  while (command_dialog_window &&
         platform::peek_message(m, command_dialog_window, platform::msg_command, platform::msg_command, true)) {
    platform::dispatch_message(m);
  }
}

const std::map<std::string, std::uint32_t> named_keys = {{"enter", platform::key_enter},
                                                         {"esc", platform::key_escape},
                                                         {"left", platform::key_left},
                                                         {"right", platform::key_right},
                                                         {"space", platform::key_space}};

// Applies the parts of an answer in order until the dialog closes or an extra button
// opens what the rest must wait for.
void apply_answer(const std::string& answer) {
  std::size_t start = 0;
  while (start <= answer.size() && command_dialog_window) {
    take_posted_notices();
    const std::size_t end = std::min(answer.find(',', start), answer.size());
    const std::string part = answer.substr(start, end - start);
    start = end + 1;
    if (const auto equals = part.find('='); equals != std::string::npos) {
      const int k = std::atoi(part.substr(0, equals).c_str());
      if (k < 0 || k >= static_cast<int>(state.values.size())) continue;
      const std::string text = part.substr(equals + 1);
      if (state.values[k].origin < 0) {
        std::fprintf(stderr, "argument %d is switched off\n", k);
        continue;
      }
      for (const dialog_control& c : state.layout.controls) {
        if (c.argument != k || c.kind == dialog_control_kind::label || c.kind == dialog_control_kind::group_box)
          continue;
        state.focus = c.id;
        if (c.kind == dialog_control_kind::field) {
          // Typing goes where the focus is: the field the focus leaves takes its text.
          set_focus_to(c.id);
          platform::set_control_text(control(c.id), text);
        } else if (c.kind == dialog_control_kind::drop_down) {
          platform::set_list_selection(control(c.id), platform::find_list_item(control(c.id), " " + text));
          if (take_control(k)) show_switches();
        } else if (c.kind == dialog_control_kind::radio && c.text == text) {
          set_focus_to(c.id);
          choose_radio(c.id);
        } else {
          continue;
        }
        break;
      }
    } else if (part == "tab" || part == "backtab") {
      set_focus_to(next_focus(state.focus, part == "tab"));
      const platform::Window w = control(state.focus);
      std::fprintf(stderr, "focus -> %d %s\n", state.focus, w ? platform::control_text(w).c_str() : "");
    } else if (const auto key = named_keys.find(part); key != named_keys.end()) {
      press_key(part, key->second);
    } else if (part == "help") {
      press_button(dialog_id_help);
    } else if (part == "extra1" || part == "extra2") {
      const int b = part == "extra1" ? 0 : 1;
      const platform::Window button = control(dialog_id_extra1 + b);
      if (!button || !platform::is_window_enabled(button)) {
        std::fprintf(stderr, "no usable extra button %d\n", b + 1);
        continue;
      }
      press_extra_button(state.layout.extra, b, button);
      if (start <= answer.size()) state.answer_rest = answer.substr(start);
      return;
    } else if (part == "wait") {
      // The dialog stays open while the session types lines; the rest comes after them.
      if (start <= answer.size()) state.answer_rest = answer.substr(start);
      return;
    } else {
      close_command_dialog(part == "ok" ? 1 : 0);
    }
  }
}

}  // namespace

void answer_command_dialog() {
  if (!command_dialog_window || !platform::is_headless() || platform::pending_dialog_answers() == 0) return;
  // An answer waiting to go on keeps the dialog's place: the next answer is another dialog's.
  if (!state.answer_rest.empty()) return;
  const std::optional<std::string> answer = platform::next_dialog_answer();
  if (!answer) return;
  std::fprintf(stderr, "%s: dialog -> %s\n", platform::window_title(command_dialog_window).c_str(), answer->c_str());
  apply_answer(*answer);
}

void resume_command_dialog_answer() {
  if (!command_dialog_window || state.answer_rest.empty()) return;
  const std::string rest = std::exchange(state.answer_rest, {});
  std::fprintf(stderr, "%s: dialog -> %s\n", platform::window_title(command_dialog_window).c_str(), rest.c_str());
  apply_answer(rest);
}

void reset_command_dialog() {
  clear_state();
  if (dialog_window) platform::destroy_window(dialog_window);
  dialog_window = platform::no_window;
}

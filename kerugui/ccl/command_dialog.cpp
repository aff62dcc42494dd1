#include "ccl/command_dialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "ccl/argument_choices.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_flags.h"
#include "ccl/choice_lists.h"
#include "ccl/dialog_window.h"
#include "ccl/execute_string.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"
#include "ccl/runtime_host.h"
#include "ccl/text_arguments.h"
#include "lens/lens_services.h"
#include "textout/sheets/sheet_levels.h"

platform::Window command_dialog_window;
platform::Window (*command_dialog_frame)() = nullptr;

namespace {

constexpr int flag_dialog_open = 23;
constexpr int message_no_command_name = -245;
constexpr int message_ok = -58;
constexpr int message_cancel = -39;
constexpr int message_help = -98;
constexpr int message_extra_buttons = -227;
constexpr const char* window_class = "VovOvo_CCLdbox";

struct dialog_state {
  int row = -1;
  std::vector<ccl_value> values;
  std::vector<std::array<char, ccl_string_buffer_size>> texts;
  std::vector<int> descriptors;
  std::vector<bool> listed;  // shown as a drop-down list of its choices
  dialog_layout layout;
  std::string answer_rest;  // headless: what waits for a level an extra button opened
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

bool identifier(const std::string& text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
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
  if (v.type == ccl_type_char) std::snprintf(text, sizeof text, "%3d", static_cast<int>(static_cast<signed char>(v.value.c)));
  else std::snprintf(text, sizeof text, "%5d", v.value.i);
  return text;
}

// Reads argument k's control into its value: a text naming a command is refused with
// message -245 and the field shows the value again; a text that does not convert keeps the
// value as it was.
void take_control(int k) {
  const ccl_arg_descriptor* d = descriptor_of(state.descriptors[k]);
  std::string text;
  if (state.listed[k]) {
    const int chosen = platform::list_selection(control(100 * k));
    ccl_load_descriptor_list(d);
    const int item = chosen + first_offered(ccl_list_count);
    if (chosen < 0 || item >= ccl_list_count) return;
    text = choice_key(ccl_list[item].name);
  } else {
    text = platform::control_text(control(100 * k));
    if (ccl_find_command(text.c_str()) >= 0) {
      lens_services.msg_box(message_no_command_name, {});
      platform::set_control_text(control(100 * k), value_text(state.values[k]));
      return;
    }
    ccl_load_descriptor_list(d);
  }
  std::snprintf(ccl_field_buffer.data(), ccl_field_buffer.size(), "%s", text.c_str());
  ccl_value v = state.values[k];
  std::array<char, ccl_string_buffer_size> buffer{};
  if (ccl_convert_text_argument(d, buffer.data(), v) != 0) return;
  if (is_text(v)) {
    std::snprintf(state.texts[k].data(), ccl_string_buffer_size, "%s", static_cast<const char*>(v.value.p));
    v.value.p = state.texts[k].data();
  }
  v.origin = state.values[k].origin;
  state.values[k] = v;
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
    if (state.listed[k]) {
      // Built-in kind: a drop-down list whatever its length.
      a.list_kind = 3;
      for (int i = 0; i < ccl_list_count; ++i) {
        const ccl_list_item& item = ccl_list[i];
        a.choices.push_back({skip_item_key(item.name ? item.name : ""), item.text ? item.text : "", item.text != nullptr, ""});
      }
      a.current = ccl_find_choice(v);
    }
    a.label_after = ccl_argument_label(d) + "\n";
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

// Enter and Esc answer the dialog as its OK and Cancel (a list that is dropped down takes
// them itself); Enter on the other buttons presses them.
bool dialog_key(platform::Window w, const platform::Message& m) {
  if (m.param != platform::key_enter && m.param != platform::key_escape) return false;
  const int id = platform::control_id(w);
  const dialog_control* c = nullptr;
  for (const dialog_control& d : state.layout.controls) c = d.id == id ? &d : c;
  if (!c || (c->kind == dialog_control_kind::drop_down && platform::is_list_shown(w))) return false;
  if (m.code != platform::msg_key_down) return true;
  if (m.param == platform::key_escape) close_command_dialog(0);
  else if (id == dialog_id_extra1 || id == dialog_id_extra2) press_extra_button(state.layout.extra, id - dialog_id_extra1, w);
  else if (id != dialog_id_help) close_command_dialog(id == dialog_id_cancel ? 0 : 1);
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
  if (platform::high_word(param) != platform::notify_clicked) return 0;
  const int id = platform::low_word(param);
  if (id == dialog_id_ok || id == dialog_id_cancel) close_command_dialog(id == dialog_id_ok ? 1 : 0);
  else if (id == dialog_id_extra1 || id == dialog_id_extra2) press_extra_button(state.layout.extra, id - dialog_id_extra1, control(id));
  return 0;
}

void build_window(const ccl_function_row& row) {
  std::string title = command_title_name(ccl_function_id + state.row) ? command_title_name(ccl_function_id + state.row) : "";
  if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  dialog_texts texts;
  texts.extra_buttons = extra_button_text(state.row);
  texts.ok = msg_text(message_ok);
  texts.cancel = msg_text(message_cancel);
  texts.help = msg_text(message_help);
  dialog_metrics m = gui_dialog_metrics();
  m.wide_digits = 8;
  m.wide_width = 12;
  state.layout = layout_dialog(layout_arguments(row), texts, m);
  state.layout.extra.level = sheet_level;
  const platform::Window frame = command_dialog_frame ? command_dialog_frame() : platform::no_window;
  const platform::Rect outer = centred_dialog_rect(state.layout, frame);
  if (!dialog_window) {
    platform::register_class({window_class, dialog_procedure, platform::class_no_close, platform::rgb(240, 240, 240)});
    dialog_window = platform::create_window({window_class, title, 0, outer, frame});
  } else {
    platform::move_window(dialog_window, outer);
    platform::set_window_title(dialog_window, title);
  }
  command_dialog_window = dialog_window;
  create_dialog_controls(command_dialog_window, state.layout, dialog_key);
  test_extra_buttons(state.layout.extra, extra_buttons().w, false);
  platform::show_window(command_dialog_window, platform::show_normal);
  if (const platform::Window first = control(state.layout.focus_id)) platform::set_focus(first);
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
          line += identifier(key) ? key : "\"" + key + "\"";
        }
        continue;
      }
    }
    if (v.type == ccl_type_double) {
      line += number_text(v.value.d);
    } else if (is_text(v)) {
      line += "\"" + std::string(v.value.p ? static_cast<const char*>(v.value.p) : "") + "\"";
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
  ccl_flag_set(flag_dialog_open);
  build_window(row);
  return 0;
}

void close_command_dialog(int run) {
  if (!command_dialog_window) return;
  ccl_flag_clear(flag_dialog_open);
  // The levels the extra buttons opened end with the dialog.
  close_extra_button_levels(state.layout.extra);
  if (!run) {
    ccl_dialog_mode = 0;
    if (ccl_host.drop_last_history_line) ccl_host.drop_last_history_line();
    clear_state();
    return;
  }
  for (int k = 0; k < static_cast<int>(state.values.size()); ++k) take_control(k);
  std::string line;
  const int row = state.row;
  const int status = compose_dialog_command(row, state.values, line);
  clear_state();
  if (status != 0 || line.empty()) return;
  if (ccl_host.replace_last_history_line) ccl_host.replace_last_history_line(line.c_str());
  // The composed line is the call the user would have typed: it runs as one.
  ccl_dialog_mode = 0;
  ccl_execute_string(line.c_str(), 0);
}

bool command_dialog_level_changed(bool opened, const platform::Rect* sheet) {
  if (!command_dialog_window) return false;
  return extra_buttons_follow_level(state.layout.extra, command_dialog_window, extra_buttons().w, opened, sheet);
}

namespace {

// Applies the parts of an answer in order until the dialog closes or an extra button
// opens what the rest must wait for.
void apply_answer(const std::string& answer) {
  std::size_t start = 0;
  while (start <= answer.size() && command_dialog_window) {
    const std::size_t end = std::min(answer.find(',', start), answer.size());
    const std::string part = answer.substr(start, end - start);
    start = end + 1;
    if (const auto equals = part.find('='); equals != std::string::npos) {
      const int k = std::atoi(part.substr(0, equals).c_str());
      if (k < 0 || k >= static_cast<int>(state.values.size())) continue;
      const std::string text = part.substr(equals + 1);
      const platform::Window c = control(100 * k);
      if (state.listed[k]) platform::set_list_selection(c, platform::find_list_item(c, " " + text));
      else platform::set_control_text(c, text);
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
    } else {
      close_command_dialog(part == "ok" ? 1 : 0);
    }
  }
}

}  // namespace

void answer_command_dialog() {
  if (!command_dialog_window || !platform::is_headless() || platform::pending_dialog_answers() == 0) return;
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

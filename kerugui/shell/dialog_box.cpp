#include "shell/dialog_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "shell/dialog_focus.h"
#include "shell/dialog_layout.h"
#include "shell/dialog_window.h"
#include "textout/textout.h"
#include "shell/help_topics.h"
#include "shell/level_dialog_form.h"
#include "shell/shell_windows.h"

platform::Window dialog_box_window;

namespace {

constexpr int cell_kind_dialog_ok = 19;
constexpr int help_by_context = 1;
constexpr int field_text_limit = 128;
constexpr char key_arguments = '\\', key_after = ']', key_head = '[', key_ok_text = '^';

struct box_state {
  cell_callback callback = nullptr;
  std::vector<dialog_argument> args;
  dialog_layout layout;
  int focus = 0;
  // Headless: the rest of an answer that waits, after "wait", for the session's next lines.
  std::string answer_rest;
};
box_state box;

std::optional<std::string> keyed_text(int command, int first, int second) {
  ccl_ctable_entry(command);
  const char* text = command_text_by_key(static_cast<char>(first), static_cast<char>(second));
  if (!text) return std::nullopt;
  return std::string(text);
}

dialog_value_kind kind_of(const ccl_value& v) {
  if (v.type == ccl_type_double) return dialog_value_kind::real;
  if (v.type == ccl_type_char) return v.dim1 > 0 ? dialog_value_kind::text : dialog_value_kind::character;
  return dialog_value_kind::integer;
}

// The saved arguments of the command in dialog form, with their descriptors' lists and the
// texts of the command's record.
std::vector<dialog_argument> gather_arguments() {
  recall_saved_arguments();
  const int command = ccl_command;
  std::vector<dialog_argument> args(static_cast<std::size_t>(std::max(ccl_nargs, 0)));
  for (int k = 0; k < ccl_nargs; ++k) {
    dialog_argument& a = args[static_cast<std::size_t>(k)];
    const ccl_value& v = *ccl_args[k];
    a.kind = kind_of(v);
    a.integer = a.kind == dialog_value_kind::character ? static_cast<signed char>(v.value.c) : v.value.i;
    a.real = a.kind == dialog_value_kind::real ? v.value.d : 0.0;
    if (a.kind == dialog_value_kind::text && v.value.p) a.text = static_cast<const char*>(v.value.p);
    const int n = ccl_command_arg_descriptor(command, k);
    if (n < 0 || n >= static_cast<int>(ccl_arg_descriptors.size())) continue;
    const ccl_arg_descriptor& d = ccl_arg_descriptors[static_cast<std::size_t>(n)];
    a.ends_dialog = d.prompt_style == 2 && (d.selection & 0xE000) == 0;
    a.text_width = ccl_argument_upper_limit(n);
    a.list_kind = ccl_argument_list_kind(n);
    if (a.list_kind != 0) {
      ccl_load_argument_list(n);
      for (int i = 0; i < ccl_list_count; ++i) {
        const ccl_list_item& item = ccl_list[static_cast<std::size_t>(i)];
        dialog_choice c;
        c.shown = skip_item_key(item.name ? item.name : "");
        c.has_text = item.text != nullptr;
        c.text = item.text ? item.text : "";
        a.choices.push_back(c);
      }
    }
    a.label_before = keyed_text(command, k, key_arguments);
    a.label_after = keyed_text(command, k, key_after);
    for (std::size_t i = 0; i < a.choices.size(); ++i) {
      a.choices[i].extra = keyed_text(command, k, static_cast<int>(i)).value_or("");
    }
  }
  recall_saved_arguments();
  return args;
}

// The arguments' enabled states go to their flags words, which the composed line reads.
void store_flags() {
  recall_saved_arguments();
  for (std::size_t k = 0; k < box.args.size() && static_cast<int>(k) < ccl_nargs; ++k) {
    ccl_args[k]->origin = static_cast<int16_t>(box.args[k].disabled ? -1 : 0);
  }
}

platform::Window control(int id) { return platform::control_of(dialog_box_window, id); }

const dialog_control* layout_control(int id) {
  for (const dialog_control& c : box.layout.controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

int argument_of(int id) { return id < dialog_id_group ? id / 100 : -1; }

dialog_focus_state focus_state() {
  return dialog_focus_of(box.layout, box.args, [](int id) { return platform::is_checked(control(id)); });
}

void set_focus_to(int id) {
  box.focus = id;
  const dialog_control* c = layout_control(id);
  focus_dialog_control(control(id), c ? c->kind : dialog_control_kind::button);
}

// The field shows the argument's stored value, fully selected.
void show_value(int k, const std::string& typed) {
  recall_saved_arguments();
  const ccl_value& v = *ccl_args[k];
  char text[300];
  switch (kind_of(v)) {
    case dialog_value_kind::integer: std::snprintf(text, sizeof text, "%5d", v.value.i); break;
    case dialog_value_kind::character:
      std::snprintf(text, sizeof text, "%3d", static_cast<int>(static_cast<signed char>(v.value.c)));
      break;
    case dialog_value_kind::text:
      std::snprintf(text, sizeof text, "%s", v.value.p ? static_cast<const char*>(v.value.p) : "");
      break;
    case dialog_value_kind::real: {
      // The normal format only when it is the value; else the typed text stays.
      std::string shown = format_number(v.value.d, 0, 0);
      shown.erase(0, std::min(shown.find_first_not_of(' '), shown.size()));
      std::snprintf(text, sizeof text, "%s",
                    std::strtod(shown.c_str(), nullptr) == v.value.d ? shown.c_str() : typed.c_str());
      break;
    }
  }
  const platform::Window field = control(100 * k);
  platform::set_control_text(field, text);
  platform::set_edit_selection(field, 0, -1);
}

// Disables what the arguments' flags switch off; a list or radio group enabled again shows
// its current choice.
void settle_and_show() {
  const std::vector<bool> was = [] {
    std::vector<bool> v;
    for (const dialog_argument& a : box.args) v.push_back(a.disabled);
    return v;
  }();
  settle_dialog_choices(box.args);
  store_flags();
  for (const dialog_control& c : box.layout.controls) {
    if (c.argument < 0) continue;
    const dialog_argument& a = box.args[static_cast<std::size_t>(c.argument)];
    if (a.disabled == was[static_cast<std::size_t>(c.argument)]) continue;
    const platform::Window w = control(c.id);
    platform::enable_window(w, !a.disabled);
    if (a.disabled) continue;
    if (c.kind == dialog_control_kind::radio) platform::set_checked(w, c.id == 100 * c.argument + a.current);
    if (c.kind == dialog_control_kind::drop_down) {
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i].second == dialog_choice_value(a.choices[static_cast<std::size_t>(a.current)], a.current)) {
          platform::set_list_selection(w, static_cast<int>(i));
        }
      }
    }
  }
}

// A chosen value of an argument with a list: stored, then the dependencies settle again.
void store_choice(int k, int value, const std::string& text) {
  recall_saved_arguments();
  cell_event_record event;
  event.argument = k;
  dialog_argument& a = box.args[static_cast<std::size_t>(k)];
  std::array<char, ccl_string_buffer_size> buffer{};
  if (a.kind == dialog_value_kind::text) {
    std::snprintf(buffer.data(), buffer.size(), "%s", text.c_str());
    event.value_type = 3;
    event.value.p = buffer.data();
  } else if (a.kind == dialog_value_kind::real) {
    return;
  } else {
    event.value_type = 1;
    event.value.i = a.kind == dialog_value_kind::character ? static_cast<signed char>(value & 0xFF) : value;
  }
  if (store_saved_argument(event) != 0) return;
  a.integer = event.value.i;
  if (a.kind == dialog_value_kind::text) a.text = text;
  settle_and_show();
}

void choose_radio(int id) {
  const int k = argument_of(id);
  for (const dialog_control& c : box.layout.controls) {
    if (c.kind == dialog_control_kind::radio && c.argument == k) platform::set_checked(control(c.id), c.id == id);
  }
  const dialog_argument& a = box.args[static_cast<std::size_t>(k)];
  const int position = id - 100 * k;
  if (position < 0 || position >= static_cast<int>(a.choices.size())) return;
  const int value = dialog_choice_value(a.choices[static_cast<std::size_t>(position)], position);
  if (value == a.integer) return;
  store_choice(k, value, a.choices[static_cast<std::size_t>(position)].shown);
}

void choose_list_item(int k) {
  const platform::Window list = control(100 * k);
  const int i = platform::list_selection(list);
  if (i < 0) return;
  store_choice(k, static_cast<int>(platform::list_item_data(list, i)), platform::list_item(list, i).substr(1));
}

struct extra_windows {
  platform::Window w[2];
};
extra_windows extra_buttons() { return {{control(dialog_id_extra1), control(dialog_id_extra2)}}; }

void clear_box() {
  ccl_flag_clear(flag_argument_dialog_open);
  close_extra_button_levels(box.layout.extra);
  if (dialog_box_window) {
    for (const dialog_control& c : box.layout.controls) platform::destroy_window(control(c.id));
    platform::show_window(dialog_box_window, platform::show_hide);
  }
  const cell_callback callback = box.callback;
  box = box_state{};
  box.callback = callback;
}

bool swallowed(const platform::Message& m, std::initializer_list<int> keys) {
  return std::find(keys.begin(), keys.end(), static_cast<int>(m.param)) != keys.end();
}

// Keys of every control: Tab moves the focus; the rest by the kind of control.
bool control_key(platform::Window w, const platform::Message& m) {
  const int id = platform::control_id(w);
  const bool down = m.code == platform::msg_key_down;
  const dialog_control* c = layout_control(id);
  if (!c) return false;
  if (m.param == platform::key_tab) {
    if (down) set_focus_to(dialog_next_focus(focus_state(), id, (m.modifiers & platform::modifier_shift) == 0));
    return true;
  }
  switch (c->kind) {
    case dialog_control_kind::field: {
      if (!swallowed(m, {platform::key_enter, platform::key_escape})) return false;
      if (!down) return true;
      if (dialog_field_answers(w)) dialog_box_press(m.param == platform::key_enter ? dialog_id_ok : dialog_id_cancel);
      else if (m.param == platform::key_enter) dialog_box_commit(c->argument, platform::control_text(w));
      else show_value(c->argument, platform::control_text(w));
      return true;
    }
    case dialog_control_kind::drop_down:
      if (!swallowed(m, {platform::key_enter, platform::key_escape}) || platform::is_list_shown(w)) return false;
      if (down) dialog_box_press(m.param == platform::key_enter ? dialog_id_ok : dialog_id_cancel);
      return true;
    case dialog_control_kind::radio:
    case dialog_control_kind::button:
    case dialog_control_kind::default_button: {
      using namespace platform;
      if (!swallowed(m, {key_enter, key_escape, key_space, key_left, key_up, key_right, key_down})) return false;
      if (!down) return true;
      if (m.param == key_escape) {
        dialog_box_press(dialog_id_cancel);
      } else if (m.param == key_space || (m.param == key_enter && id >= dialog_id_cancel)) {
        if (c->kind == dialog_control_kind::radio) choose_radio(id);
        else dialog_box_press(id);
      } else if (m.param == key_enter) {
        dialog_box_press(dialog_id_ok);
      } else if (c->kind == dialog_control_kind::radio) {
        // The focus moves round the group; the check mark stays.
        set_focus_to(dialog_radio_neighbour(box.layout, *c, m.param == key_right || m.param == key_down));
      }
      return true;
    }
    default: return false;
  }
}

std::intptr_t dialog_box_proc(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == platform::msg_close) {
    dialog_box_press(dialog_id_cancel);
    return 0;
  }
  if (code != platform::msg_command) return platform::default_window_procedure(w, code, param, extra);
  const int id = platform::low_word(param);
  const int note = platform::high_word(param);
  const dialog_control* c = layout_control(id);
  if (!c) return 0;
  if (note == platform::notify_focus_gained) box.focus = id;
  switch (c->kind) {
    case dialog_control_kind::radio:
      if (note == platform::notify_clicked) choose_radio(id);
      break;
    case dialog_control_kind::drop_down:
      if (note == platform::notify_selection_changed) choose_list_item(c->argument);
      break;
    case dialog_control_kind::field:
      if (note == platform::notify_focus_lost && dialog_box_window)
        dialog_box_commit(c->argument, platform::control_text(control(id)));
      break;
    case dialog_control_kind::button:
    case dialog_control_kind::default_button:
      if (note == platform::notify_clicked) dialog_box_press(id);
      break;
    default: break;
  }
  return 0;
}

}  // namespace

bool show_dialog_box(cell_callback callback) {
  recall_saved_arguments();
  const int command = ccl_command;
  std::optional<std::string> title = keyed_text(command, key_head, key_arguments);
  if (!title) return false;
  clean_label_text(*title);
  ccl_flag_set(flag_argument_dialog_open);
  box = box_state{};
  box.callback = callback;
  box.args = gather_arguments();
  settle_dialog_choices(box.args);
  store_flags();
  dialog_texts texts;
  texts.extra_buttons = keyed_text(command, key_head, key_after).value_or("");
  texts.ok = msg_text(message_ok);
  texts.cancel = msg_text(message_cancel);
  texts.help = msg_text(message_help);
  box.layout = layout_dialog(box.args, texts, gui_dialog_metrics());
  box.layout.extra.level = sheet_level;
  const platform::Rect outer = centred_dialog_rect(box.layout, main_window);
  if (!dialog_box_window) {
    platform::register_class({"VovOvo_dbox", dialog_box_proc, platform::class_no_close, platform::rgb(240, 240, 240)});
    dialog_box_window = platform::create_window({"VovOvo_dbox", *title, platform::style_dialog, outer, main_window});
  } else {
    platform::move_window(dialog_box_window, outer);
    platform::set_window_title(dialog_box_window, *title);
  }
  create_dialog_controls(dialog_box_window, box.layout, control_key);
  test_extra_buttons(box.layout.extra, extra_buttons().w, false);
  platform::show_window(dialog_box_window, platform::show_normal);
  set_focus_to(box.layout.focus_id);
  return true;
}

void dialog_box_level_changed(bool opened, const platform::Rect* sheet) {
  extra_buttons_follow_level(box.layout.extra, dialog_box_window, extra_buttons().w, opened, sheet);
}

int dialog_box_commit(int k, const std::string& typed) {
  if (k < 0 || k >= static_cast<int>(box.args.size())) return 0;
  dialog_argument& a = box.args[static_cast<std::size_t>(k)];
  if (a.ends_dialog || (a.list_kind >= 2 && !a.choices.empty())) return 0;
  const std::string text = typed.substr(0, field_text_limit);
  recall_saved_arguments();
  cell_event_record event;
  event.argument = k;
  std::array<char, ccl_string_buffer_size> buffer{};
  if (a.kind == dialog_value_kind::integer || a.kind == dialog_value_kind::real) {
    std::string word = text;
    word.erase(0, std::min(word.find_first_not_of(' '), word.size()));
    word.erase(word.find_last_not_of(' ') + 1);
    if (!word.empty() && ccl_find_command(word.c_str()) >= 0) {
      show_value(k, text);
      // The dialog asked: its box is the dialog's, and the refused field has the keyboard
      // again, its value selected, when the box is answered.
      sink::msg_box(message_command_name, {});
      set_focus_to(100 * k);
      return message_command_name;
    }
    // One expression, never statements: a field cannot run commands.
    ccl_operand outcome;
    const int status = ccl_compile_and_run(2, text.c_str(), outcome, 0);
    recall_saved_arguments();
    const ccl_number result = outcome.number();
    const std::optional<double> real = ccl_real_of(result);
    if (status == 0 && real) {
      if (a.kind == dialog_value_kind::integer) {
        event.value_type = 1;
        const int32_t* whole = std::get_if<int32_t>(&result);
        event.value.i = whole ? *whole : static_cast<int32_t>(std::trunc(*real));
      } else {
        event.value_type = 2;
        event.value.d = *real;
      }
      store_saved_argument(event);
    }
  } else {
    std::snprintf(buffer.data(), buffer.size(), "%s", text.c_str());
    event.value_type = 3;
    event.value.p = buffer.data();
    store_saved_argument(event);
  }
  recall_saved_arguments();
  a.integer = ccl_args[k]->value.i;
  show_value(k, text);
  return 0;
}

void dialog_box_press(int id) {
  if (!dialog_box_window || !platform::is_window_visible(dialog_box_window)) return;
  const int command = (recall_saved_arguments(), ccl_command);
  if (id == dialog_id_ok) {
    if (const std::optional<std::string> text = keyed_text(command, key_ok_text, key_arguments); text && box.callback) {
      cell_event_record event;
      event.kind = cell_kind_dialog_ok;
      std::snprintf(entered_text.data(), entered_text.size(), "%s", text->c_str());
      event.value.p = entered_text.data();
      cell_callback_running = 1;
      box.callback(event);
      cell_callback_running = 0;
    }
    recall_saved_arguments();
    run_dialog_form_command();
    ccl_dialog_mode = 0;
    clear_box();
  } else if (id == dialog_id_cancel) {
    ccl_dialog_mode = 0;
    clear_box();
  } else if (id == dialog_id_help) {
    const int context = std::atoi(keyed_text(command, key_head, key_head).value_or("0").c_str());
    if (context != 0) show_help_topic(help_by_context, context);
  } else if (id == dialog_id_extra1 || id == dialog_id_extra2) {
    press_extra_button(box.layout.extra, id - dialog_id_extra1, control(id));
  }
}

namespace {

void apply_answer(const std::string& answer) {
  std::fprintf(stderr, "%s: dialog -> %s\n", platform::window_title(dialog_box_window).c_str(), answer.c_str());
  std::size_t start = 0;
  while (start <= answer.size() && platform::is_window_visible(dialog_box_window)) {
    const std::size_t end = std::min(answer.find(',', start), answer.size());
    const std::string part = answer.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = part.find('=');
    if (equals == std::string::npos) {
      if (part == "wait") {
        // The dialog stays open while the session types lines; the rest comes after them.
        if (start <= answer.size()) box.answer_rest = answer.substr(start);
        return;
      }
      if (part == "tab" || part == "backtab") {
        set_focus_to(dialog_next_focus(focus_state(), box.focus, part == "tab"));
        const platform::Window w = control(box.focus);
        std::fprintf(stderr, "focus -> %d %s\n", box.focus, w ? platform::control_text(w).c_str() : "");
      } else {
        dialog_box_press(part == "ok" ? dialog_id_ok : part == "help" ? dialog_id_help : dialog_id_cancel);
      }
      continue;
    }
    const int k = std::atoi(part.substr(0, equals).c_str());
    if (k < 0 || k >= static_cast<int>(box.args.size())) continue;
    const std::string text = part.substr(equals + 1);
    if (box.args[static_cast<std::size_t>(k)].disabled) {
      std::fprintf(stderr, "argument %d is switched off\n", k);
      continue;
    }
    for (const dialog_control& c : box.layout.controls) {
      if (c.argument != k) continue;
      box.focus = c.id;
      if (c.kind == dialog_control_kind::field) {
        platform::set_control_text(control(c.id), text);
        dialog_box_commit(k, text);
      } else if (c.kind == dialog_control_kind::drop_down) {
        const platform::Window list = control(c.id);
        platform::set_list_selection(list, platform::find_list_item(list, " " + text));
        choose_list_item(k);
      } else if (c.kind == dialog_control_kind::radio && c.text == text) {
        choose_radio(c.id);
      } else {
        continue;
      }
      break;
    }
  }
}

}  // namespace

void answer_dialog_box() {
  if (!dialog_box_window || !platform::is_window_visible(dialog_box_window) || !platform::is_headless() ||
      platform::pending_dialog_answers() == 0) {
    return;
  }
  // An answer waiting to go on keeps the dialog's place: the next answer is another dialog's.
  if (!box.answer_rest.empty()) return;
  if (const std::optional<std::string> answer = platform::next_dialog_answer()) apply_answer(*answer);
}

void resume_dialog_box_answer() {
  if (!dialog_box_window || !platform::is_window_visible(dialog_box_window) || box.answer_rest.empty()) return;
  apply_answer(std::exchange(box.answer_rest, {}));
}

void reset_dialog_box() {
  if (dialog_box_window) platform::destroy_window(dialog_box_window);
  dialog_box_window = platform::no_window;
  box = box_state{};
}

#include "ccl/command_dialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "ccl/argument_choices.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_flags.h"
#include "ccl/choice_lists.h"
#include "ccl/execute_string.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"
#include "ccl/runtime_host.h"
#include "ccl/text_arguments.h"
#include "lens/lens_services.h"

platform::Window command_dialog_window;

namespace {

constexpr int flag_dialog_open = 23;
constexpr int id_label = 40000;
constexpr int id_ok = 50001;
constexpr int id_cancel = 50002;
constexpr int id_help = 50003;
constexpr int message_no_command_name = -245;
constexpr int message_ok = -58;
constexpr int message_cancel = -39;
constexpr int message_help = -98;
constexpr int widest_text_field = 60;

// Dialog units: four to the average character width w, eight to the height h; g = h / 4.
constexpr int w = 4;
constexpr int h = 8;
constexpr int g = 2;
constexpr int margin = 5;

struct dialog_state {
  int row = -1;
  std::vector<ccl_value> values;
  std::vector<std::array<char, ccl_string_buffer_size>> texts;
  std::vector<int> descriptors;
  std::vector<bool> listed;  // shown as a drop-down list of its choices
};
dialog_state state;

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

std::string shown_choice(int i) {
  std::string text = skip_item_key(ccl_list[i].name ? ccl_list[i].name : "");
  if (const auto line_end = text.find('\n'); line_end != std::string::npos) text.resize(line_end);
  return " " + text;
}

// A first item named "@..." heads a list of two or more and is not offered.
int first_offered(int count) {
  return count >= 2 && ccl_list[0].name && skip_item_key(ccl_list[0].name)[0] == '@' ? 1 : 0;
}

void add_control(platform::DialogTemplate& t, platform::ControlKind kind, int id, std::string text, platform::Rect r,
                 std::uint32_t style = 0) {
  t.items.push_back({kind, id, std::move(text), r, style});
}

std::intptr_t dialog_procedure(platform::Window, std::uint32_t code, std::uintptr_t param, std::intptr_t) {
  if (code != platform::msg_command) return 0;
  const int id = platform::low_word(param);
  if (id == id_ok || id == id_cancel) {
    close_command_dialog(id == id_ok ? 1 : 0);
    return 1;
  }
  return id == id_help ? 1 : 0;
}

// Reads argument k's control into its value: a text naming a command is refused with
// message -245 and the field shows the value again; a text that does not convert keeps the
// value as it was.
void take_control(int k) {
  const platform::Window dialog = command_dialog_window;
  const ccl_arg_descriptor* d = descriptor_of(state.descriptors[k]);
  std::string text;
  if (state.listed[k]) {
    const int chosen = platform::list_selection(platform::control_of(dialog, 100 * k));
    ccl_load_descriptor_list(d);
    const int item = chosen + first_offered(ccl_list_count);
    if (chosen < 0 || item >= ccl_list_count) return;
    text = choice_key(ccl_list[item].name);
  } else {
    text = platform::item_text(dialog, 100 * k);
    if (ccl_find_command(text.c_str()) >= 0) {
      lens_services.msg_box(message_no_command_name, {});
      platform::set_item_text(dialog, 100 * k, dialog_field_layout(state.values[k], 0).text);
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

void build_window(const ccl_function_row& row) {
  platform::DialogTemplate t;
  std::string title = command_title_name(ccl_function_id + state.row) ? command_title_name(ccl_function_id + state.row) : "";
  if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  t.title = title;
  t.ok_id = id_ok;
  t.cancel_id = id_cancel;
  t.help_id = id_help;
  int y = 4 * h / 5;
  int widest = 0;
  for (int k = 0; k < row.arg_count; ++k) {
    const ccl_arg_descriptor* d = descriptor_of(state.descriptors[k]);
    ccl_load_descriptor_list(d);
    int x = margin;
    const std::uint32_t off = state.values[k].origin < 0 ? platform::control_disabled : 0;
    if (state.listed[k]) {
      const int first = first_offered(ccl_list_count);
      int longest = 0;
      for (int i = first; i < ccl_list_count; ++i) longest = std::max<int>(longest, static_cast<int>(shown_choice(i).size()));
      const int width = (longest + 2) * w + 2 * w;
      add_control(t, platform::ControlKind::drop_down_list, 100 * k, "", {x, y, x + width, y + 10 * h}, off);
      x += width + w;
    } else {
      const dialog_field f = dialog_field_layout(state.values[k], ccl_argument_upper_limit(state.descriptors[k]));
      add_control(t, platform::ControlKind::edit, 100 * k, f.text, {x, y, x + f.width * w, y + h + 2}, off | platform::control_border);
      x += f.advance * w;
    }
    const std::string label = ccl_argument_label(d);
    const int label_width = static_cast<int>(label.size()) * w;
    add_control(t, platform::ControlKind::static_text, id_label + k, label, {x, y + 1, x + label_width, y + 1 + h},
                platform::control_no_prefix | off);
    widest = std::max(widest, x + label_width + 2 * w);
    y += 4 * g + h;
  }
  const int width = std::max(widest, 36 * w + 1);
  y += h / 2;
  const int x0 = (width - 36 * w) / 2;
  add_control(t, platform::ControlKind::default_button, id_ok, msg_text(message_ok), {x0, y, x0 + 12 * w, y + 7 * g});
  add_control(t, platform::ControlKind::push_button, id_cancel, msg_text(message_cancel),
              {x0 + 12 * w + 6, y, x0 + 24 * w + 6, y + 7 * g});
  add_control(t, platform::ControlKind::push_button, id_help, msg_text(message_help),
              {x0 + 24 * w + 12, y, x0 + 36 * w + 12, y + 7 * g});
  t.rect = {0, 0, width + 12, y + 7 * g + 5};
  command_dialog_window = platform::create_dialog(t, platform::no_window, dialog_procedure);
  for (int k = 0; k < row.arg_count; ++k) {
    if (!state.listed[k]) continue;
    ccl_load_descriptor_list(descriptor_of(state.descriptors[k]));
    const platform::Window list = platform::control_of(command_dialog_window, 100 * k);
    const int first = first_offered(ccl_list_count);
    for (int i = first; i < ccl_list_count; ++i) platform::add_list_item(list, shown_choice(i));
    const int current = ccl_find_choice(state.values[k]);
    if (current >= first) platform::set_list_selection(list, current - first);
  }
}

void clear_state() {
  state = dialog_state{};
  if (command_dialog_window) platform::destroy_window(command_dialog_window);
  command_dialog_window = platform::no_window;
}

}  // namespace

dialog_field dialog_field_layout(const ccl_value& v, int upper_limit) {
  char text[32];
  if (v.type == ccl_type_double) return {14, 15, number_text(v.value.d)};
  if (is_text(v)) {
    int width = std::max(14, upper_limit);
    // A field as long as the longest text a descriptor allows would not fit the screen.
    width = std::min(width, widest_text_field);
    return {width, width + 1, v.value.p ? static_cast<const char*>(v.value.p) : ""};
  }
  if (v.type == ccl_type_char) {
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(static_cast<signed char>(v.value.c)));
    return {7, 8, text};
  }
  if (std::abs(static_cast<long>(v.value.i)) >= 10000) {
    std::snprintf(text, sizeof text, "%8d", v.value.i);
    return {12, 13, text};
  }
  std::snprintf(text, sizeof text, "%5d", v.value.i);
  return {7, 8, text};
}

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
  if (!run) {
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

void answer_command_dialog() {
  if (!command_dialog_window || !platform::is_headless() || platform::pending_dialog_answers() == 0) return;
  const std::optional<std::string> answer = platform::next_dialog_answer();
  if (!answer) return;
  std::fprintf(stderr, "%s: dialog -> %s\n", platform::window_title(command_dialog_window).c_str(), answer->c_str());
  std::size_t start = 0;
  while (start <= answer->size() && command_dialog_window) {
    const std::size_t end = std::min(answer->find(',', start), answer->size());
    const std::string part = answer->substr(start, end - start);
    start = end + 1;
    if (const auto equals = part.find('='); equals != std::string::npos) {
      const int k = std::atoi(part.substr(0, equals).c_str());
      if (k < 0 || k >= static_cast<int>(state.values.size())) continue;
      const std::string text = part.substr(equals + 1);
      const platform::Window control = platform::control_of(command_dialog_window, 100 * k);
      if (state.listed[k]) platform::set_list_selection(control, platform::find_list_item(control, " " + text));
      else platform::set_control_text(control, text);
    } else {
      close_command_dialog(part == "ok" ? 1 : 0);
    }
  }
}

void reset_command_dialog() { clear_state(); }

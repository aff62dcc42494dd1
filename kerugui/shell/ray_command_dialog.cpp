// The dialog form of the ray, spot and drawing commands (built-in slot 89): the command's
// arguments edited in the argument sheet, one spreadsheet level. Closing the level with OK
// runs the command with the edited arguments; cancelling runs nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "drawing/drawing.h"
#include "lens/lens.h"
#include "lensfiles/lensfiles.h"
#include "shell/shell_builtins.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

constexpr int slot_ray_cmd_dialog = 89;
constexpr int command_new_from_template = 307;
constexpr int command_draw = 856;
constexpr int command_preference = 259, command_file_insert = 293, command_file_delete = 296;
// The preference command: index and element arguments, then one value argument per kind.
constexpr int preference_elements_end = 4, preference_real = 4, preference_int = 5, preference_text = 6,
              preference_switch = 7;
constexpr int button_conditions = 2001, button_spot_settings = 2003;
constexpr int message_settings_button = -413;
constexpr int commands_with_spot_settings[] = {789, 790, 817, 818, 819, 820, 826, 830,
                                               832, 834, 836, 844, 845, 846, 847};

ccl_value* argument(int a) { return a >= 0 && a < ccl_nargs ? ccl_args[a] : nullptr; }

bool is_text(const ccl_value& v) { return v.type == ccl_type_char && v.dim1 > 0; }

// A text argument lives in its own saved buffer.
void keep_text(int a, ccl_value& v) {
  if (!is_text(v) || a >= saved_argument_limit) return;
  auto& buffer = level_saved_args.texts[static_cast<std::size_t>(a)];
  if (v.value.p != buffer.data())
    std::snprintf(buffer.data(), buffer.size(), "%s", static_cast<const char*>(v.value.p));
  v.value.p = buffer.data();
  v.dim1 = static_cast<int16_t>(std::strlen(buffer.data()) + 1);
}

void empty_text(int a) {
  ccl_value* v = argument(a);
  if (!v || !is_text(*v) || a >= saved_argument_limit) return;
  level_saved_args.texts[static_cast<std::size_t>(a)][0] = '\0';
  v->value.p = level_saved_args.texts[static_cast<std::size_t>(a)].data();
  v->dim1 = 1;
}

// A preference or element newly chosen shows its current value in its kind's argument.
void show_preference_value(int a) {
  if (a < 0 || a >= preference_elements_end || ccl_nargs <= preference_switch) return;
  if (a == 0) {
    for (int j = 1; j < preference_elements_end; ++j) ccl_args[j]->value.i = 0;
  }
  const void* address = pref_arg_element();
  if (!address) return;
  const int index = ccl_args[0]->value.i;
  if (pref_is_text(index)) {
    ccl_value& v = *ccl_args[preference_text];
    auto& buffer = level_saved_args.texts[preference_text];
    std::snprintf(buffer.data(), buffer.size(), "%s", static_cast<const char*>(address));
    v.type = ccl_type_char;
    v.value.p = buffer.data();
    v.dim1 = static_cast<int16_t>(std::strlen(buffer.data()) + 1);
  } else if (pref_descriptors[index].kind == pref_kind_real) {
    std::memcpy(&ccl_args[preference_real]->value.d, address, sizeof(double));
  } else if (pref_descriptors[index].kind == pref_kind_int) {
    std::memcpy(&ccl_args[preference_int]->value.i, address, sizeof(std::int32_t));
  } else {
    ccl_args[preference_switch]->value.i = *static_cast<const unsigned char*>(address);
  }
}

// What a change of argument a implies for the command's other arguments.
void follow_ups(int a) {
  if (ccl_command == command_preference) show_preference_value(a);
  if ((ccl_command == command_file_insert || ccl_command == command_file_delete) && a >= 0 && a < 3) {
    empty_text(3);
    if (a < 2) empty_text(2);
  }
}

void redraw_sheet() {
  clear_text_area(3, 1);
  ccl_argument_sheet();
  refresh_output_window();
}

// An argument given by a click on one of its choices, or asked for in the command line.
int take_argument(const cell_event_record& event) {
  const int a = event.argument;
  ccl_value* v = argument(a);
  if (!v) return 0;
  const int n = ccl_command_arg_descriptor(ccl_command, a);
  const bool integer_like = v->type == ccl_type_int || (v->type == ccl_type_char && v->dim1 == 0);
  if (integer_like && event.row != argument_value_item && ccl_argument_list_kind(n) != 0) {
    ccl_load_argument_list(n);
    if (event.row < 0 || event.row >= ccl_list_count) return 0;
    const int number = ccl_item_number(event.row);
    const int current = v->type == ccl_type_char ? static_cast<signed char>(v->value.c) : v->value.i;
    if (number == current) return 0;
    if (v->type == ccl_type_char) v->value.c = static_cast<unsigned char>(number);
    else v->value.i = number;
  } else {
    ccl_value answer = *v;
    if (const int status = ccl_prompt_argument(n, answer); status != 0) return status;
    *v = answer;
    keep_text(a, *v);
  }
  follow_ups(a);
  redraw_sheet();
  return 0;
}

// A line typed beside the command's arguments that is none of them (a command) runs as it
// runs at the command line; the form keeps its command, its arguments and its mode.
int run_typed_line(const cell_event_record& event) {
  if (!event.value.p) return 0;
  int status = 0;
  {
    const ccl_call_scope form;
    const int mode = ccl_dialog_mode;
    status = ccl_execute_string(static_cast<const char*>(event.value.p), 0);
    ccl_dialog_mode = mode;
  }
  redraw_sheet();
  return status;
}

int ray_cmd_dialog_callback(cell_event_record& event) {
  switch (event.kind) {
    case cell_kind_activated:
      if (event.field_code == button_conditions) {
        const int status = open_drawing_conditions_sheet();
        if (status == 0) msg_prompt(msg_drawing_conditions_prompt);
        return status;
      }
      if (event.field_code == button_spot_settings) {
        const int status = open_spot_settings_sheet();
        if (status == 0) msg_prompt(msg_spot_settings_prompt);
        return status;
      }
      return take_argument(event);
    case cell_kind_value:
      follow_ups(event.argument);
      redraw_sheet();
      return 0;
    case cell_kind_shown: ccl_argument_sheet(); return 0;
    case cell_kind_text: return run_typed_line(event);
    default: return 0;
  }
}

int ray_cmd_dialog() {
  const int command = ccl_command;
  if (command == command_new_from_template) {
    // The question runs commands of its own: the arguments are kept around it.
    const int status = [] {
      const ccl_call_scope caller;
      return confirm_lens_replaced();
    }();
    // A save that failed keeps the changes unsaved just as a cancelled question does.
    if (status == status_cancelled || status == status_prepared) return status;
  }
  const int rows = std::max(ccl_ctable_entry(command), 0);
  push_sheet_level(ray_cmd_dialog_callback, rows, 0);
  const bool spot = std::find(std::begin(commands_with_spot_settings), std::end(commands_with_spot_settings),
                              command) != std::end(commands_with_spot_settings);
  if (spot || command == command_draw) {
    const int pairs[] = {message_settings_button, spot ? button_spot_settings : button_conditions};
    set_level_menu_items(1, pairs);
  }
  return 0;
}

}  // namespace

void register_ray_command_dialog() { ccl_builtin_table[slot_ray_cmd_dialog] = ray_cmd_dialog; }

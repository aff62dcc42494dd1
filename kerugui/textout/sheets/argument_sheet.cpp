// The argument sheet of a command's dialog form. It keeps nothing between redraws: each
// one shows every argument first and hides again what the current choices leave out, so a
// changed choice shows or hides its dependants on the next redraw.

#include "textout/sheets/argument_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccl/ccl.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/textout.h"

namespace {

constexpr int record_greys_hidden = 0x80;
constexpr int column_width = 11;
constexpr int first_control_code = 1, last_control_code = 31;
constexpr char at_sign = '@';

bool is_text(const ccl_value& v) { return v.type == ccl_type_char && v.dim1 > 0; }
bool is_integer_like(const ccl_value& v) { return v.type == ccl_type_int || (v.type == ccl_type_char && v.dim1 == 0); }

int value_number(const ccl_value& v) {
  return v.type == ccl_type_char ? static_cast<signed char>(v.value.c) : v.value.i;
}

// An item's display text: its name after the {key}, up to the first line end.
std::string display_text(int k) {
  std::string text = skip_item_key(ccl_list[k].name ? ccl_list[k].name : "");
  if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

// A list of two or more whose item 0 shows an "@..." text offers no item 0.
bool heads_list(int count) {
  if (count < 2) return false;
  const std::string first = display_text(0);
  return !first.empty() && first[0] == at_sign;
}

const char* leading_controls(int k) {
  const char* text = ccl_list[k].text;
  return text ? text : "";
}

// The chosen item's control characters name the later arguments that stay shown.
void hide_unnamed_after(int i, int k) {
  const char* text = leading_controls(k);
  if (*text < first_control_code || *text > last_control_code) return;
  bool named[saved_argument_limit + 8] = {};
  for (; *text >= first_control_code && *text <= last_control_code; ++text) named[static_cast<int>(*text)] = true;
  for (int j = i + 1; j < ccl_nargs; ++j) {
    if (!named[j] && ccl_args[j]) ccl_args[j]->origin = -1;
  }
}

// A required list's value that matches no item becomes item 0's.
void take_first_item(int i, ccl_value& v) {
  const char* text = ccl_list_count > 0 ? ccl_list[0].text : nullptr;
  if (is_text(v)) {
    auto& buffer = level_saved_args.texts[static_cast<std::size_t>(i)];
    std::snprintf(buffer.data(), buffer.size(), "%s", ccl_list_count > 0 && text ? text : "");
    v.value.p = buffer.data();
    v.dim1 = static_cast<int16_t>(std::strlen(buffer.data()) + 1);
  } else if (v.type == ccl_type_double) {
    v.value.d = text ? std::atof(text) : 0.0;
  } else {
    const int n = ccl_list_count > 0 ? ccl_item_number(0) : 0;
    if (v.type == ccl_type_char) v.value.c = static_cast<unsigned char>(n);
    else v.value.i = n;
  }
}

void pad_to_column(int used) { print_blanks(column_width - used); }

// Layout A: each item as a clickable option followed by its label.
void print_item_row(int i, int code, int width, int chosen) {
  for (int k = heads_list(ccl_list_count) ? 1 : 0; k < ccl_list_count; ++k) {
    const std::string text = display_text(k);
    print_text_field(code, k, i, k == chosen, text.c_str());
    print_blanks(width - static_cast<int>(text.size()));
    print_command_text(static_cast<char>(i), static_cast<char>(k), 0);
  }
}

void print_value_field(int i, int code, const ccl_value& v, int limit) {
  begin_argument_field(code, argument_value_item, i);
  if (v.type == ccl_type_double) {
    print_number(v.value.d);
  } else if (is_text(v)) {
    const int width = limit > 0 ? limit : column_width;
    print_padded(v.value.p ? static_cast<const char*>(v.value.p) : "", width, 0);
  } else if (v.type == ccl_type_char) {
    print_formatted("%3d ", value_number(v));
    print_blanks(7);
  } else {
    print_formatted("%5d ", v.value.i);
    print_blanks(5);
  }
  print_blanks(1);
}

}  // namespace

int ccl_argument_sheet() {
  const int command = ccl_command;
  ccl_ctable_entry(command);
  // The sheet's title is the first line of its header text; a command without one shows
  // no title of its own.
  const char* header = command_text_by_key('[', ']');
  std::string title = header ? header : "";
  title = title.substr(0, title.find('\n'));
  set_spreadsheet_title_text(1, title.substr(0, title.find_last_not_of(' ') + 1));
  const bool greyed = (print_command_text('[', ']', 0) & record_greys_hidden) != 0;
  flush_output_line();
  for (int i = 0; i < ccl_nargs; ++i) {
    if (ccl_args[i]) ccl_args[i]->origin = 0;
  }
  for (int i = 0; i < ccl_nargs; ++i) {
    if (!ccl_args[i]) continue;
    ccl_value& v = *ccl_args[i];
    const bool hidden = v.origin == -1;
    if (hidden && !greyed) continue;
    const int n = ccl_command_arg_descriptor(command, i);
    const ccl_arg_descriptor* d =
        n >= 2 && n < static_cast<int>(ccl_arg_descriptors.size()) ? &ccl_arg_descriptors[n] : nullptr;
    const int list_kind = ccl_argument_list_kind(n);
    if (d && d->prompt_style == 2 && list_kind == 0) break;
    const int limit = ccl_argument_upper_limit(n);
    if (list_kind != 0) ccl_load_argument_list(n);
    const bool required = list_kind == 2 || list_kind == 4;
    int width = 0;
    int chosen = -1;
    if (required) {
      width = is_text(v) ? (limit > 0 ? limit : 4) : 4;
      for (int k = 0; k < ccl_list_count; ++k) width = std::max(width, static_cast<int>(display_text(k).size()));
      if (!hidden && is_integer_like(v)) {
        for (int k = 0; k < ccl_list_count && chosen < 0; ++k) {
          if (ccl_item_number(k) != value_number(v)) continue;
          chosen = k;
          hide_unnamed_after(i, k);
        }
      }
    }
    const int hidden_bit = hidden ? argument_field_hidden : 0;
    print_command_text(static_cast<char>(i), '\\', 0);
    if (list_kind == 2 && is_integer_like(v) && ccl_list_count < 10) {
      print_item_row(i, command + hidden_bit, width, chosen);
    } else if (hidden) {
      const int field_width = required                    ? width
                              : v.type == ccl_type_double ? column_width
                              : is_text(v)                ? (limit > 0 ? limit : column_width)
                              : v.type == ccl_type_char   ? 4
                                                          : 6;
      begin_argument_field(argument_field_inactive, argument_value_item, i);
      print_blanks(field_width);
      pad_to_column(field_width);
      print_blanks(1);
    } else if (required) {
      if (chosen < 0) chosen = ccl_find_choice(v);
      if (chosen < 0) {
        take_first_item(i, v);
        chosen = 0;
      }
      const bool shown = ccl_list_count > 0 && !(chosen == 0 && heads_list(ccl_list_count));
      const std::string text = shown ? display_text(chosen) : std::string();
      begin_argument_field(command + argument_field_chosen, argument_value_item, i);
      print_padded(text.c_str(), width, 0);
      pad_to_column(width);
      print_blanks(1);
    } else {
      print_value_field(i, command + (list_kind != 0 ? argument_field_with_list : 0), v, limit);
    }
    print_command_text(static_cast<char>(i), ']', 0);
    flush_output_line();
  }
  return print_level_menu_bar();
}

// Arguments not written in a call: the default taken silently, or a prompt offering it.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "base/base.h"
#include "ccl/app_variables.h"
#include "ccl/argument_choices.h"
#include "ccl/argument_values.h"
#include "ccl/call_machinery.h"
#include "ccl/choice_lists.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_flags.h"
#include "ccl/prompted_answers.h"
#include "ccl/runtime_host.h"
#include "ccl/shown_text.h"
#include "ccl/text_arguments.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"

int (*ccl_prompt_function)(const char* prompt, const char* shown, std::string& answer, int flags) = nullptr;
void (*ccl_keep_prompted_answer)(const char* text, int quoted) = nullptr;

namespace {

constexpr int status_bad_default = -37;
constexpr int status_answer_is_command = -3976;
constexpr int style_none = 0;
constexpr int style_silent = 2;
constexpr int style_unless_rule = 4;
constexpr int style_if_empty = 8;

enum class action { silent, ask };

struct fetched {
  bool has_source = true;
  bool text = false;
  std::string shown;  // the default as offered in a prompt
  double number = 0.0;
};

void set_number(ccl_value& v, double x) {
  if (v.type == ccl_type_double) {
    v.value.d = x;
  } else if (v.type == ccl_type_char) {
    v.value = {};
    v.value.c = static_cast<unsigned char>(static_cast<int>(x));
  } else {
    v.value = {};
    v.value.i = static_cast<int32_t>(x);
  }
}

// The storage of application variable n: a computed variable above 4096, else the row's
// address or, when the row has none, the lens item it stands for.
const void* app_variable_text(int n) {
  if (n & 0x1000) return ccl_computed_variable(n - 0x1000);
  if (n >= ccl_app_variable_count) return nullptr;
  const void* a = ccl_app_variables[n].address;
  return a ? a : ccl_app_address(n, 0, 0);
}

// The characters of permanent variable n, after its 4-byte array header.
const char* permanent_variable_text(int n) {
  return n < static_cast<int>(ccl_variables.size()) ? reinterpret_cast<const char*>(ccl_variables[n] + 4) : nullptr;
}

// Step 4: the default by the selection word.
int fetch_default(const ccl_arg_descriptor* d, char* buffer, ccl_value& v, fetched& f) {
  const int kind = d->selection & 0xE000;
  const int n = d->selection & 0x1FFF;
  auto put_text = [&](const std::string& t) {
    std::snprintf(buffer, ccl_string_buffer_size, "%s", t.c_str());
    v.dim1 = static_cast<int16_t>(v.dim1 + static_cast<int>(std::strlen(buffer)));
    f.shown = buffer;
  };
  if (!f.has_source || d->selection == 0) {
    if (!f.text) {
      std::snprintf(buffer, ccl_string_buffer_size, "0");
      set_number(v, 0.0);
    }
    return 0;
  }
  switch (kind) {
    case 0x2000: {
      const double x = n < static_cast<int>(ccl_constants.size()) ? ccl_constants[n] : 0.0;
      if (f.text) put_text(std::to_string(x));
      set_number(v, x);
      f.number = x;
      return 0;
    }
    case 0x6000:
    case 0x4000: {
      const std::string t = msg_text(kind == 0x6000 ? -n : n);
      if (f.text) put_text(t);
      else set_number(v, f.number = std::atof(t.c_str()));
      return 0;
    }
    case 0xC000: {
      if (n >= ccl_list_count) return status_bad_default;
      const ccl_list_item& item = ccl_list[n];
      const char* raw = item.text ? item.text : skip_item_key(item.name);
      const char* value = ccl_read_given_mask(raw);
      f.shown = skip_item_key(item.name);
      if (f.text) {
        put_text(value);
        f.shown = skip_item_key(item.name);
      } else {
        f.number = v.type == ccl_type_double ? std::atof(value) : std::atoi(value);
        set_number(v, f.number);
      }
      return 0;
    }
    case 0x8000:
    case 0xA000:
    case 0xE000: {
      if (f.text) {
        const char* t = nullptr;
        if (kind == 0x8000) {
          t = permanent_variable_text(n);
        } else if (kind == 0xA000) {
          t = static_cast<const char*>(app_variable_text(n));
        } else {
          int32_t pk = 0;
          t = static_cast<const char*>(ccl_preference_address(n, &pk));
          if (pk != pref_kind_text) return status_bad_default;
        }
        put_text(t ? t : "");
      } else {
        double x = 0.0;
        if (!ccl_source_value(d->selection, v.type, x)) return status_bad_default;
        f.number = x;
        set_number(v, x);
      }
      if (d->flags & 2) {
        const int choice = ccl_find_choice(v);
        if (choice < 0) return status_bad_default;
        f.shown = skip_item_key(ccl_list[choice].name);
      }
      return 0;
    }
    default: return status_bad_default;
  }
}

// Steps 3 and 4: the record shaped by the descriptor, then its default.
int prepare_default(const ccl_arg_descriptor* d, char* buffer, ccl_value& v, fetched& f) {
  v.dim2 = 0;
  v.dim1 = 0;
  v.type = static_cast<int16_t>(d->value_type & 3);
  if (d->value_type & 0x30) {
    v.dim1 = 1;
    if ((d->value_type & 0x30) == 0x20) v.dim2 = 1;
    else if (v.type == ccl_type_char) {
      f.text = true;
      v.value.p = buffer;
      if (!f.has_source || d->selection == 0) buffer[0] = '\0';
    }
  }
  return fetch_default(d, buffer, v, f);
}

std::string shown_number(const ccl_value& v, double x) {
  char text[64];
  if (v.type == ccl_type_char) {
    const int c = static_cast<int>(x);
    if (c < 127 && c >= 0 && std::isgraph(c)) std::snprintf(text, sizeof text, "'%c'", c);
    else std::snprintf(text, sizeof text, "%d", c);
  } else if (v.type == ccl_type_double) {
    if (ccl_host.format_number_full) return ccl_host.format_number_full(x);
    std::snprintf(text, sizeof text, "%.15g", x);
  } else {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(x));
  }
  return text;
}

// A number of its own, not an array, a text or a choice from a list: an empty answer can
// never be one.
bool takes_plain_number(const ccl_arg_descriptor* d) {
  const int type = d->value_type & 3;
  return (type == ccl_type_int || type == ccl_type_double) && (d->value_type & 0x30) == 0 && d->choice_source == 0;
}

// The answer as the user typed it, quotes kept: a quoted text is always an answer.
std::string typed_answer(const std::string& answer) {
  return ccl_host.answer_as_typed ? ccl_host.answer_as_typed() : answer;
}

// Where lines come without keys (piped in headless) there is no Esc: a line that is a
// command line of its own (ccl_line_is_command_call: judged whole, never by its first word)
// and none of the argument's choices is the script going on, whatever the question asks for
// (a number, a text, a file name, a choice), rather than an answer that takes every command
// after it. A file named draw.len, a title Zoom lens and a quoted text are answers.
bool answer_is_command_line(const std::string& answer) {
  if (!ccl_line_ends_question(typed_answer(answer))) return false;
  if (ccl_list_count == 0) return true;
  int index = -1;
  resolve_list_choice(answer.c_str() + answer.find_first_not_of(' '), &index);
  return index < 0;
}

void keep_answer_in_history(const ccl_arg_descriptor* d, const std::string& answer) {
  constexpr int flag_quoted = 8;
  if (ccl_keep_prompted_answer) ccl_keep_prompted_answer(answer.c_str(), d->flags & flag_quoted);
}

}  // namespace

bool ccl_line_ends_question(const std::string& line) {
  return ccl_host.answers_without_keys && ccl_host.answers_without_keys() && ccl_line_is_command_call(line);
}

std::string ccl_argument_label(const ccl_arg_descriptor* d) {
  const int kind = d->label & 0xE000;
  const int n = d->label & 0x1FFF;
  if (kind == 0x6000) return msg_text(-n);
  if (kind == 0x4000) return msg_text(n);
  if (kind == 0xA000 || kind == 0x8000) {
    const char* t = kind == 0xA000 ? static_cast<const char*>(app_variable_text(n)) : permanent_variable_text(n);
    return t ? t : "";
  }
  std::string name = ccl_string_at(d->name);
  const auto cut = name.find("__");
  if (cut != std::string::npos) name = name.substr(cut + 2);
  for (auto& c : name) {
    if (c == '_') c = ' ';
  }
  const bool choose = ccl_list_count > 0 && (d->flags & 2);
  return msg_format_text(msg_text(choose ? -24 : -23), name);
}

int ccl_obtain_argument(const ccl_arg_descriptor* d, char* buffer, ccl_value& v) {
  const int m = ccl_prompt_mode;
  if (!d) return status_cancelled;
  const int style = d->prompt_style;
  fetched f;
  action act = action::ask;
  bool show_default = true;
  if (style == style_none) {
    if (m >= 0) show_default = false;
    else act = action::silent;
    f.has_source = false;
  } else if (m < 0) {
    act = action::silent;
    if (m == -1) {
      const bool filled = ccl_dialog_mode >= 1 && ccl_load_descriptor_list(d) == 0;
      if (!filled && ccl_dialog_once != 1) f.has_source = false;
    }
  } else if (m == 0) {
    if (style == style_if_empty || ccl_dialog_mode > 0 || ccl_dialog_once == 1) act = action::silent;
    else if (style == style_unless_rule) act = ccl_check_rule(d->rule) == 0 ? action::silent : action::ask;
    else if (style == style_silent) act = action::silent;
  } else if (style == style_silent && m == 1) {
    act = action::silent;
  } else if (style == style_silent && d->selection == 0) {
    show_default = false;
  }

  int status = prepare_default(d, buffer, v, f);
  if (act == action::silent || status != 0) {
    if (status == 0) v.origin = static_cast<int16_t>(m < 0 ? -1 : 1);
    ccl_prompt_mode = 0;
    return status;
  }

  if (ccl_dialog_mode > 0) ccl_dialog_mode = 0;
  std::string shown;
  if (show_default) shown = f.text || !f.shown.empty() ? f.shown : shown_number(v, f.number);
  const std::string prompt = ccl_argument_label(d);
  std::optional<std::string> refused;
  for (;;) {
    std::string answer;
    status = ccl_prompt_function
                 ? ccl_prompt_function(prompt.c_str(), show_default ? shown.c_str() : nullptr, answer, d->flags)
                 : status_cancelled;
    if (status != 0) break;
    // An empty line where a number is wanted and none is offered is no answer: it ends the
    // question as Esc does, on screen as where lines come without keys (piped in headless).
    if (answer.find_first_not_of(' ') == std::string::npos && shown.empty() && takes_plain_number(d)) {
      status = status_cancelled;
      break;
    }
    // A command line given as the answer ends the question, said once and naming the
    // command; the line runs as typed when the command that asked has unwound, never inside
    // it, so a line that asks the same question again is asked afresh, not answered here.
    if (answer_is_command_line(answer)) {
      const std::string typed = typed_answer(answer);
      const std::size_t first = typed.find_first_not_of(' ');
      ccl_error_subject = shown_text(typed.substr(first, typed.find_last_not_of(' ') + 1 - first));
      {
        const reports_under_prompt under_prompt;
        amo_report_error(status_answer_is_command);
      }
      if (ccl_host.run_answer_after_command) ccl_host.run_answer_after_command();
      status = status_cancelled;
      break;
    }
    if (show_default && answer == shown) {
      keep_answer_in_history(d, answer);
      break;
    }
    v.dim2 = 0;
    std::snprintf(ccl_field_buffer.data(), ccl_field_buffer.size(), "%s", answer.c_str());
    status = [&] {
      const reports_under_prompt under_prompt;
      return ccl_convert_text_argument(d, buffer, v);
    }();
    if (status == 0) keep_answer_in_history(d, answer);
    if (status == 0 || status == status_no_room) break;
    if (!(ccl_host.main_loop_running && ccl_host.main_loop_running())) break;
    // An answer that did not compile comes back cancelled, its error shown already: the
    // prompt's own Cancel (Esc) ends the question, a wrong answer asks again. The offered
    // answer refused twice ends it too: it is what a box with nobody there to type keeps
    // giving (taken as OK would), and asking once more would never end.
    if (status != status_cancelled) {
      const reports_under_prompt under_prompt;
      amo_report_error(status);
    }
    const std::string offered = show_default ? shown : std::string();
    if (answer == offered && refused == answer) break;
    refused = answer;
  }
  // The question is over: its prompt and the report of a wrong answer go.
  if (ccl_host.main_loop_running && ccl_host.main_loop_running() && ccl_host.clear_question_lines)
    ccl_host.clear_question_lines();
  ccl_prompt_mode = 0;
  return status;
}

int ccl_argument_default(const ccl_arg_descriptor* d, char* buffer, ccl_value& v, const char** shown) {
  static std::string shown_text;
  *shown = nullptr;
  fetched f;
  f.has_source = d->prompt_style != style_none;
  const int status = prepare_default(d, buffer, v, f);
  if (status != 0) return status;
  if (!f.shown.empty()) {
    shown_text = f.shown;
    *shown = shown_text.c_str();
  }
  return style_silent;
}

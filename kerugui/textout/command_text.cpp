// A command and its current arguments written back as the line a user would type, so that
// a command run from a window is echoed and kept in the history as that line.

#include <cctype>
#include <cstring>
#include <string>

#include "ccl/argument_choices.h"
#include "ccl/ccl_values.h"
#include "ccl/choice_lists.h"
#include "ccl/name_lookup.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "textout/textout.h"

namespace {

constexpr int style_no_more_arguments = 2;
constexpr int sources_shown_anyway = 0x2000 | 0x4000 | 0x8000;

bool is_identifier(const std::string& text) {
  if (text.empty()) return true;
  if (!std::isalpha(static_cast<unsigned char>(text[0])) && text[0] != '_') return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// The item's key (or whole name) lower-cased; empty with left_out set for a leading "@"
// item 0 of a longer list; "*" when the value is no item.
std::string choice_word(int descriptor, const ccl_value& v, bool& left_out) {
  left_out = false;
  ccl_load_argument_list(descriptor);
  const int k = ccl_find_choice(v);
  if (k < 0) return "*";
  std::string name = ccl_list[k].name ? ccl_list[k].name : "";
  if (!name.empty() && name[0] == '{') name = name.substr(1, name.find('}') == std::string::npos ? std::string::npos : name.find('}') - 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (k == 0 && ccl_list_count >= 2 && !name.empty() && name[0] == '@') {
    left_out = true;
    return {};
  }
  return is_identifier(name) ? name : "\"" + name + "\"";
}

std::string value_word(const ccl_value& v) {
  if (v.type == ccl_type_double) return format_number(v.value.d, 2, 0);
  if (v.type == ccl_type_char && v.dim1 > 0) {
    const char* text = static_cast<const char*>(v.value.p);
    return "\"" + std::string(text ? text : "", text ? strnlen(text, static_cast<std::size_t>(v.dim1)) : 0) + "\"";
  }
  if (v.type == ccl_type_char) return std::to_string(static_cast<int>(v.value.c));
  return std::to_string(v.value.i);
}

}  // namespace

std::string compose_command_text(int first) {
  std::string out = pref_bool(pref_cmd_history_aliases) ? command_abbreviation(ccl_command) : command_title_name(ccl_command);
  for (int i = first; i < ccl_nargs; ++i) {
    const ccl_value* v = ccl_args ? ccl_args[i] : nullptr;
    if (!v || v->origin < 0) continue;
    const int d = ccl_command_arg_descriptor(ccl_command, i);
    const ccl_arg_descriptor* desc = d > 1 && ccl_descriptor ? &ccl_descriptor[d] : nullptr;
    if (desc && desc->prompt_style == style_no_more_arguments && (desc->choice_source & sources_shown_anyway) == 0) break;
    const int list_kind = d > 1 ? ccl_argument_list_kind(d) : 0;
    if (list_kind == 2 || list_kind == 4) {
      bool left_out = false;
      const std::string word = choice_word(d, *v, left_out);
      if (!left_out) out += ' ' + word;
    } else {
      out += ' ' + value_word(*v);
    }
  }
  return out;
}

void submit_current_command() { submit_command_line(compose_command_text(0).c_str()); }

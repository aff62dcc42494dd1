#include "ccl/argument_choices.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <array>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/app_variables.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/choice_lists.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"

int ccl_list_source_running = 0;
int ccl_list_from_command = 0;
std::string ccl_choice_candidates;
bool ccl_choice_by_beginning = false;

namespace {

constexpr int keyword_message = -239;
constexpr int msg_ambiguous_beginning = -3869;
constexpr int given_prefix = 1;
constexpr int max_given_argument = 24;

std::string chosen_text;

// Runs a built-in that fills the current list; -43 when a required list stays empty.
int run_list_source(int slot, const ccl_arg_descriptor* d) {
  if (slot < 0 || slot >= ccl_builtin_slot_count || !ccl_builtin_table[slot]) return 0;
  ccl_list_source_running = 1;
  int status = ccl_builtin_table[slot]();
  ccl_list_source_running = 0;
  if (status == 0 && ccl_list_count == 0 && (d->flags & 2)) status = status_empty_list;
  ccl_list_loaded = -1;
  return status;
}

// The lower-case form of a name, for comparison with item texts.
std::string lower(const char* text) {
  std::string s = text ? text : "";
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool item_matches(int i, const std::string& name) {
  const ccl_list_item& item = ccl_list[i];
  if (item.text && item.text[0] == '$') return false;
  const char* n = item.name ? item.name : "";
  if (i == 0 && n[0] == '@' && name[0] != '@') ++n;
  if (n[0] == '{') {
    const char* p = n + 1;
    std::string key;
    while (*p && *p != '}' && static_cast<unsigned char>(*p) > 32) key += *p++;
    if (*p != '}') p = std::strchr(p, '}');
    std::string rest;
    if (p) {
      ++p;
      while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
      rest = p;
    }
    return lower(key.c_str()) == name || (p && lower(rest.c_str()) == name);
  }
  return lower(n) == name;
}

int find_item(const std::string& name) {
  for (int i = 0; i < ccl_list_count; ++i) {
    if (item_matches(i, name)) return i;
  }
  return -1;
}

// The name a typed beginning is held against: the first item's "@" is passed over as for a
// whole name; an item shown with a key is found only by its key or its whole rest, and a
// stem (ending in "_") only with its number, so neither is chosen by a beginning, though
// both count when a beginning fits more than one item.
struct beginning_fit {
  bool fits = false;
  bool choosable = false;
};

beginning_fit fits_beginning(int i, const std::string& name) {
  const ccl_list_item& item = ccl_list[i];
  if (item.text && item.text[0] == '$') return {};
  const char* n = item.name ? item.name : "";
  if (i == 0 && n[0] == '@' && name[0] != '@') ++n;
  if (n[0] == '{') {
    const char* rest = skip_item_key(n);
    const char* key_end = n + 1;
    while (*key_end && *key_end != '}' && static_cast<unsigned char>(*key_end) > 32) ++key_end;
    const std::string key = lower(std::string(n + 1, key_end).c_str());
    const bool fits = key.compare(0, name.size(), name) == 0 || lower(rest).compare(0, name.size(), name) == 0;
    return {fits, false};
  }
  const std::string whole = lower(n);
  const bool fits = whole.size() > name.size() && whole.compare(0, name.size(), name) == 0;
  return {fits, fits && whole.back() != '_'};
}

// How a candidate is shown: its key or name, a stem with "<number>" where its number goes.
std::string shown_candidate(int i) {
  const char* n = ccl_list[i].name ? ccl_list[i].name : "";
  if (i == 0 && n[0] == '@') ++n;
  std::string shown = n[0] == '{' ? std::string(n + 1, std::strcspn(n + 1, "} ")) : std::string(n);
  if (!shown.empty() && shown.back() == '_') shown.replace(shown.size() - 1, 1, "<number>");
  return shown;
}

// The one item a typed beginning names, or -1; the names it fits when it fits several go
// to ccl_choice_candidates. Only a name that begins with a letter is a beginning: numbers,
// points and signs are values.
int find_beginning(const std::string& name) {
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return -1;
  int chosen = -1;
  std::vector<int> fitting;
  for (int i = 0; i < ccl_list_count; ++i) {
    const beginning_fit fit = fits_beginning(i, name);
    if (!fit.fits) continue;
    // Items of one name are one choice: the first of them, as with a whole name.
    const std::string shown = shown_candidate(i);
    bool seen = false;
    for (int k : fitting) seen = seen || lower(shown_candidate(k).c_str()) == lower(shown.c_str());
    if (seen) continue;
    fitting.push_back(i);
    if (fit.choosable) chosen = i;
  }
  if (fitting.size() == 1) return chosen;
  if (fitting.size() > 1) {
    for (int k : fitting) ccl_choice_candidates += (ccl_choice_candidates.empty() ? "" : ", ") + shown_candidate(k);
  }
  return -1;
}

// s12 is tried as "s_" with the digits "0012" set apart.
bool widen(const std::string& name, std::string& base, std::string& digits) {
  std::size_t k = name.size();
  while (k > 1 && std::isdigit(static_cast<unsigned char>(name[k - 1]))) --k;
  const std::size_t n = name.size() - k;
  if (n < 1 || n > 4) return false;
  for (std::size_t j = 1; j < k; ++j) {
    if (!std::isalpha(static_cast<unsigned char>(name[j]))) return false;
  }
  base = name.substr(0, k) + "_";
  digits = std::string(4 - n, '0') + name.substr(k);
  return true;
}

}  // namespace

int ccl_descriptor_word(int first_descriptor, int arg_count, int i) {
  if (arg_count < 2) return first_descriptor;
  const std::size_t at = static_cast<std::size_t>(first_descriptor & 0x3FFF) + i;
  return at < ccl_arg_lists.size() ? ccl_arg_lists[at] : 0;
}

int ccl_command_arg_descriptor(int command, int i) {
  if (command < 0 || command >= static_cast<int>(ccl_command_rows.size())) return 0;
  const auto& row = ccl_command_rows[command];
  return ccl_descriptor_word(row.first_descriptor, row.arg_count, i) & 0x3FFF;
}

int ccl_load_descriptor_list(const ccl_arg_descriptor* d) {
  ccl_list_from_command = 0;
  ccl_list_count = 0;
  if (!d) return 0;
  const int kind = d->choice_source & 0xE000;
  const int number = d->choice_source & 0x1FFF;
  if (kind == 0x4000) {
    ccl_load_list(number);
    if (ccl_list_count == 0) return status_empty_list;
    const std::string keyword = msg_text(keyword_message);
    if (ccl_list_count != 1 || !ccl_list[0].name || keyword != ccl_list[0].name) return 0;
    if (ccl_compiling) {
      ccl_list_count = 0;
      return 0;
    }
    const int command = ccl_find_command(ccl_list[0].text ? ccl_list[0].text : "");
    if (command < 0 || command >= static_cast<int>(ccl_command_rows.size()) ||
        ccl_command_rows[command].builtin_slot < 0) {
      return 0;
    }
    ccl_list_count = 0;
    const int status = run_list_source(ccl_command_rows[command].builtin_slot, d);
    ccl_list_from_command = 1;
    // The list a command fills offers its first item; descriptors live in the loaded table,
    // which owns them writable.
    auto* offered = const_cast<ccl_arg_descriptor*>(d);
    if (offered->prompt_style == 0) offered->prompt_style = 6;
    offered->selection = 0xC000;
    return status;
  }
  if (kind == 0x2000 && !ccl_compiling) return run_list_source(number, d);
  return 0;
}

const char* ccl_read_given_mask(const char* text) {
  if (!text || static_cast<unsigned char>(text[0]) != given_prefix) {
    ccl_given_mask = 0;
    return text;
  }
  int mask = 0;
  const char* p = text + 1;
  while (*p && static_cast<unsigned char>(*p) < max_given_argument) mask |= 1 << static_cast<unsigned char>(*p++);
  ccl_given_mask = ~mask;
  return p;
}

const char* resolve_list_choice(const char* typed, int* index) {
  *index = -1;
  ccl_given_mask = 0;
  ccl_choice_candidates.clear();
  ccl_choice_by_beginning = false;
  const std::string name = lower(typed);
  if (name.empty() || name.back() == '_') return nullptr;
  std::string base;
  std::string digits;
  int found = -1;
  if (widen(name, base, digits)) {
    found = find_item(base);
    if (found >= 0) {
      const ccl_list_item& item = ccl_list[found];
      chosen_text = (item.text ? std::string(item.text) : std::to_string(found)) + digits;
      *index = found;
      return ccl_read_given_mask(chosen_text.c_str());
    }
  }
  found = find_item(name);
  if (found < 0) {
    found = find_beginning(name);
    ccl_choice_by_beginning = found >= 0;
  }
  if (found < 0) return nullptr;
  *index = found;
  if (!ccl_list[found].text) return nullptr;
  chosen_text = ccl_list[found].text;
  return ccl_read_given_mask(chosen_text.c_str());
}

int ccl_ambiguous_choice(const char* typed) {
  if (ccl_choice_candidates.empty()) return 0;
  sink::msg_format(msg_ambiguous_beginning, {typed, ccl_choice_candidates});
  return status_prepared;
}

const char* skip_item_key(const char* name) {
  if (!name || name[0] != '{') return name;
  const char* p = std::strchr(name, '}');
  if (!p) return name;
  ++p;
  while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
  return p;
}

int ccl_item_number(int k) {
  const char* text = ccl_list[k].text;
  if (!text) return k;
  while (*text >= 1 && *text <= 31) ++text;
  return std::atoi(text);
}

int ccl_find_choice(const ccl_value& value) {
  const bool is_text = value.type == ccl_type_char && value.dim1 > 0;
  const int number = value.type == ccl_type_char ? static_cast<signed char>(value.value.c) : value.value.i;
  for (int i = 0; i < ccl_list_count; ++i) {
    const char* text = ccl_list[i].text;
    // A sub-list head ("$" and its length) stands for no value.
    if (text && text[0] == '$') continue;
    if (is_text) {
      const char* shown = text ? text : skip_item_key(ccl_list[i].name);
      if (shown && value.value.p && std::strcmp(shown, static_cast<const char*>(value.value.p)) == 0) return i;
    } else if (value.type == ccl_type_double) {
      if (text && std::atof(text) == value.value.d) return i;
    } else if (ccl_item_number(i) == number) {
      return i;
    }
  }
  return -1;
}

bool ccl_source_value(int word, int wanted_kind, double& out) {
  const int kind = word & 0xE000;
  const int index = word & 0x1FFF;
  out = 0.0;
  auto read_address = [&](const void* address, int type) {
    if (!address) return;
    if (type == ccl_type_double) std::memcpy(&out, address, 8);
    else if (type == ccl_type_char) out = *static_cast<const unsigned char*>(address);
    else {
      int32_t n;
      std::memcpy(&n, address, 4);
      out = n;
    }
  };
  switch (kind) {
    case 0x2000: out = index < static_cast<int>(ccl_constants.size()) ? ccl_constants[index] : 0.0; return true;
    case 0xE000: {
      int32_t pref_kind = 0;
      const void* address = ccl_preference_address(index, &pref_kind);
      if (wanted_kind != 0 && pref_kind != wanted_kind) return false;
      read_address(address, pref_kind);
      return true;
    }
    case 0xA000:
      if (index & 0x1000) {
        read_address(ccl_computed_variable(index - 0x1000), wanted_kind);
      } else if (index < ccl_app_variable_count) {
        const void* a = ccl_app_variables[index].address;
        read_address(a ? a : ccl_app_address(index, 0, 0), wanted_kind);
      }
      return true;
    default:
      if (index < static_cast<int>(ccl_variables.size())) read_address(ccl_variables[index], wanted_kind);
      return true;
  }
}

namespace {

ccl_arg_descriptor* descriptor_at(int n) {
  return n >= 0 && n < static_cast<int>(ccl_arg_descriptors.size()) ? &ccl_arg_descriptors[n] : nullptr;
}

}  // namespace

void ccl_load_argument_list(int n) {
  if (ccl_load_descriptor_list(descriptor_at(n)) != 0) ccl_list_count = 0;
}

int ccl_argument_list_kind(int n) {
  const ccl_arg_descriptor* d = descriptor_at(n);
  if (!d) return 0;
  const int required = (d->flags & 2) ? 1 : 0;
  switch (d->choice_source & 0xE000) {
    case 0x4000: return 1 + required;
    case 0x2000: return 3 + required;
    default: return 0;
  }
}

int ccl_prompt_argument(int n, ccl_value& v) {
  ccl_arg_descriptor* d = descriptor_at(n);
  if (!d) return status_cancelled;
  const int status = ccl_load_descriptor_list(d);
  if (status != 0) return status;
  if (ccl_list_count > 0 && d->prompt_style == 0) d->prompt_style = 6;
  ccl_descriptor_index = n;
  ccl_prompt_mode = 2;
  v.origin = 0;
  static std::array<char, ccl_string_buffer_size> buffer;
  return ccl_obtain_argument(d, buffer.data(), v);
}

int ccl_select_argument_choice(int n, ccl_value& v) {
  ccl_arg_descriptor* d = descriptor_at(n);
  if (!d) return 0;
  if (!ccl_list_source_running) {
    const int status = ccl_load_descriptor_list(d);
    if (status != 0) {
      ccl_list_count = 0;
      // A numbered list without items selects nothing; only a list source's failure counts.
      const bool empty_numbered_list = (d->choice_source & 0xE000) == 0x4000 && !ccl_list_from_command;
      return empty_numbered_list ? 0 : status;
    }
  }
  if (ccl_list_count == 0) return 0;
  v.type = static_cast<int16_t>(d->value_type & 3);
  if (d->value_type & 0x30) v.dim1 = static_cast<int16_t>(std::strlen(static_cast<const char*>(v.value.p)) + 1);
  else v.dim1 = 0;
  const int index = ccl_find_choice(v);
  if (d->prompt_style == 0) d->prompt_style = 6;
  d->selection = static_cast<uint16_t>(0xC000 | (index >= 1 ? index : 0));
  return 0;
}

int ccl_list_selecting_one(int list_descriptor, int selecting_descriptor) {
  ccl_load_argument_list(list_descriptor);
  ccl_value one{};
  one.type = ccl_type_int;
  one.value.i = 1;
  return ccl_select_argument_choice(selecting_descriptor, one);
}

int ccl_argument_upper_limit(int n) {
  const ccl_arg_descriptor* d = descriptor_at(n);
  if (!d || d->upper_limit == 0) return 0;
  double limit = 0.0;
  if (!ccl_source_value(d->upper_limit, ccl_type_int, limit)) return 0;
  return static_cast<int>(limit);
}

#include "ccl/name_lookup.h"

#include <cctype>
#include <cstring>
#include <unordered_map>

#include "base/base.h"
#include "ccl/amo_access.h"
#include "ccl/ccl_flags.h"
#include "ccl/choice_lists.h"
#include "ccl/definitions.h"
#include "ccl/messages.h"

namespace {

constexpr int no_rule = 255;
constexpr int message_skipped_keyword = -238;
constexpr std::size_t cached_keyword_length = 27;
constexpr std::size_t text_copy_length = 255;

char command_name_buffer[ccl_max_name_length + 1];
std::string skipped_keyword;
bool skipped_keyword_read = false;
std::unordered_map<int, std::string> call_names;

const char* name_at(const std::vector<unsigned char>& table, int k) {
  return reinterpret_cast<const char*>(table.data() + amo_get_u16be(table.data() + 2 * k));
}
int id_at(const std::vector<unsigned char>& table, int k) {
  const int n = amo_get_u16be(table.data());
  return amo_get_u16be(table.data() + 2 * n + 2 * k);
}

int bisect(const std::vector<unsigned char>& table, const char* name) {
  if (table.size() < 2) return -1;
  int lo = 1;
  int hi = amo_get_u16be(table.data());
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = std::strcmp(name, name_at(table, mid));  // strcmp compares as unsigned bytes
    if (c < 0) hi = mid - 1;
    else if (c > 0) lo = mid + 1;
    else return id_at(table, mid);
  }
  return -1;
}

// Scans the name at the start of a text: leading blanks and control bytes, then "_" or a
// letter, then letters, digits and "_", lower-cased. A byte of 0x80 and above is no blank: a
// word that begins with a letter beyond ASCII is no name (ÉLEN is not LEN).
// Returns the position after the name, or null when there is none or it is too long.
const char* scan_name(const char* text, std::string& name) {
  const char* p = text;
  while (*p && blank_byte(*p)) ++p;
  if (*p != '_' && !std::isalpha(static_cast<unsigned char>(*p))) return nullptr;
  name.clear();
  while (*p == '_' || std::isalnum(static_cast<unsigned char>(*p))) {
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    ++p;
  }
  return name.size() > ccl_max_name_length ? nullptr : p;
}

// The display name of an id: of the first two entries carrying it, the longer (or shorter).
const char* reverse_lookup(int id, bool longer, bool cut_suffix) {
  const char* found[2] = {nullptr, nullptr};
  int count = 0;
  if (ccl_name_index.size() >= 2) {
    const int n = amo_get_u16be(ccl_name_index.data());
    for (int k = 1; k <= n && count < 2; ++k) {
      if (id_at(ccl_name_index, k) == id) found[count++] = name_at(ccl_name_index, k);
    }
  }
  const char* name = found[0];
  if (count == 0) {
    name = "?";
  } else if (count == 2) {
    const std::size_t a = std::strlen(found[0]);
    const std::size_t b = std::strlen(found[1]);
    name = longer ? (b > a ? found[1] : found[0]) : (a < b ? found[0] : found[1]);
  }
  std::strncpy(command_name_buffer, name, ccl_max_name_length);
  command_name_buffer[ccl_max_name_length] = '\0';
  const std::size_t length = std::strlen(command_name_buffer);
  if (cut_suffix && !(id & ccl_function_id) && length >= 3 && command_name_buffer[length - 2] == '_') {
    command_name_buffer[length - 2] = '\0';
  }
  return command_name_buffer;
}

const std::string& keyword_before_command() {
  if (!skipped_keyword_read) {
    skipped_keyword = msg_text(message_skipped_keyword);
    if (skipped_keyword.size() > cached_keyword_length) skipped_keyword.resize(cached_keyword_length);
    skipped_keyword_read = true;
  }
  return skipped_keyword;
}

// Menu and button texts are searched in a lower-cased copy of at most 255 characters; a
// longer text is cut there.
std::string lower_case_copy(const char* text) {
  std::string work(text, strnlen(text, text_copy_length));
  for (char& c : work) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return work;
}

// Where the keyword begins in such a copy and where the first ";" after it stands.
bool find_preset_part(const std::string& work, std::size_t& at, std::size_t& semicolon) {
  const std::string& keyword = keyword_before_command();
  if (keyword.empty() || work.size() <= keyword.size()) return false;
  at = work.find(keyword);
  if (at == std::string::npos) return false;
  semicolon = work.find(';', at + keyword.size());
  return semicolon != std::string::npos;
}

}  // namespace

bool ccl_name_index_usable(const std::vector<unsigned char>& index) {
  if (index.size() < 2) return false;
  const std::size_t n = amo_get_u16be(index.data());
  if (2 + 4 * n > index.size()) return false;
  for (std::size_t k = 1; k <= n; ++k) {
    if (static_cast<std::size_t>(amo_get_u16be(index.data() + 2 * k)) >= index.size()) return false;
  }
  return n == 0 || index.back() == 0;
}

int find_name_id(const std::vector<unsigned char>& table, const char* name) {
  if (!name || !*name) return -1;
  return bisect(table, name);
}

int ccl_find_command(const char* text) {
  std::string name;
  if (!text || !scan_name(text, name)) return -1;
  return bisect(ccl_name_index, name.c_str());
}

int ccl_find_command_in_context(const char* text, int letter) {
  std::string name;
  if (!text || !scan_name(text, name)) return -1;
  const int plain = bisect(ccl_name_index, name.c_str());
  if (plain < 0 || name.size() >= 46) return plain;
  name += '_';
  name += static_cast<char>(std::tolower(letter));
  const int variant = bisect(ccl_name_index, name.c_str());
  return variant >= 0 ? variant : plain;
}

const char* command_title_name(int id) { return reverse_lookup(id, true, true); }
const char* command_full_name(int id) { return reverse_lookup(id, true, false); }

const char* command_report_name(int id) {
  if (const auto written = call_names.find(id); written != call_names.end()) {
    std::strncpy(command_name_buffer, written->second.c_str(), ccl_max_name_length);
    command_name_buffer[ccl_max_name_length] = '\0';
    return command_name_buffer;
  }
  // A numbered form's base ("wv_" of WV1) is written with its number: the name is without the "_".
  reverse_lookup(id, false, true);
  const std::size_t length = std::strlen(command_name_buffer);
  if (length > 1 && command_name_buffer[length - 1] == '_') command_name_buffer[length - 1] = '\0';
  return command_name_buffer;
}

void ccl_remember_call_name(int id, const std::string& written) { call_names[id] = written; }

void ccl_forget_call_names() { call_names.clear(); }
const char* command_abbreviation(int id) { return reverse_lookup(id, false, true); }

char* command_name_short(int command) {
  static char short_name[48];
  std::strncpy(short_name, command_abbreviation(command), sizeof short_name - 1);
  short_name[sizeof short_name - 1] = '\0';
  return short_name;
}

int ccl_find_list(const char* name, int menu) {
  const int number = find_name_id(list_name_index, name);
  if (number < 0 || number >= list_count) return -1;
  const unsigned char* entry = &list_index[5 * std::size_t(number)];
  const int word = amo_get_u16be(entry);
  if (word == 0) return -1;
  const bool is_menu = word & 0x4000;
  return is_menu == (menu != 0) ? number : -1;
}

bool ccl_command_text_available(const char* line) {
  const int command = line ? ccl_find_command(line) : -1;
  if (command < 0 || (command & ccl_function_id) || command >= static_cast<int>(ccl_command_rows.size())) return true;
  const int rule = ccl_command_rows[static_cast<std::size_t>(command)].rule;
  return rule >= no_rule || ccl_check_rule(rule) == 0;
}

std::string ccl_preset_part(const char* text) {
  if (!text) return {};
  const std::string work = lower_case_copy(text);
  std::size_t at = 0;
  std::size_t semicolon = 0;
  if (!find_preset_part(work, at, semicolon)) return {};
  // Same offsets in the text itself: a quoted text in the part keeps its case.
  return std::string(text + at, semicolon - at);
}

int ccl_command_line_rule(const char* line) {
  if (!line) return no_rule;
  const std::string work = lower_case_copy(line);
  std::size_t start = 0;
  std::size_t at = 0;
  std::size_t semicolon = 0;
  if (find_preset_part(work, at, semicolon) && semicolon + 1 < work.size()) start = semicolon + 1;
  std::size_t gw = work.find("gwx", start);
  if (gw == std::string::npos) gw = work.find("gwe", start);
  if (gw != std::string::npos && gw + 3 < work.size() && (work[gw + 3] == ' ' || work[gw + 3] == '(')) {
    start = gw + 4;
    if (start < work.size() && work[start] == '"') ++start;
  }
  std::string name;
  if (!scan_name(work.c_str() + start, name)) return no_rule;
  const int id = bisect(ccl_name_index, name.c_str());
  if (id < 0) return no_rule;
  if (id & ccl_function_id) {
    const std::size_t row = id & 0x1FFF;
    return row < ccl_function_rows.size() ? ccl_function_rows[row].rule : no_rule;
  }
  return static_cast<std::size_t>(id) < ccl_command_rows.size() ? ccl_command_rows[id].rule : no_rule;
}

void ccl_reset_name_lookup() {
  skipped_keyword.clear();
  skipped_keyword_read = false;
  command_name_buffer[0] = '\0';
  ccl_forget_call_names();
}

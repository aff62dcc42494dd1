// The display texts and keys of the current choice list's items, as sheets and prints show
// them: a leading key in braces is split off and underscores read as blanks.

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ccl/argument_choices.h"
#include "ccl/choice_lists.h"

namespace {

// Names and item texts are cut to 47 characters.
std::array<char, 48> item_buffer{};

const char* keep(const std::string& text) {
  std::strncpy(item_buffer.data(), text.c_str(), item_buffer.size() - 1);
  item_buffer.back() = '\0';
  underscores_to_blanks(item_buffer.data());
  return item_buffer.data();
}

bool number_text_is(const char* text, int n) {
  while (*text && static_cast<unsigned char>(*text) < 32) ++text;
  return std::to_string(n) == text;
}

// The item that number n stands for: by its text when the list's items carry texts (an
// item named "@..." only when no other matches), else by position. -1 when none.
int numbered_item(int n) {
  if (ccl_list_count <= 0) return -1;
  if (!ccl_list[0].text) return n >= 0 && n < ccl_list_count ? n : -1;
  int found = -1;
  for (int i = 0; i < ccl_list_count; ++i) {
    const ccl_list_item& item = ccl_list[static_cast<std::size_t>(i)];
    if (!item.text || !number_text_is(item.text, n)) continue;
    found = i;
    if (!item.name || item.name[0] != '@') break;
  }
  return found;
}

}  // namespace

void underscores_to_blanks(char* text) {
  for (; text && *text; ++text) {
    if (*text == '_') *text = ' ';
  }
}

const char* list_item_text(int n) {
  const int i = numbered_item(n);
  if (i < 0) return keep("?");
  const char* name = ccl_list[static_cast<std::size_t>(i)].name;
  return keep(name ? skip_item_key(name) : "");
}

const char* list_item_key(int n) {
  const int i = numbered_item(n);
  if (i < 0) return keep("?");
  const std::string name = ccl_list[static_cast<std::size_t>(i)].name ? ccl_list[static_cast<std::size_t>(i)].name : "";
  const std::size_t close = name.find('}');
  if (name.empty() || name[0] != '{' || close == std::string::npos) return keep(name);
  return keep(name.substr(1, close - 1));
}

#include "lens/lens_text_items.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "ccl/ccl.h"
#include "lens/surface_array.h"

namespace {

const surface_record* argument_surface() {
  const int s = argument_int(0);
  if (!surface_array || s < 0 || s > image_surface || s >= surface_capacity) return nullptr;
  return &surface_array[s];
}

}  // namespace

bool set_item_text(int code, const char* text) {
  if (code < 0 || code >= ccl_app_variable_count) return false;
  const ccl_app_variable& row = ccl_app_variables[code];
  if (!row.address || row.dim1 < 1) return false;
  char* dest = static_cast<char*>(row.address);
  const std::size_t length = text ? std::strlen(text) : 0;
  const std::size_t n = length < static_cast<std::size_t>(row.dim1 - 1) ? length : row.dim1 - 1;
  if (n > 0) std::memmove(dest, text, n);
  dest[n] = '\0';
  return true;
}

int glass_name_cmd() {
  const surface_record* r = argument_surface();
  set_item_text(item_glass_name_text, r ? r->glass_name : nullptr);
  return 0;
}

int surface_note_cmd() {
  const surface_record* r = argument_surface();
  set_item_text(item_surface_note_text, r ? r->note : nullptr);
  return 0;
}

int system_note_cmd() {
  const int n = argument_int(0);
  set_item_text(item_system_note_text, n >= 1 && n <= system_note_count ? system_notes[n - 1] : nullptr);
  return 0;
}

int variable_name_cmd() {
  const int n = argument_int(0);
  const bool exists = variables && n >= 1 && n - 1 <= last_variable_index;
  set_item_text(item_variable_name, exists ? variables[n - 1].name : nullptr);
  return 0;
}

int parse_index_letter(char* text) {
  if (!text) return 0;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (std::isalpha(first) && text[1] == '\0') {
    text[0] = static_cast<char>(std::toupper(first));
    return text[0] - 'A';
  }
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;
  int value = 0;
  std::from_chars(p, text + std::strlen(text), value);
  return value;
}

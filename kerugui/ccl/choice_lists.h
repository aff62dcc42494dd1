#pragma once
// The list file: named choice lists and menus, read on demand into a cache and expanded
// into the current choice list.

#include <array>
#include <cstdint>
#include <vector>

#include "ccl/amo_access.h"

struct ccl_list_item {
  const char* name = nullptr;
  const char* text = nullptr;  // null when a built-in left it; readers then use the name
  unsigned char mark = 0;
  // A short text the menus show beside the item, as the picture of that name where one
  // exists (the special-data menu tags the kinds entered by their commands "Prm").
  std::array<char, 8> inline_text{};
};

constexpr int ccl_list_capacity = 1500;
constexpr int list_cache_size = 20000;
constexpr int menu_text_slot_count = 52;

struct menu_text_slot {
  const char* text = nullptr;
  int item = 0;
};

extern amo_handle list_file;
extern std::vector<unsigned char> list_name_index;
extern std::vector<unsigned char> list_index;
extern int list_count;
extern std::array<unsigned char, list_cache_size> list_cache;
extern int list_cache_fill;
extern std::vector<int16_t> list_cache_offsets;
extern std::array<ccl_list_item, ccl_list_capacity> ccl_list;
extern int ccl_list_count;
extern int ccl_list_loaded;
extern int list_loaded_count;

extern std::vector<char> menu_text_buffer;
extern int menu_text_capacity;
extern int menu_text_size;
extern int menu_text_fill;
extern int menu_item_count;
extern std::array<menu_text_slot, menu_text_slot_count> menu_text_slots;

int ccl_open_lists(int mode);
int ccl_reopen_lists(int mode);
void ccl_load_list(int n);
int reset_list_buffer();
void ccl_reset_lists();

#include "ccl/choice_lists.h"

#include <new>
#include <string>

#include "base/base.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"

amo_handle list_file = nullptr;
std::vector<unsigned char> list_name_index;
std::vector<unsigned char> list_index;
int list_count = 0;
std::array<unsigned char, list_cache_size> list_cache{};
int list_cache_fill = 0;
std::vector<int16_t> list_cache_offsets;
std::array<ccl_list_item, ccl_list_capacity> ccl_list{};
int ccl_list_count = 0;
int ccl_list_loaded = -1;
int list_loaded_count = 0;

std::vector<char> menu_text_buffer;
int menu_text_capacity = 0;
int menu_text_size = 0;
int menu_text_fill = 0;
int menu_item_count = 0;
std::array<menu_text_slot, menu_text_slot_count> menu_text_slots{};

namespace {

constexpr int mode_startup = 0;
constexpr int mode_open_only = 100;
constexpr unsigned char menu_bit = 0x40;

void clear_menu_store() {
  menu_text_fill = 0;
  menu_item_count = 0;
  for (auto& slot : menu_text_slots) slot.text = nullptr;
}

// Grows the menu-text store to menu_text_size; false when memory fails (the old store stays).
bool size_menu_store() {
  if (menu_text_size > menu_text_capacity) {
    try {
      std::vector<char> store(menu_text_size);
      menu_text_buffer.swap(store);
    } catch (const std::bad_alloc&) {
      return false;
    }
    menu_text_capacity = menu_text_size;
  }
  clear_menu_store();
  return true;
}

void empty_list() {
  ccl_list_count = 0;
  ccl_list_loaded = -1;
}

int refuse(amo_handle& file, int code, const std::string& subject) {
  close_file(&file);
  ccl_error_subject = subject;
  amo_report_error(code);
  return -1;
}

// Reads a big-endian size and that many bytes; the block must not be empty.
int read_sized_block(amo_handle& file, std::vector<unsigned char>& block, std::size_t size, const char* what) {
  if (size == 0) return refuse(file, amo_status_wrong_file, amo_path + " (" + what + ")");
  block.resize(size);
  if (!read_bytes(file, block.data(), size)) return refuse(file, msg_cannot_read_file, amo_path);
  return 0;
}

int open_list_file(int mode) {
  amo_handle file = nullptr;
  int status = msg_cannot_open_file;
  const struct {
    bool is_public;
    const char* name;
  } candidates[] = {{false, "ulists.amo"}, {true, "ulists.amo"}, {true, "alists.amo"}};
  for (const auto& c : candidates) {
    file = amo_open_file(c.is_public, c.name);
    if (!file) {
      status = msg_cannot_open_file;
      continue;
    }
    status = amo_check_header(file, "amal_13");
    if (status == 0) break;
    close_file(&file);
  }
  if (status != 0) return refuse(file, status, amo_path);
  if (mode == mode_open_only) {
    list_file = file;
    return 0;
  }
  unsigned char b[2];
  if (!read_bytes(file, b, 2)) return refuse(file, msg_cannot_read_file, amo_path);
  menu_text_size = amo_get_u16be(b);
  if (mode == mode_startup && menu_text_size != 0 && !size_menu_store()) {
    return refuse(file, status_no_room, amo_path);
  }
  if (!read_bytes(file, b, 2)) return refuse(file, msg_cannot_read_file, amo_path);
  std::vector<unsigned char> names;
  if (read_sized_block(file, names, amo_get_u16be(b), "list name index") != 0) return -1;
  if (!ccl_name_index_usable(names)) return refuse(file, amo_status_wrong_file, amo_path + " (list name index)");
  if (!read_bytes(file, b, 2)) return refuse(file, msg_cannot_read_file, amo_path);
  const int count = amo_get_u16be(b);
  std::vector<unsigned char> index;
  if (read_sized_block(file, index, std::size_t(count) * 5, "list index") != 0) return -1;
  list_name_index.swap(names);
  list_index.swap(index);
  list_count = count;
  list_cache_offsets.assign(count, -1);
  list_file = file;
  return 0;
}

// A record must hold its item count and offsets, and texts that end inside it.
bool record_usable(const unsigned char* record, int length) {
  if (length < 2 || record[length - 1] != 0) return false;
  const int n = amo_get_u16be(record);
  if (n > ccl_list_capacity || 2 + 4 * n > length) return false;
  for (int k = 0; k < 2 * n; ++k) {
    if (amo_get_u16be(record + 2 + 2 * k) >= length) return false;
  }
  return true;
}

}  // namespace

int ccl_open_lists(int mode) {
  if (list_file) return 0;
  return open_list_file(mode);
}

int ccl_reopen_lists(int mode) {
  close_file(&list_file);
  return open_list_file(mode);
}

void ccl_load_list(int n) {
  if (n < 0 || n >= list_count || list_cache_offsets.empty() || list_index.empty()) return empty_list();
  const unsigned char* entry = &list_index[5 * std::size_t(n)];
  bool read_now = false;
  if (list_cache_offsets[n] < 0) {
    const int length = (entry[0] & ~menu_bit) * 256 + entry[1];
    if (length == 0) return empty_list();
    if (length >= list_cache_size) {
      ccl_error_subject = amo_path + " (list " + std::to_string(n) + " is larger than the list cache)";
      amo_report_error(amo_status_wrong_file);
      return empty_list();
    }
    // The whole cache is emptied at once; lists are never evicted one by one.
    if (length >= list_cache_size - list_cache_fill) {
      list_cache_offsets.assign(list_cache_offsets.size(), -1);
      list_cache_fill = 0;
    }
    unsigned char* record = list_cache.data() + list_cache_fill;
    if (seek_file(list_file, amo_get_u24be(entry + 2)) < 0 || !read_bytes(list_file, record, length)) {
      return empty_list();
    }
    if (!record_usable(record, length)) {
      ccl_error_subject = amo_path + " (list " + std::to_string(n) + ")";
      amo_report_error(amo_status_wrong_file);
      return empty_list();
    }
    list_cache_offsets[n] = static_cast<int16_t>(list_cache_fill);
    list_cache_fill += length;
    read_now = true;
  }
  // Items already expanded from this very record are reused; a record read anew may sit
  // elsewhere in the cache, so it is expanded again.
  if (n == ccl_list_loaded && !read_now) {
    ccl_list_count = list_loaded_count;
    return;
  }
  const unsigned char* record = list_cache.data() + list_cache_offsets[n];
  const int items = amo_get_u16be(record);
  ccl_list_loaded = n;
  list_loaded_count = ccl_list_count = items;
  for (int i = 0; i < items; ++i) {
    ccl_list[i].name = reinterpret_cast<const char*>(record + amo_get_u16be(record + 2 + 2 * i));
    ccl_list[i].text = reinterpret_cast<const char*>(record + amo_get_u16be(record + 2 + 2 * (items + i)));
    ccl_list[i].mark = 0;
    ccl_list[i].inline_text[0] = 0;
  }
}

int reset_list_buffer() {
  if (menu_text_size == 0) return 0;
  return size_menu_store() ? 0 : status_no_room;
}

void ccl_reset_lists() {
  close_file(&list_file);
  list_name_index.clear();
  list_index.clear();
  list_count = 0;
  list_cache_fill = 0;
  list_cache_offsets.clear();
  ccl_list_count = 0;
  ccl_list_loaded = -1;
  list_loaded_count = 0;
  menu_text_buffer.clear();
  menu_text_capacity = 0;
  menu_text_size = 0;
  clear_menu_store();
}

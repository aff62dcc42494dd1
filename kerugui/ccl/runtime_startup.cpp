#include "ccl/runtime_startup.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/base.h"
#include "ccl/ccl_runtime.h"

std::array<text_menu_item, text_menu_item_capacity> text_menu_items;
int text_menu_item_count = -1;

namespace {

namespace fs = std::filesystem;

constexpr int message_text_menu_list = -71;

bool modification_time(const std::string& path, fs::file_time_type& out) {
  std::error_code error;
  out = fs::last_write_time(path, error);
  return !error;
}

// The decimal integer a list item's text begins with (blanks and a sign allowed), else 0.
std::int32_t leading_integer(const char* text) {
  if (!text) return 0;
  return static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
}

void read_text_menu_items() {
  text_menu_item_count = 0;
  const int list = ccl_find_list(msg_text(message_text_menu_list), 0);
  if (list < 0) return;
  ccl_load_list(list);
  const int n = std::min(ccl_list_count, text_menu_item_capacity);
  for (int i = 0; i < n; ++i) {
    const ccl_list_item& item = ccl_list[i];
    text_menu_items[i].name = std::string(item.name ? item.name : "").substr(0, 15);
    text_menu_items[i].code = leading_integer(item.text ? item.text : item.name);
    text_menu_items[i].checked = 0;
  }
  text_menu_item_count = std::max(n, 0);
}

}  // namespace

void amo_check_current(const char* name, const char* alternative, const char* tag) {
  const std::string private_path = amo_build_path(false, name);
  fs::file_time_type private_time;
  if (!modification_time(private_path, private_time)) return;
  fs::file_time_type public_time;
  if (!modification_time(amo_build_path(true, name), public_time)) {
    if (!alternative || !modification_time(amo_build_path(true, alternative), public_time)) return;
  }
  if (private_time >= public_time) {
    int refused = 0;
    amo_handle file = open_user_file(private_path, refused);
    if (file) {
      const bool current = !tag || amo_check_header(file, tag) == 0;
      close_file(&file);
      if (current) return;
    }
  }
  ccl_recompile_flag = true;
}

int ccl_startup(bool create_window, void (*create_main_window)()) {
  ccl_init_contexts();
  if (private_directory.empty()) return startup_status_no_environment;
  amo_check_current("usmsgs.amo", "rtmsgs.amo", "amms_03");
  amo_check_current("ulists.amo", "alists.amo", "amal_13");
  amo_check_current("rtdefs.amo", nullptr, "amdo_03");
  if (amo_load_messages() != 0) return startup_status_no_file;
  if (ccl_load_definitions(0) != 0) return startup_status_no_file;
  ccl_eval_all_rules();
  ccl_help_command = find_name_id(ccl_name_index, msg_text(message_help_keyword));
  if (text_menu_item_count >= 0) return 0;
  if (create_window && create_main_window) create_main_window();
  read_text_menu_items();
  return 0;
}

void ccl_reset_startup() {
  text_menu_items = {};
  text_menu_item_count = -1;
}

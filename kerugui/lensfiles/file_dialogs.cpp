#include "lensfiles/file_dialogs.h"

#include <cstdlib>

#include "ccl/choice_lists.h"
#include "lens/lens_services.h"
#include "lensfiles/file_paths.h"

namespace {
const char* item_text(int i) { return ccl_list[i].text ? ccl_list[i].text : (ccl_list[i].name ? ccl_list[i].name : ""); }
}  // namespace

int ask_file_name(file_prompt& prompt) {
  const int status = file_dialog(prompt);
  if (status == file_dialog_cancelled) lens_services.msg_box(file_dialog_cancelled, {});
  return status;
}

int listed_extension_type(int list, const std::string& path, int otherwise) {
  const std::string name = file_name_part(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return otherwise;
  const std::string extension = name.substr(dot + 1);
  ccl_load_list(list);
  for (int i = 0; i < ccl_list_count; ++i)
    if (ccl_list[i].name && extension == ccl_list[i].name) return std::atoi(item_text(i));
  return otherwise;
}

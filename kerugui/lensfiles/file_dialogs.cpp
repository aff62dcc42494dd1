#include "lensfiles/file_dialogs.h"

#include <cstdlib>

#include "ccl/choice_lists.h"
#include "lens/lens_services.h"
#include "lensfiles/file_paths.h"

namespace {
constexpr int msg_cancelled = -121;

const char* item_text(int i) { return ccl_list[i].text ? ccl_list[i].text : (ccl_list[i].name ? ccl_list[i].name : ""); }
}  // namespace

std::string ask_file_name(const file_dialog_ask& ask) {
  platform::FileDialogRequest request;
  request.mode = ask.mode;
  request.title = lens_services.msg_text(ask.title);
  request.folder = ask.folder;
  request.file_name = file_name_part(ask.file);
  request.must_exist = ask.must_exist;
  ccl_load_list(ask.filter_list);
  for (int i = 0; i < ccl_list_count; ++i) {
    const std::string item = ccl_list[i].name ? ccl_list[i].name : "";
    const auto comma = item.find(',');
    request.filters.push_back({item.substr(0, comma), comma == std::string::npos ? "*" : item.substr(comma + 1)});
    if (ask.type != 0 && std::atoi(item_text(i)) == ask.type) request.filter_index = i + 1;
  }
  const auto chosen = platform::file_dialog(request);
  if (!chosen || chosen->path.empty()) {
    lens_services.msg_box(msg_cancelled, {});
    return {};
  }
  return chosen->path;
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

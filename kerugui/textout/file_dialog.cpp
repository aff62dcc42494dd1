#include "textout/file_dialog.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "ccl/argument_choices.h"
#include "ccl/choice_lists.h"
#include "lens/lens_services.h"
#include "textout/textout.h"

namespace {

constexpr int message_dialog_error = -123;
constexpr int status_reported = -9998;
constexpr const char* database_template = "_dbtemplate.cdb";

struct listed_kind {
  std::string name;
  int kind = 0;
};

std::vector<listed_kind> list_items(int descriptor) {
  ccl_load_argument_list(descriptor);
  std::vector<listed_kind> items;
  for (int i = 0; i < ccl_list_count; ++i) {
    const char* name = ccl_list[i].name ? ccl_list[i].name : "";
    const char* text = ccl_list[i].text ? ccl_list[i].text : name;
    items.push_back({name, std::atoi(text)});
  }
  return items;
}

std::optional<std::string> kind_name(const std::vector<listed_kind>& items, int kind) {
  for (const listed_kind& item : items)
    if (item.kind == kind) return item.name;
  return std::nullopt;
}

// The default extension of a type-list name: what follows its first '.', none for '*'.
std::string default_extension(const std::string& name) {
  const auto dot = name.find('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  return extension.empty() || extension[0] == '*' ? std::string() : extension;
}

std::string folder_target(const char* folder, const std::string& extension, bool subfolders) {
  const std::string base = folder ? folder : "";
  return subfolders && !extension.empty() ? base + "/" + extension : base;
}

int reported(int detail) { return msg_format(message_dialog_error, {detail}), status_reported; }

std::string after_last_slash(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::variant<platform::FileDialogRequest, int> file_dialog_request(const file_prompt& p) {
  const std::vector<listed_kind> types = list_items(p.type_descriptor);
  const std::optional<std::string> type_name = kind_name(types, p.type);
  if (!type_name) return reported(1);
  const std::vector<listed_kind> filters = list_items(p.filter_descriptor);
  platform::FileDialogRequest r;
  r.filter_index = 0;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const auto comma = filters[i].name.find(',');
    r.filters.push_back({filters[i].name.substr(0, comma),
                         comma == std::string::npos ? std::string("*") : filters[i].name.substr(comma + 1)});
    if (r.filter_index == 0 && filters[i].kind == p.type) r.filter_index = static_cast<int>(i) + 1;
  }
  if (r.filter_index == 0) return reported(2);
  const int mode = p.mode & 3;
  r.mode = mode == file_dialog_save ? platform::FileDialogRequest::Mode::save : platform::FileDialogRequest::Mode::open;
  r.title = p.title;
  r.folder = p.folder;
  r.file_name = after_last_slash(p.file);
  r.default_extension = default_extension(*type_name);
  r.must_exist = mode != file_dialog_save;
  if (mode == file_dialog_erase) r.ok_label = "Erase";
  // The extension of the kind a filter stands for; the folder buttons and the default
  // extension follow the filter the user picks.
  auto extension_of = [types, filters](int filter_index) {
    if (filter_index < 1 || filter_index > static_cast<int>(filters.size())) return std::string();
    const std::optional<std::string> name = kind_name(types, filters[static_cast<std::size_t>(filter_index) - 1].kind);
    return name ? default_extension(*name) : std::string();
  };
  r.on_type_change = extension_of;
  const bool subfolders = p.subfolders;
  r.folder_buttons = {
      {"P&rivate", [extension_of, subfolders](int index) {
         return folder_target(lens_services.private_directory(), extension_of(index), subfolders);
       }},
      {"P&ublic", [extension_of, subfolders](int index) {
         return folder_target(lens_services.public_directory(), extension_of(index), subfolders);
       }},
  };
  return r;
}

int file_dialog(file_prompt& p) {
  auto request = file_dialog_request(p);
  if (const int* status = std::get_if<int>(&request)) return *status;
  const platform::FileDialogRequest& r = std::get<platform::FileDialogRequest>(request);
  const std::optional<platform::FileDialogResult> chosen = platform::file_dialog(r);
  if (!chosen || chosen->path.empty()) return file_dialog_cancelled;
  if (r.mode == platform::FileDialogRequest::Mode::save && chosen->path.find(database_template) != std::string::npos)
    return file_dialog_template_refused;
  const std::vector<listed_kind> filters = list_items(p.filter_descriptor);
  if (chosen->filter_index >= 1 && chosen->filter_index <= static_cast<int>(filters.size()))
    p.type = filters[static_cast<std::size_t>(chosen->filter_index) - 1].kind;
  p.file = chosen->path;
  const auto slash = chosen->path.find_last_of('/');
  p.folder = slash == std::string::npos ? std::string() : chosen->path.substr(0, slash);
  return 0;
}

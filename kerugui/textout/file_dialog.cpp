#include "textout/file_dialog.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "textout/textout.h"

namespace {

constexpr const char* database_template = "_dbtemplate.cdb";
constexpr int help_context_kind = 1;
constexpr int help_contents_kind = 0;
constexpr int msg_replace_existing = -3971;
constexpr int msg_replace_shipped = -3908;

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

int reported(int detail) { return msg_format(msg_file_dialog_error, {detail}), status_prepared; }

std::string after_last_slash(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The help page of a request: the dialog's page for the Help button, the page of each
// folder button and of the Help button for F1 over them, the contents for other controls.
void show_dialog_help(platform::FileDialogHelp about) {
  if (!ccl_host.show_help_topic) return;
  using help = platform::FileDialogHelp;
  switch (about) {
    case help::button_pressed: ccl_host.show_help_topic(help_context_kind, 501); break;
    case help::first_folder_button: ccl_host.show_help_topic(help_context_kind, 502); break;
    case help::second_folder_button: ccl_host.show_help_topic(help_context_kind, 503); break;
    case help::help_button: ccl_host.show_help_topic(help_context_kind, 504); break;
    case help::other_control: ccl_host.show_help_topic(help_contents_kind, 0); break;
  }
}

bool owned_by_editor(const file_prompt& p) { return (p.mode & file_dialog_of_editor) != 0; }

// The editor's own dialogs are the editor's; any other is the asking window's.
platform::Window dialog_owner(const file_prompt& p) {
  if (owned_by_editor(p))
    return textout_hooks.slot_window ? textout_hooks.slot_window(editor_slot) : platform::no_window;
  return platform::no_window;
}

// While the editor owns the dialog, the main window takes no input; it is enabled again
// however the dialog ends.
class main_window_disabled {
 public:
  explicit main_window_disabled(bool disable)
      : frame_(disable && textout_hooks.frame_window ? textout_hooks.frame_window() : platform::no_window) {
    if (frame_ != platform::no_window) platform::enable_window(frame_, false);
  }
  ~main_window_disabled() {
    if (frame_ != platform::no_window) platform::enable_window(frame_, true);
  }
  main_window_disabled(const main_window_disabled&) = delete;
  main_window_disabled& operator=(const main_window_disabled&) = delete;

 private:
  platform::Window frame_;
};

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
  r.owner = dialog_owner(p);
  r.on_help = show_dialog_help;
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
      {"P&rivate",
       [extension_of, subfolders](int index) {
         return folder_target(private_directory.c_str(), extension_of(index), subfolders);
       }},
      {"P&ublic", [extension_of, subfolders](
                      int index) { return folder_target(public_directory.c_str(), extension_of(index), subfolders); }},
  };
  return r;
}

int file_dialog(file_prompt& p) {
  auto request = file_dialog_request(p);
  if (const int* status = std::get_if<int>(&request)) return *status;
  const platform::FileDialogRequest& r = std::get<platform::FileDialogRequest>(request);
  std::optional<platform::FileDialogResult> chosen;
  {
    const main_window_disabled frame_off(owned_by_editor(p));
    chosen = platform::file_dialog(r);
  }
  if (!chosen || chosen->path.empty()) return file_dialog_cancelled;
  if (r.mode == platform::FileDialogRequest::Mode::save && chosen->path.find(database_template) != std::string::npos)
    return msg_template_refused;
  const std::vector<listed_kind> filters = list_items(p.filter_descriptor);
  if (chosen->filter_index >= 1 && chosen->filter_index <= static_cast<int>(filters.size()))
    p.type = filters[static_cast<std::size_t>(chosen->filter_index) - 1].kind;
  p.file = chosen->path;
  const auto slash = chosen->path.find_last_of('/');
  p.folder = slash == std::string::npos ? std::string() : chosen->path.substr(0, slash);
  return 0;
}

bool shipped_file_kept(const std::string& path) {
  std::error_code error;
  if (!in_public_folder(path) || !std::filesystem::exists(path, error)) return false;
  const char* text = msg_lookup(msg_replace_shipped, nullptr);
  const platform::BoxStyle style{platform::Buttons::yes_no, platform::Icon::question, 0, true};
  return platform::message_box(platform::no_window, format_message(text ? text : "", {message_arg(shown_text(path))}),
                               program_name, style) != platform::answer_yes;
}

bool replace_declined(const std::string& path) {
  // A shipped file is asked about by the writer itself, with the question of its own.
  if (in_public_folder(path)) return false;
  std::error_code error;
  // Only a plain file (or a link to one) can be lost. A name the system cannot look up (one
  // too long, a folder that cannot be searched), a folder, a pipe, a device or a socket is
  // no file to replace: the write that follows fails with its own reason.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const char* text = msg_lookup(msg_replace_existing, nullptr);
  const platform::BoxStyle style{platform::Buttons::yes_no, platform::Icon::question, 0, true};
  return platform::message_box(platform::no_window, format_message(text ? text : "", {message_arg(shown_text(path))}),
                               program_name, style) != platform::answer_yes;
}

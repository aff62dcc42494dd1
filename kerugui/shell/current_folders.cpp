#include "shell/current_folders.h"

#include <filesystem>
#include <string>

#include "Platform/MessageBox.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/program_hooks.h"

namespace {

constexpr int message_not_current = -1541;
constexpr int text_folder_kind = 2, lens_folder_kind = 1;

}  // namespace

int show_current_directories() {
  const int kind = argument_int(0);
  const std::string folder = text_of(builtin_argument(1));
  if (!folder.empty()) {
    // A relative folder counts from the current folder of its kind; the process's own
    // working folder is never moved.
    const std::string now =
        path_in_folder(current_folder(kind == text_folder_kind ? folder_kind::text : folder_kind::lens), folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(now, ec)) {
      sink::msg_format(message_not_current, folder);
      return status_prepared;
    }
    if (kind != text_folder_kind) set_pref_string(pref_current_directory, now.c_str());
    if (kind != lens_folder_kind) set_pref_string(pref_current_text_directory, now.c_str());
  }
  // The folders in use: with none kept in the settings (the kept one was unusable) they are
  // the private folder's, which an empty name would hide.
  const std::string text = "Current lens directory is " + current_folder(folder_kind::lens) +
                           "\nCurrent text directory is " + current_folder(folder_kind::text);
  platform::message_box(platform::no_window, text, program_hooks.program_title,
                        {platform::Buttons::ok, platform::Icon::none, 0});
  return 0;
}

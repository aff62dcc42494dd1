#include "shell/current_folders.h"

#include <filesystem>
#include <string>

#include "Platform/MessageBox.h"
#include "ccl/builtin_arguments.h"
#include "lens/lens_constants.h"
#include "lens/lens_services.h"
#include "lens/preferences.h"
#include "shell/program_hooks.h"

namespace {

constexpr int message_not_current = -1541;
constexpr int text_folder_kind = 2, lens_folder_kind = 1;
constexpr int status_shown = -9998;

std::string working_folder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

}  // namespace

int show_current_directories() {
  const int kind = argument_int(0);
  const std::string folder = text_of(builtin_argument(1));
  if (!folder.empty()) {
    // A relative folder counts from the stored folder of its kind; a stored folder that is
    // gone leaves the current one.
    const char* stored = pref_string(kind == text_folder_kind ? pref_current_text_directory : pref_current_directory);
    std::error_code ec;
    if (stored && *stored) std::filesystem::current_path(stored, ec);
    std::filesystem::current_path(folder, ec);
    if (ec) {
      lens_services.msg_format(message_not_current, folder);
      return status_shown;
    }
    const std::string now = working_folder();
    if (kind != text_folder_kind) set_pref_string(pref_current_directory, now.c_str());
    if (kind != lens_folder_kind) set_pref_string(pref_current_text_directory, now.c_str());
  }
  const std::string text = std::string("Current lens directory is ") + pref_string(pref_current_directory) +
                           "\nCurrent text directory is " + pref_string(pref_current_text_directory);
  platform::message_box(platform::no_window, text, program_hooks.program_title, {platform::Buttons::ok, platform::Icon::none, 0});
  return 0;
}

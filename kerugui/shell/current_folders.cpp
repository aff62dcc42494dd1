#include "shell/current_folders.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/MessageBox.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/program_hooks.h"

namespace {

constexpr int message_not_current = -1541;
constexpr int message_no_folder = -3938, message_link_to_nothing = -3937;
constexpr int text_folder_kind = 2, lens_folder_kind = 1;

// Why a path cannot be the current folder, or nothing when it can: it must be a folder the
// user may enter. A link whose target is gone is told apart from a name that is not there.
std::string folder_fault(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT && ::lstat(path.c_str(), &info) == 0) return sink::msg_text(message_link_to_nothing);
    return std::strerror(error);
  }
  if (!S_ISDIR(info.st_mode)) return sink::msg_text(message_no_folder);
  if (::access(path.c_str(), X_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

int show_current_directories() {
  const int kind = argument_int(0);
  const std::string folder = text_of(builtin_argument(1));
  if (!folder.empty()) {
    // A relative folder counts from the current folder of its kind; the process's own
    // working folder is never moved.
    const std::string now =
        path_in_folder(current_folder(kind == text_folder_kind ? folder_kind::text : folder_kind::lens), folder);
    if (const std::string fault = folder_fault(now); !fault.empty()) {
      sink::msg_format(message_not_current, now, fault);
      return status_prepared;
    }
    if (kind != text_folder_kind) set_current_folder(folder_kind::lens, now);
    if (kind != lens_folder_kind) set_current_folder(folder_kind::text, now);
  }
  // The folders in use: with none kept in the settings (the kept one was unusable) they are
  // the private folder's, which an empty name would hide.
  const std::string text = "Current lens directory is " + current_folder(folder_kind::lens) +
                           "\nCurrent text directory is " + current_folder(folder_kind::text);
  platform::message_box(platform::no_window, text, program_hooks.program_title,
                        {platform::Buttons::ok, platform::Icon::none, 0});
  return 0;
}

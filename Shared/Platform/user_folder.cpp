#include "user_folder.h"
#include "Platform/UserFolder.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

user_folder_state user_folder(const std::string& folder, mode_t closed) {
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return user_folder_state::unreadable;
  const bool own = S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & closed) == 0;
  return own ? user_folder_state::usable : user_folder_state::foreign;
}

}  // namespace platform::detail

namespace platform {

namespace {

// A new user may have no documents folder yet, a new private folder no "bin": the folder's
// parent is made with it. A home or private folder that is missing is not made here.
void make_parent(const std::string& folder) {
  const std::size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) ::mkdir(folder.substr(0, slash).c_str(), 0700);
}

}  // namespace

bool writable_user_folder(const std::string& folder, const std::string& what, std::string& problem) {
  if (folder.empty()) {
    problem = "The " + what + " is not set.";
    return false;
  }
  make_parent(folder);
  switch (detail::user_folder(folder, 022)) {
    case detail::user_folder_state::usable: return true;
    case detail::user_folder_state::unreadable:
      problem = "The " + what + " " + folder + " cannot be made: " + std::strerror(errno) + ".";
      return false;
    case detail::user_folder_state::foreign: break;
  }
  problem = "The " + what + " " + folder + " is not a folder of the user's own that only the user can write to.";
  return false;
}

}  // namespace platform

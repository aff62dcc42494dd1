#include "user_folder.h"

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

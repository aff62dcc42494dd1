#pragma once
// A folder the program keeps files of the user's in that another user could swap or read
// (the sockets, the prints): made for the user alone when missing, and used only when it is
// the user's own.

#include <string>
#include <sys/types.h>

namespace platform::detail {

enum class user_folder_state {
  usable,
  unreadable,  // neither made nor found (errno tells why)
  foreign,     // a link, no folder, another user's, or open to others by the bits asked about
};

// The folder after making it with mode 0700 when it is missing; `closed` are the mode bits
// others must not have (077: nobody else may enter it; 022: nobody else may write in it). A
// link is not followed.
user_folder_state user_folder(const std::string& folder, mode_t closed);

}  // namespace platform::detail

#include "ccl/write_failure.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "base/base.h"
#include "ccl/shown_text.h"

std::string write_failure_reason(const std::string& path, int error) {
  constexpr int msg_link_target = -3966;
  constexpr int msg_not_plain_file = -3967;
  // A pipe, a device or a socket is refused by the save itself, whose word for it says
  // nothing of why; a folder or a missing file has the system's reason.
  struct stat info;
  const bool plain = stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
  const std::string reason = plain ? std::strerror(error) : sink::msg_text(msg_not_plain_file);
  // A link's own name says nothing of where the write went.
  char target[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) return reason;
  return format_message(sink::msg_text(msg_link_target), {reason.c_str(), shown_text(std::string(target, n)).c_str()});
}

#include "textout/file_names.h"

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/textout.h"

std::string file_name_part(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool valid_file_name(const std::string& name, file_name_use use) {
  const std::string last = file_name_part(name);
  if (last.empty() || last == "." || last == "..") return false;
  if (use == file_name_use::existing) return true;
  // A name of blanks, or of an extension alone (".len"), would make a file no listing shows
  // or no user would name; one that is there already stays within reach.
  const std::string stem = last.substr(0, last.rfind('.'));
  return stem.find_first_not_of(" \t") != std::string::npos;
}

int refuse_file_name(const std::string& name) {
  constexpr int msg_no_file_name = -3773;
  if (name.empty()) sink::msg_format(msg_no_file_name, {});
  // A name that begins or ends in a blank is quoted, so that the blank shows.
  else if (name.front() == ' ' || name.back() == ' ') sink::msg_format(msg_invalid_name, ccl_quoted_text(name));
  else sink::msg_format(msg_invalid_name, name);
  return status_prepared;
}

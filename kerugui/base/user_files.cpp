#include "base/user_files.h"

#include "Platform/RegularFile.h"

namespace {

int refusal_message(platform::ReadRefusal refusal, int cannot_open, int cannot_read) {
  switch (refusal) {
    case platform::ReadRefusal::none: return 0;
    case platform::ReadRefusal::not_regular: return msg_not_regular_file;
    case platform::ReadRefusal::read_failed: return cannot_read;
    case platform::ReadRefusal::cannot_open: break;
  }
  return cannot_open;
}

}  // namespace

int read_user_file(const std::string& path, std::string& bytes, int cannot_open, int cannot_read) {
  platform::ReadRefusal refusal = platform::ReadRefusal::none;
  platform::read_regular_file(path, bytes, &refusal);
  return refusal_message(refusal, cannot_open, cannot_read);
}

std::FILE* open_user_file(const std::string& path, int& message, int cannot_open, const char* mode) {
  platform::ReadRefusal refusal = platform::ReadRefusal::none;
  std::FILE* file = platform::open_regular_file(path, &refusal, mode);
  message = refusal_message(refusal, cannot_open, cannot_open);
  return file;
}

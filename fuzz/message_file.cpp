// The message file as the build tools read it: kerucc's base file and the content checks.
#include "msgfile/amo_message_file.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  amo_messages::message_file file;
  std::string detail;
  if (amo_messages::parse_file(std::vector<uint8_t>(data, data + size), 22257, file, detail) ==
      amo_messages::read_status::ok) {
    for (int e = -1; e <= file.last_entry() + 1 && e < 5000; ++e) file.text(e);
  }
  return 0;
}

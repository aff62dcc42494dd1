// The update check's version file: whatever the update server sends is read by the same
// parser as a good record, so it must end in a result, never in a crash.
#include "kerusvc/LatestVersionInfo.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CLatestVersionInfo info;
  ReadVersionFile(std::string(reinterpret_cast<const char*>(data), size), info);
  return 0;
}

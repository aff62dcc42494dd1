// The one way a file a user names is opened. Only a regular file is opened: a FIFO would
// block the open (or the first read) for good, and a device such as a link to /dev/zero
// never ends. Links are followed; a folder is not a regular file either.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

enum class ReadRefusal { none, cannot_open, not_regular, read_failed };

// The file at path opened with a C mode ("r", "w", "a", each with "+" and "b" as fopen
// takes them; "w" and "a" make a missing file), or null with the reason in refusal and errno
// set (EINVAL for anything but a regular file). The open never waits for the other end of a
// FIFO, and nothing that is not a regular file is truncated or created.
std::FILE* open_regular_file(const std::string& path, ReadRefusal* refusal = nullptr, const char* mode = "rb");

// The whole file at path into bytes. False as for open_regular_file, or when reading failed
// (refusal read_failed, errno the read error); bytes then hold nothing.
bool read_regular_file(const std::string& path, std::string& bytes, ReadRefusal* refusal = nullptr);

}  // namespace platform

#pragma once
// Files a user names, read through the platform's one check (Platform/RegularFile.h): only a
// regular file is opened, so a FIFO or a device named as a catalog, a table or a text never
// blocks or runs without end. The results are the message numbers the readers report.

#include <cstdio>
#include <string>

#include "base/status_codes.h"

// The whole file into bytes: 0, msg_not_regular_file, cannot_open when it cannot be opened,
// or cannot_read when reading it failed (bytes then hold nothing).
int read_user_file(const std::string& path, std::string& bytes, int cannot_open = msg_cannot_open_file,
                   int cannot_read = msg_cannot_read_file);

// The file open with a C mode (reading, binary, unless given), or null with message set to
// msg_not_regular_file or cannot_open.
std::FILE* open_user_file(const std::string& path, int& message, int cannot_open = msg_cannot_open_file,
                          const char* mode = "rb");

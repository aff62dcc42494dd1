#pragma once
// The folders of this run: settled once by the shell at start-up, read by every subsystem.

#include <string>

// The INI file that holds this run's settings.
extern std::string ini_file_path;
// The shipped files: catalogs, command sources and, under bin/amo, the compiled commands.
extern std::string public_directory;
// The public folder's parent: the default private folder lies in it.
extern std::string public_parent_directory;
// The user's own files.
extern std::string private_directory;

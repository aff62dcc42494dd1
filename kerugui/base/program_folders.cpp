#include "base/program_folders.h"

std::string ini_file_path;
std::string public_directory;
std::string public_parent_directory;
std::string private_directory;

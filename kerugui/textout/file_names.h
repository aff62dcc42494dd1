// Whether a name the user gives can stand for a file, and the refusal that says why not.
#pragma once

#include <string>

// The name after a path's last slash (the whole path when it has none).
std::string file_name_part(const std::string& path);

// A name that can stand for a file: its last part is neither empty nor "." or "..", and for
// a file to be made what comes before its extension is neither empty nor blank.
enum class file_name_use { existing, made };
bool valid_file_name(const std::string& name, file_name_use use);
// The name cannot stand for a file: says why (no name given, or the name); status_prepared.
int refuse_file_name(const std::string& name);

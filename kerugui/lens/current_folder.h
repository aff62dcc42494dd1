// Where a name the user types without a folder goes. The program never moves the
// process's working folder: a relative name counts from the current folder of its kind
// (preference 38 for lens files and what is kept beside them, 39 for text files), and
// every path it makes from one is absolute.
#pragma once

#include <string>

enum class folder_kind { lens, text };

// The current folder of a kind as an absolute path: the stored preference, or, while none
// is stored, its start-up default (the public folder's "len" for lens files, the private
// folder's "ccl" for text files).
std::string current_folder(folder_kind kind);

// name placed in folder unless it is absolute, with "." and ".." steps folded away; a
// relative folder counts from the folder the program was started in.
std::string path_in_folder(const std::string& folder, const std::string& name);

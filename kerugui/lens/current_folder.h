// Where a name the user types without a folder goes. The program never moves the
// process's working folder: a relative name counts from the current folder of its kind
// (preference 38 for lens files and what is kept beside them, 39 for text files), and
// every path it makes from one is absolute.
#pragma once

#include <string>

enum class folder_kind { lens, text };

// The folder of a kind before the user chose one: the private folder's "len" for lens files
// and what is kept beside them (exports, ray data), its "ccl" for text files and pictures.
// Never the public folder: its files are the program's own, and a name typed without a
// folder must not land among them.
std::string default_folder(folder_kind kind);

// The current folder of a kind as an absolute path: the stored preference, or, while none
// is stored, its default.
std::string current_folder(folder_kind kind);

// Whether the settings can keep folder as the current folder of its kind; when they cannot
// (it is too long), says so, naming the folder that stays current in its place.
bool current_folder_fits(folder_kind kind, const std::string& folder, const std::string& in_its_place);

// Makes folder the current folder of its kind, or says why it cannot be and keeps the one in
// use: every change of a current folder goes through here.
bool set_current_folder(folder_kind kind, const std::string& folder);

// Whether path lies inside the public folder, whose files (the sample lenses of its "len",
// the catalogs, the sources) ship with the program.
bool in_public_folder(const std::string& path);

// name placed in folder unless it is absolute, with "." and ".." steps folded away; a
// relative folder counts from the folder the program was started in.
std::string path_in_folder(const std::string& folder, const std::string& name);

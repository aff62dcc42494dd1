// Where the file commands look: kinds, folders by location, and names made into paths.
#pragma once

#include <string>

#include "textout/textout.h"

// File kinds of the file commands.
enum file_kind : int { kind_lens = 1, kind_ccl = 2, kind_script = 3, kind_database = 4, kind_as_written = 5 };

// The folder of a location (1 private, 2 the current folder of the kind, else public) for a kind, with the
// sub-folder appended unless it is empty or ".".
std::string location_folder(int location, int kind, const std::string& sub_folder);

struct classified_file {
  std::string path;
  int kind = 0;
  bool absolute = false;
};
// A name as a path: the kind from its extension (list 550), a default extension added
// when it has none, a relative name placed in the location's folder; the path is absolute.
classified_file classify_file(int kind_hint, int location, const std::string& sub_folder, const std::string& name);

// A lens title made a file name to offer: characters that a folder, the shell or the
// settings file would read otherwise become '_', blanks and dots at its ends go; empty when
// nothing of it is left.
std::string file_name_from_title(const std::string& title);

// The lens or text file at path cannot be written: says so with the reason; status_prepared.
int refuse_write(const std::string& path, int error);

// The settings file keeps the paths of the lens and the text files, the recent files and
// the folders, byte for byte; it cannot keep a line end or another control character, and
// a name holding one could write keys of its own there. 0 when the path can be kept, else
// status_prepared with message (a file-name %s) prepared.
enum class unkept_name_use { open, save };
int refuse_unkept_name(const std::string& path, unkept_name_use use);

// The folder part of a path ("." for a bare name); the name after it is file_name_part.
std::string folder_part(const std::string& path);

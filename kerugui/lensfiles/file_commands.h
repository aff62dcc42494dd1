// The file commands inside the lens-files folder.
#pragma once

#include <string>

int file_command();
int list_files_command();
int new_file_command();
int revert_lens_command();
int insert_file_command();
// The editor's file commands (309, 312-314), a file name into a variable (318) and the lens
// text into item 133 (302).
int editor_file_command();
// Saves the editor's text as a file of the kind: Edit_file, the editor's title and flag 54
// follow only a save that succeeded. 0 or status_prepared (message prepared).
int save_editor_text_to(const std::string& path, int kind);
// Loads the text file at path into the editor as its own file, whichever command opened it:
// Edit_file, the editor's title and flag 54 follow, so that a save writes it back in place;
// the current text folder follows when folder_followed. A file only partly read leaves the
// editor empty and unnamed. 0 or status_prepared (message prepared).
int load_editor_file(const std::string& path, bool folder_followed);
// Saves the lens to path: Lens_file, the recent files (when asked) and the saved sums
// follow only a save that succeeded. 0 or status_prepared (message prepared).
int save_lens_to(const std::string& path, bool recent);
// A text file print_text_file could not read, reported by its path: status_prepared.
int text_file_refused(int status, const std::string& path);
// Reads the lens file at path; Lens_file, recent files and saved sums follow success.
int open_lens_from(const std::string& path, bool recent, bool keep_folder);
// The lens has no file of its own yet: Lens_file is empty or still the default name.
bool has_default_name(const std::string& lens_file);
// The save-changes question before the lens is replaced: true when the command stops
// (cancelled, or the save failed), with the status it returns.
bool stopped_by_save_question(int& status);

#pragma once
// Which INI file holds this run's settings, and where the public and private folders are.
// Settled once before the run time starts; every value is written back to the INI file.

#include <string>

#include "base/base.h"

// The master copy beside the program: the master INI file and the initial private tree.
std::string master_copy_folder();

// Uses the -P value when given, else the per-user INI file; copies the master INI file
// there when the file is missing. A settings file that cannot be made there is reported,
// naming its folder, and the run goes on with the default settings, as it does when the
// per-user folder itself cannot be made.
void choose_ini_file(const std::wstring& p_value);
// Whether the file at path can be this program's INI file: a regular text file whose lines
// are blank, comments, "key=value" entries under a section, or sections the program reads.
// An empty file can. A -P file that cannot is refused, so that the settings written at
// exit never land in another file.
bool is_program_ini_file(const std::string& path);
// Absolute form of a path: relative ones are joined to the current folder.
std::string absolute_ini_path(const std::string& path);

// Fills the four folders. A private folder that is missing is asked for; one that cannot be
// used (a file, a folder the user cannot write, or headless a missing one that cannot be
// made) gives way to the default private folder, which is named. Returns false when the user
// gave up or no private folder can be had (said): the program then ends with exit code 1.
bool read_program_folders();

// The private folder a first start offers: "private" beside the public folder (in the
// program's folder) when it is there already or the program's folder is the user's to
// write, else the per-user one beside the INI file ($XDG_CONFIG_HOME's "private" of the
// product), for an installed program whose folder the user cannot write.
std::string offered_private_folder(const std::string& program_folder);
// The folder a user typed, without blanks and tabs around it or separators at its end.
std::string clean_folder_text(const std::string& text);
// Creates and fills a missing or empty folder from the master copy; false, with the reason,
// when the folder holds files already or cannot be made or filled, and then the folder is as
// it was (a copy cut short is taken back).
bool fill_private_folder(const std::string& path, std::string& reason);

void reset_program_folders();

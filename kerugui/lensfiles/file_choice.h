// Lists of files and folders to choose from: sorted, filtered by pattern, into the
// command language's result list and optionally printed in columns.
#pragma once

#include <string>
#include <vector>

// mode 0 files, 1 folders (with "."), 2 both (folders in brackets). 0, or status_prepared with
// -1475 prepared when the folder cannot be read.
int choose_file_sorted(const std::string& pattern, const char* second_pattern, std::vector<std::string>& names,
                       const std::string& folder, int maximum, bool no_print, int mode, int columns);

#pragma once
// The list build: lists and menus read from the sources (and palettes from their data
// files), checked, and written as one list file.

#include <string>
#include <vector>

#include "ccl/amo_writers.h"
#include "source_lines.h"

struct built_lists {
  std::vector<amo_list> lists;  // by list number; absent numbers are not present
  int menu_text_size = 0;
};

// folder is where palette files named by the sources are found.
bool build_lists(const std::vector<std::string>& paths, const std::string& folder, built_lists& out,
                 tool_errors& errors);

// The whole run of the cli tool; returns the exit code (0, or 8 on errors).
int run_cli_tool(int argc, const char* const* argv);

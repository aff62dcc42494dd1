#include "lensfiles/file_choice.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <cstring>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/lensentry.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_paths.h"
#include "textout/textout.h"

namespace {

constexpr int msg_cannot_search = -1475;
constexpr int msg_list_full = -1542;
constexpr int msg_files_in = -1483;
constexpr int list_capacity = 1502;

std::string extension_of(const std::string& pattern) {
  const auto dot = pattern.rfind('.');
  return dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
}

bool matches(const std::string& name, const std::string& extension) {
  if (extension == "*") return true;
  const auto dot = name.rfind('.');
  return dot != std::string::npos && name.substr(dot + 1) == extension;
}

// Columns as wide as the longest name: as many as come closest to 80 characters.
void print_columns(const std::vector<std::string>& names, int columns) {
  std::size_t longest = 0;
  for (const auto& n : names) longest = std::max(longest, n.size());
  int width = int(longest) + 1;
  if (width > 16) {
    if (columns <= 0) {
      const int n = 80 / width;
      columns = std::abs(80 - n * width) < std::abs(80 - (n + 1) * width) ? n : n + 1;
      columns = std::max(columns, 1);
    }
  } else {
    width = 16;
    if (columns <= 0) columns = 5;
  }
  int column = 0;
  for (const auto& n : names) {
    print_padded(n.c_str(), width, 0);
    if (++column == columns) {
      print_newline();
      column = 0;
    }
  }
  if (column) print_newline();
}

}  // namespace

int choose_file_sorted(const std::string& pattern, const char* second_pattern, std::vector<std::string>& names,
                       const std::string& folder, int maximum, bool no_print, int mode, int columns) {
  if (maximum <= 0 || maximum > list_capacity) maximum = list_capacity;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    sink::msg_format(msg_cannot_search, folder.c_str(), errno);
    return status_prepared;
  }
  const std::string first_extension = extension_of(pattern);
  const std::string second_extension = second_pattern ? extension_of(second_pattern) : std::string("\x01");
  std::vector<std::string> entries;
  while (const dirent* e = readdir(dir)) {
    if (int(entries.size()) >= maximum) break;
    std::string name = e->d_name;
    if (name.size() > 255) name.resize(255);
    const bool is_folder = e->d_type == DT_DIR;
    // The folder itself and its parent both come as " .".
    if (name == "." || name == "..") entries.push_back(" .");
    else if (is_folder) entries.push_back(" " + name);
    else if (matches(name, first_extension) || matches(name, second_extension)) entries.push_back(name);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  names.clear();
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    const bool is_folder = e[0] == ' ';
    if (mode == 2 && i >= 2) names.push_back(is_folder ? "[" + e.substr(1) + "]" : e);
    else if (mode == 1 && (i == 1 || is_folder)) names.push_back(e.substr(1));
    else if (mode == 0 && i >= 2 && !is_folder) names.push_back(e);
  }
  if (int(names.size()) >= maximum - 2) sink::msg_box(msg_list_full, maximum);
  // The result list points into storage that lives until the next listing.
  static std::vector<std::string> listed;
  listed = names;
  ccl_list_count = 0;
  for (const auto& n : listed) {
    if (ccl_list_count >= ccl_list_capacity) break;
    ccl_list[ccl_list_count++] = {n.c_str(), n.c_str(), 0};
  }
  if (!no_print) {
    sink::msg_print(msg_files_in, folder.c_str());
    print_newline();
    print_columns(names, columns);
  }
  return 0;
}

int list_files_command() {
  const int kind = argument_int(0);
  const int list = kind == 1 ? 778 : kind == 4 ? 409 : 1379;
  ccl_load_list(list);
  std::string pattern = "*.*";
  for (int i = 0; i < ccl_list_count; ++i)
    if (ccl_list[i].text && std::atoi(ccl_list[i].text) == kind && ccl_list[i].name) pattern = ccl_list[i].name;
  std::vector<std::string> names;
  return choose_file_sorted(pattern, kind == 1 ? "*.ker" : nullptr, names,
                            location_folder(argument_int(1), kind, text_of(builtin_argument(3))), 1500, false,
                            argument_int(2), argument_int(4));
}

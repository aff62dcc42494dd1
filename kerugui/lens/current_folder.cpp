#include "lens/current_folder.h"

#include <filesystem>

#include "lens/lens_constants.h"
#include "base/base.h"
#include "lens/preferences.h"

std::string current_folder(folder_kind kind) {
  const bool lens = kind == folder_kind::lens;
  const char* stored = pref_string(lens ? pref_current_directory : pref_current_text_directory);
  if (stored && *stored) return path_in_folder(stored, "");
  const char* root = lens ? public_directory.c_str() : private_directory.c_str();
  return path_in_folder(root ? root : "", lens ? "len" : "ccl");
}

std::string path_in_folder(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  fs::path path(name);
  if (!path.is_absolute()) path = fs::path(folder) / path;
  std::error_code ec;
  if (!path.is_absolute()) path = fs::absolute(path, ec);
  std::string text = path.lexically_normal().string();
  // A folder keeps no trailing slash, so that joining a name to it gives one slash.
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

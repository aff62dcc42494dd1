#include "lens/current_folder.h"

#include <filesystem>

#include "lens/lens_constants.h"
#include "base/base.h"
#include "lens/preferences.h"

std::string default_folder(folder_kind kind) {
  return path_in_folder(private_directory, kind == folder_kind::lens ? "len" : "ccl");
}

std::string current_folder(folder_kind kind) {
  const char* stored = pref_string(kind == folder_kind::lens ? pref_current_directory : pref_current_text_directory);
  if (stored && *stored) return path_in_folder(stored, "");
  return default_folder(kind);
}

bool in_public_folder(const std::string& path) {
  if (public_directory.empty() || path.empty()) return false;
  // Links resolved: the public folder is reached by more than one path (a link beside the
  // program, its real place).
  std::error_code error;
  const std::string root = std::filesystem::weakly_canonical(path_in_folder(public_directory, ""), error).string();
  const std::string full = std::filesystem::weakly_canonical(path_in_folder("", path), error).string();
  return !error && full.size() > root.size() && full.compare(0, root.size(), root) == 0 && full[root.size()] == '/';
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

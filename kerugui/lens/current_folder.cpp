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

namespace {

constexpr int msg_folder_too_long = -3969;

int folder_preference(folder_kind kind) {
  return kind == folder_kind::lens ? pref_current_directory : pref_current_text_directory;
}

}  // namespace

bool current_folder_fits(folder_kind kind, const std::string& folder, const std::string& in_its_place) {
  // The settings keep a folder with its terminator in the preference's fixed room.
  const int longest = pref_descriptors[folder_preference(kind)].dim1 - 1;
  if (static_cast<int>(folder.size()) <= longest) return true;
  sink::msg_box(msg_folder_too_long, {folder, longest, in_its_place});
  return false;
}

bool set_current_folder(folder_kind kind, const std::string& folder) {
  if (!current_folder_fits(kind, folder, current_folder(kind))) return false;
  set_pref_string(folder_preference(kind), folder.c_str());
  return true;
}

namespace {

bool strictly_under(const std::string& full, const std::string& root) {
  return full.size() > root.size() && full.compare(0, root.size(), root) == 0 && full[root.size()] == '/';
}

}  // namespace

bool in_public_folder(const std::string& path) {
  if (public_directory.empty() || path.empty()) return false;
  // The public folder is reached by more than one path (a link beside the program, its real
  // place), and a folder inside it may be a link to where its files really lie: a file is
  // the public folder's own when its path as written lies inside the folder by either of
  // its names, or its real place inside the folder's real place.
  const std::string root = path_in_folder(public_directory, "");
  const std::string full = path_in_folder("", path);
  std::error_code error;
  const std::string real_root = std::filesystem::weakly_canonical(root, error).string();
  if (strictly_under(full, root) || (!error && strictly_under(full, real_root))) return true;
  const std::string real_full = std::filesystem::weakly_canonical(full, error).string();
  return !error && strictly_under(real_full, real_root);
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

#include "lensfiles/file_paths.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Profile.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "base/base.h"
#include "lensfiles/lens_files.h"
#include "textout/textout.h"

namespace {

constexpr int list_file_extensions = 550;

// The kind an extension stands for in list 550, or -1.
int extension_kind(const std::string& extension) {
  ccl_load_list(list_file_extensions);
  for (int i = 0; i < ccl_list_count; ++i)
    if (ccl_list[i].name && extension == ccl_list[i].name)
      return std::atoi(ccl_list[i].text ? ccl_list[i].text : ccl_list[i].name);
  return -1;
}

// The extension list's item number n (from 1): the default extension of kind n.
std::string default_extension(int kind) {
  if (kind == kind_lens) return pref_bool(pref_ker_lens_file_extension) ? "ker" : "len";
  ccl_load_list(list_file_extensions);
  return kind >= 1 && kind <= ccl_list_count && ccl_list[kind - 1].name ? ccl_list[kind - 1].name : "";
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string folder_part(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_name_from_title(const std::string& title) {
  std::string name;
  for (const char ch : title) {
    const auto c = static_cast<unsigned char>(ch);
    name += c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", ch) ? '_' : ch;
  }
  // A title is text: bytes of it that are no UTF-8 text would give a name that shows as
  // something else than the title wherever names are shown.
  if (!platform::profile_value_storable(name))
    for (char& ch : name)
      if (static_cast<unsigned char>(ch) >= 0x80) ch = '_';
  // A leading dot would hide the file, a trailing one or a blank is lost by some tools, and
  // a character made '_' says nothing at either end.
  const std::size_t first = name.find_first_not_of(" ._");
  if (first == std::string::npos) return {};
  name.erase(0, first);
  name.erase(name.find_last_not_of(" ._") + 1);
  return name;
}

std::string writing_folder() {
  const std::string folder = current_folder(folder_kind::lens);
  // Named as the public folder's own path, or reached through links that lead into it.
  const std::string shipped = path_in_folder(public_directory, "");
  const bool in_shipped = !public_directory.empty() && (folder == shipped || folder.rfind(shipped + "/", 0) == 0);
  return in_shipped || in_public_folder(path_in_folder(folder, "x")) ? default_folder(folder_kind::lens) : folder;
}

int refuse_unkept_name(const std::string& path, unkept_name_use use) {
  constexpr int msg_unkept_open = -3941;
  constexpr int msg_unkept_save = -3942;
  if (platform::profile_name_storable(path)) return 0;
  sink::msg_format(use == unkept_name_use::open ? msg_unkept_open : msg_unkept_save, shown_text(path));
  return status_prepared;
}

int refuse_write(const std::string& path, int error) {
  sink::msg_format(msg_cannot_write_lens_file, shown_text(path).c_str(), write_failure_reason(path, error).c_str());
  return status_prepared;
}

std::string location_folder(int location, int kind, const std::string& sub_folder) {
  std::string folder;
  if (location == 2) {
    folder = current_folder(kind == 0 || kind == kind_lens ? folder_kind::lens : folder_kind::text);
  } else {
    folder = location == 1 ? private_directory.c_str() : public_directory.c_str();
    static const char* const kind_folders[] = {nullptr, nullptr, "ccl", "scp", "cdb"};
    if (kind >= kind_ccl && kind <= kind_database) folder = join(folder, kind_folders[kind]);
  }
  // An absolute folder is where the user means, whatever the location says.
  if (!sub_folder.empty() && sub_folder[0] == '/') return sub_folder;
  if (!sub_folder.empty() && sub_folder != ".") folder = join(folder, sub_folder);
  return folder;
}

classified_file classify_file(int kind_hint, int location, const std::string& sub_folder, const std::string& name) {
  classified_file result;
  std::string file = name;
  const std::string base = file_name_part(file);
  const auto dot = base.rfind('.');
  if (dot != std::string::npos) {
    // The extension tells the kind in any case; the name stays as written, since names on
    // this system differ by their case ("TRIP.LEN" is not "TRIP.len").
    std::string extension = base.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind_hint == kind_as_written) result.kind = kind_as_written;
    else if ((kind_hint == 0 || kind_hint == kind_lens) && extension == "ker") result.kind = kind_lens;
    else if (kind_hint == kind_ccl && extension == "ccx") result.kind = kind_ccl;
    else if (const int kind = extension_kind(extension); kind >= 0) result.kind = kind;
    else result.kind = kind_hint;
  } else {
    result.kind = kind_hint;
    if (kind_hint != kind_as_written) file += "." + default_extension(kind_hint);
  }
  result.absolute = !file.empty() && file[0] == '/';
  result.path = path_in_folder(result.absolute ? "" : location_folder(location, result.kind, sub_folder), file);
  return result;
}

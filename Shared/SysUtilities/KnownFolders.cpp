#include "SysUtilities/KnownFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QevGlobals/QevErrors.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/StringUtil.h"

namespace {

const wchar_t* const kMakerFolder = L"Qevdon Research Corporation";
const wchar_t* const kProductFolder = L"Keru";
const wchar_t* const kIniFileName = L"KERUx64.ini";

std::wstring& IniFilePath() {
  static std::wstring path;
  return path;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + underHome;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing folder of path; the known folder itself may be missing on a
// fresh account.
bool MakeFolders(const std::wstring& path, mode_t permissions) {
  const std::string narrow = ConvertToMultibyte(path);
  for (size_t at = narrow.find('/', 1);; at = narrow.find('/', at + 1)) {
    const std::string prefix = narrow.substr(0, at);
    if (mkdir(prefix.c_str(), permissions) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  return IsFolder(narrow);
}

}  // namespace

std::wstring GetKnownFolder(KnownFolderId id) {
  std::string folder = id == KnownFolderId::RoamingAppData ? XdgFolder("XDG_CONFIG_HOME", "/.config")
                                                           : XdgFolder("XDG_DATA_HOME", "/.local/share");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty())
    QevReportAssertion(L"Win32SpecialFolder", 103, nullptr, L"GetKnownFolder: SHGetKnownFolderPath failed!", false);
  return ConvertNameToW(folder);
}

std::wstring GetMakerFolder(KnownFolderId id) { return CombinePath(GetKnownFolder(id), kMakerFolder); }

std::wstring GetKnownFolderHelper(const std::wstring& subFolder, KnownFolderId id, mode_t permissions) {
  // A file of the folder's name is no folder: it must fail here, not when the program
  // later writes into it.
  const std::wstring maker = GetMakerFolder(id);
  if (!IsFolder(ConvertToMultibyte(maker)) && !MakeFolders(maker, permissions)) {
    QevReportAssertion(L"Win32SpecialFolder", 119, nullptr,
                       L"GetKnownFolderHelper: Failed to create Qevdon Research directory!", false);
    return {};
  }
  const std::wstring path = CombinePath(maker, subFolder);
  if (!IsFolder(ConvertToMultibyte(path)) && mkdir(ConvertToMultibyte(path).c_str(), permissions) != 0) {
    QevReportAssertion(L"Win32SpecialFolder", 127, nullptr,
                       L"GetKnownFolderHelper: Failed to create special folder sub-directory!", false);
    return {};
  }
  return path;
}

std::wstring GetRoamingAppDataFolder(const std::wstring& subFolder) {
  return GetKnownFolderHelper(subFolder, KnownFolderId::RoamingAppData);
}

std::wstring GetProductDataFolder(bool trailingSeparator) {
  const std::wstring folder = GetRoamingAppDataFolder(kProductFolder);
  return trailingSeparator ? folder + L"/" : folder;
}

std::wstring GetProductDataFolderPath() {
  return CombinePath(GetMakerFolder(KnownFolderId::RoamingAppData), kProductFolder);
}

std::wstring GetPublicDocumentsFolder(bool trailingSeparator) {
  const std::wstring folder = GetKnownFolder(KnownFolderId::PublicDocuments);
  return trailingSeparator ? folder + L"/" : folder;
}

std::wstring GetIniFilePath() {
  std::wstring& path = IniFilePath();
  // Naming the file makes no folder: a per-user folder that cannot be made is the start's to
  // report, and a reader of a missing file takes its defaults.
  if (path.empty()) path = GetProductDataFolderPath() + L"/" + kIniFileName;
  return path;
}

void SetIniFilePath(const std::wstring& path) { IniFilePath() = path; }

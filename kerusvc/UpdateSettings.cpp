#include "kerusvc/UpdateSettings.h"

#include "SysUtilities/IniFile.h"
#include "SysUtilities/KnownFolders.h"

#include "kerusvc/ResourceStrings.h"

namespace {

std::wstring version_file_name;

std::wstring ReadUpdateSetting(const wchar_t* key) {
  return CIniFile(GetIniFilePath()).ReadIniString(L"Update", key, L"");
}

}  // namespace

std::wstring GetUpdateFolderUrl() {
  std::wstring address = ReadUpdateSetting(L"Address");
  if (!address.empty() && address.back() != L'/') address += L'/';
  return address;
}

void SetVersionFileName(const std::wstring& name) { version_file_name = name; }

std::wstring GetVersionFileName() { return version_file_name; }

bool HasUpdateServer(bool quiet) {
  if (!GetUpdateFolderUrl().empty() && !version_file_name.empty()) return true;
  if (!quiet) ShowProductMessage(L"No update server is set, so KERU cannot check for updates.");
  return false;
}

std::vector<std::wstring> GetInstalledProductCodes() {
  const std::wstring list = ReadUpdateSetting(L"InstalledProducts");
  std::vector<std::wstring> codes;
  size_t start = 0;
  while (start < list.size()) {
    const size_t end = list.find_first_of(L" \t;", start);
    if (end != start) codes.push_back(list.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return codes;
}

#include "kerusvc/UpdateSettings.h"

#include "SysUtilities/IniFile.h"
#include "SysUtilities/KnownFolders.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdlib>
#include <cstring>

namespace {

int version_file_timeout_ms = 15000;
int download_stall_timeout_ms = 30000;

bool& LoopbackHttpAllowed() {
  static bool allowed = [] {
    const char* value = std::getenv("KERU_TEST_LOOPBACK_HTTP");
    return value && std::strcmp(value, "1") == 0;
  }();
  return allowed;
}

std::wstring ReadUpdateSetting(const wchar_t* key) {
  return CIniFile(GetIniFilePath()).ReadIniString(L"Update", key, L"");
}

}  // namespace

std::wstring GetUpdateFolderUrl() {
  std::wstring address = ReadUpdateSetting(L"Address");
  if (!address.empty() && address.back() != L'/') address += L'/';
  return address;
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

bool IsPermittedUpdateUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http") || !LoopbackHttpAllowed()) return false;
  const QHostAddress host(url.host());
  return !host.isNull() && host.isLoopback();
}

void SetLoopbackHttpAllowedForTests(bool allowed) { LoopbackHttpAllowed() = allowed; }

int GetVersionFileTimeoutMs() { return version_file_timeout_ms; }
int GetDownloadStallTimeoutMs() { return download_stall_timeout_ms; }

void SetNetworkTimeoutsForTests(int versionFileMs, int downloadStallMs) {
  version_file_timeout_ms = versionFileMs;
  download_stall_timeout_ms = downloadStallMs;
}

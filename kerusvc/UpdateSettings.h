#pragma once
// Where the update check looks: settings of section "Update" in the product INI file.
//   Address            the update folder, an https address; empty (the default): no check
//   InstalledProducts  product codes of installed releases, separated by blanks or ';'
#include <string>
#include <vector>

// The update folder, ending in "/"; empty when none is set.
std::wstring GetUpdateFolderUrl();
std::vector<std::wstring> GetInstalledProductCodes();

// The name of the version file in the update folder (set at start).
void SetVersionFileName(const std::wstring& name);
std::wstring GetVersionFileName();

// Whether a check has an update folder and a version file to look for; when not, says so
// unless quiet.
bool HasUpdateServer(bool quiet);

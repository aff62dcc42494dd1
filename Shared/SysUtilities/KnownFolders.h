#pragma once
// Where the system keeps its per-user and shared data, and the per-user INI file.
// Roaming application data is $XDG_CONFIG_HOME (default ~/.config); public documents
// is $XDG_DATA_HOME (default ~/.local/share).
#include <string>
#include <sys/types.h>

enum class KnownFolderId {
  RoamingAppData,
  PublicDocuments,
};

// The folder without a trailing separator. A folder that cannot be found is reported as
// an assertion failure, which ends in CQevReportedException.
std::wstring GetKnownFolder(KnownFolderId id);
// The maker's folder, "Qevdon Research Corporation", in the known folder.
std::wstring GetMakerFolder(KnownFolderId id);
// subFolder in the maker's folder, both created with permissions (less the umask) when
// missing; without a trailing separator.
std::wstring GetKnownFolderHelper(const std::wstring& subFolder, KnownFolderId id, mode_t permissions = 0777);
std::wstring GetRoamingAppDataFolder(const std::wstring& subFolder);
// The product's per-user folder, "Keru" in the maker's folder, created when missing.
std::wstring GetProductDataFolder(bool trailingSeparator);
// The same folder as GetProductDataFolder (without a trailing separator); nothing is
// created and nothing reported.
std::wstring GetProductDataFolderPath();
// Nothing is created.
std::wstring GetPublicDocumentsFolder(bool trailingSeparator);

// The per-user INI file "KERUx64.ini" in the product's folder (not created here), unless
// SetIniFilePath named another. SetIniFilePath with an empty path goes back to the per-user default.
std::wstring GetIniFilePath();
void SetIniFilePath(const std::wstring& path);

#pragma once
// Where the update check looks and what it may reach: settings of section "Update" in the
// product INI file.
//   Address            the update folder, an https address; empty (the default): no check
//   InstalledProducts  product codes of installed releases, separated by blanks or ';'
#include <string>
#include <vector>

class QUrl;

// The update folder, ending in "/"; empty when none is set.
std::wstring GetUpdateFolderUrl();
std::vector<std::wstring> GetInstalledProductCodes();

// Only https is used, with the certificate and host checks of the network library. Plain
// http is allowed to a loopback address alone, and only while tests allow it (or the
// environment sets KERU_TEST_LOOPBACK_HTTP=1).
bool IsPermittedUpdateUrl(const QUrl& url);
void SetLoopbackHttpAllowedForTests(bool allowed);

// How long a request may go without receiving anything.
int GetVersionFileTimeoutMs();
int GetDownloadStallTimeoutMs();
void SetNetworkTimeoutsForTests(int versionFileMs, int downloadStallMs);

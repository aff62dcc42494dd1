#include "kerusvc/kerusvc.h"

#include "SysUtilities/QevProductVersion.h"
#include "kerusvc/ExportFrame.h"
#include "kerusvc/QevLanguage.h"
#include "kerusvc/UpdateCheck.h"
#include "kerusvc/UpdateCheckOptions.h"

#include <memory>

int LoadResourceDll() {
  int loaded = 0;
  RunInExportFrame(L"kerusvcDLL::LoadResourceDll", [&] { loaded = LoadLanguageResources(); });
  return loaded;
}

void InitializeCheckForUpdatesDllApi(bool (*getCheckOnStartup)(), void (*setCheckOnStartup)(bool)) {
  RunInExportFrame(L"kerusvcDLL::InitializeCheckForUpdatesDllApi", [&] {
    SetCheckOnStartupCallbacks(getCheckOnStartup, setCheckOnStartup);
    std::wstring installerBaseName = L"LatestKERUInstaller";
    if (!GetProductVersion()->IsOfficialRelease()) installerBaseName += L"_Previsa_";
    SetVersionFileName(installerBaseName + L".txt");
  });
}

void KeruCheckForUpdatesDllApi(QevWindowHandle owner, bool quiet, bool background) {
  RunInExportFrame(L"kerusvcDLL::KeruCheckForUpdatesDllApi",
                   [&] { RunUpdateCheck(std::make_shared<CKeruUpdateCheckOptions>(owner, quiet, background)); });
}

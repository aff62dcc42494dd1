#include "kerusvc/kerusvc.h"

#include "SysUtilities/QevProductVersion.h"
#include "Platform/OwnLibrary.h"
#include "kerusvc/ExportFrame.h"
#include "kerusvc/QevLanguage.h"
#include "kerusvc/UpdateCheckOptions.h"
#include "kerusvc/UpdateLibrary.h"
#include "kerusvc/UpdateSettings.h"

namespace {

// Null when the update library is missing, which has then been reported once.
KeruRunUpdateCheckFunction UpdateCheckEntry() {
  static const KeruRunUpdateCheckFunction entry = [] {
    constexpr const char* unavailable = "The update check is unavailable";
    return reinterpret_cast<KeruRunUpdateCheckFunction>(platform::own_library_entry(
        platform::open_own_library("libkeruupdate.so", unavailable), KERU_UPDATE_CHECK_ENTRY, unavailable));
  }();
  return entry;
}

}  // namespace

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
  RunInExportFrame(L"kerusvcDLL::KeruCheckForUpdatesDllApi", [&] {
    // Until a check has loaded the update library no download can be running,
    // and a check with nowhere to look leaves the library unloaded.
    static bool loaded = false;
    if (!loaded && !HasUpdateServer(quiet)) return;
    loaded = true;
    if (const KeruRunUpdateCheckFunction run = UpdateCheckEntry()) run(owner, quiet, background);
  });
}

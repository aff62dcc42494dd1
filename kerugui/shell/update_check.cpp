#include "shell/update_check.h"

#include "Platform/Application.h"
#include "QevGlobals/QevProcessValues.h"
#include "kerusvc/kerusvc.h"
#include "lens/lens.h"

namespace {

// Headless runs are batch jobs that end with their input: a download there runs to its
// end before the next line instead of in the background.
bool download_in_background() { return !platform::is_headless(); }

}  // namespace

bool get_check_on_startup() { return !pref_store || pref_bool(pref_check_for_updates); }

void set_check_on_startup(bool on) {
  if (pref_store) set_pref_bool(pref_check_for_updates, on);
}

void startup_update_check() {
  if (pref_bool(pref_check_for_updates))
    KeruCheckForUpdatesDllApi(GetMainApplicationWindowHandle(), true, download_in_background());
}

int check_updates_command() {
  KeruCheckForUpdatesDllApi(GetMainApplicationWindowHandle(), false, download_in_background());
  return 0;
}

#pragma once
// What the workbench calls of the update-check library: its language resources, the
// check-at-start preference's callbacks, and the update check itself.
#include "QevGlobals/QevProcessValues.h"

#define KERUSVC_API extern "C" __attribute__((visibility("default")))

// 1 when the language resources of the user's language are loaded; 0 after a message.
KERUSVC_API int LoadResourceDll();
// The callbacks that read and store the preference to check at start (either may be
// null), and the name of the version file on the update server.
KERUSVC_API void InitializeCheckForUpdatesDllApi(bool (*getCheckOnStartup)(), void (*setCheckOnStartup)(bool));
// One update check for the owner window. Quiet keeps a check that finds nothing to offer
// silent; background lets the download run while the user works.
KERUSVC_API void KeruCheckForUpdatesDllApi(QevWindowHandle owner, bool quiet, bool background);

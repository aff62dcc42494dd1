#pragma once
// The update check and the installer download live in libkeruupdate.so beside the program,
// opened at the first check: Qt's network library, which they need, loads the Kerberos and
// proxy libraries, which no start-up should pay for.
#include "QevGlobals/QevProcessValues.h"

extern "C" {

#define KERU_UPDATE_CHECK_ENTRY "KeruRunUpdateCheck"
// One update check for the owner window, as KeruCheckForUpdatesDllApi describes it.
using KeruRunUpdateCheckFunction = void (*)(QevWindowHandle owner, bool quiet, bool background);

}  // extern "C"

#pragma once
// One update check: the version file is fetched from the update folder, the latest
// release compared with the running product, and a newer one offered for download.
#include "kerusvc/LatestVersionInfo.h"
#include "kerusvc/UpdateCheckOptions.h"

#include <memory>
#include <string>
#include <utility>

// The version file's name in the update folder, set when the host initialises the check.
// The check. A quiet check returns at once and goes on when the reply arrives, so the
// interface never waits; any other waits for the version file in a dialog that says so and
// that Esc ends.
void RunUpdateCheck(std::shared_ptr<CQevUpdateCheckOptions> options);

// Runs the confirm dialog: (download wanted, check-at-start choice).
std::pair<bool, bool> ConfirmDownload(const std::shared_ptr<CQevUpdateCheckOptions>& options,
                                      const CLatestVersionInfo& info);

// No download dialog, no version-file name, no host callbacks. For tests.
void ResetUpdateCheckForTests();

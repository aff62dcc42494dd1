#pragma once
// The shell's side of the update check: the preference to check at start (128) as the
// update-check library reads and stores it, the check at start and check_updates.

// True while the preference store does not exist yet; otherwise preference 128.
bool get_check_on_startup();
// Sets preference 128 once the preference store exists; before, nothing.
void set_check_on_startup(bool on);
// The main loop's start callback: a quiet check when preference 128 is on.
void startup_update_check();
// check_updates (built-in 103).
int check_updates_command();

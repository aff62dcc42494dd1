#pragma once
// The current lens and text folders (preferences 38 and 39): `cd` changes one of them or
// both and reports them.

// Built-in 113 (`cd kind, folder`): an empty folder only reports; otherwise the folder is
// taken from the current folder of its kind (kind 2 the text folder, else the lens folder)
// and stored for kind 1 as the lens folder, kind 2 as the text folder, any other kind as
// both. 0, or status_prepared with message -1541 (the full path and the reason) when the
// folder cannot be made current.
int show_current_directories();

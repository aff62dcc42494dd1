// Lens files as the rest of the program sees them: built-ins, the start-up sums, the
// save-changes check of the exit hook, slot files of the editors and the modified test.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Installs the file commands, the stock-lens catalog, ray-data and file-listing built-ins.
void register_lensfiles_builtins();

// Start-up: the sums of the empty lens that counts as saved while it has no file name.
void take_new_lens_checksums();
// Opens a lens file named at start-up (command line or Lens_auto_open): 0 or the open's
// status (the message prepared).
int open_startup_lens(const std::string& path);

// The save-changes question: 1 when switched off (Revert_enable Off) or answered No, 0
// when nothing changed or the save succeeded, -9999 cancelled, -9998 the save failed.
int check_lens_saved();
// Whether the lens differs from what was last opened or saved.
bool lens_modified();
// The lens as it is now counts as saved (after an open or a save).
void record_saved_checksums();

// Slot files: an editor's copy of the lens to undo its changes. A copy that cannot be
// written turns slot files off for the run (message -1548); the save question stays.
void save_lens_slot(int slot);
// mode 0 deletes the slot file; -1 restores and keeps it; any other restores and deletes.
void restore_lens_slot(int slot, int mode);
// 1 unchanged since the slot was saved (or slot files off); else the answer to -1535. A sheet
// whose data the slot's lens file does not hold says with changed_beside_lens that it
// changed, so the user is asked all the same.
int compare_lens_slot(int slot, bool changed_beside_lens = false);
// The private folder of this process's slot files (made on first use).
std::string slot_folder();
// Slot files on again after a failure (tests).
void reset_slot_files();

// The surface clipboard's text of surfaces first..last: for each, "NXT" and its lens-file
// rows, every row ended by ';'.
std::string surface_clipboard_text(int first, int last);

// Recent lens files: path becomes the first entry.
void update_recent_files(const std::string& path);

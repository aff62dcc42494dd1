// Lens files as the rest of the program sees them: built-ins, the start-up sums, the
// save-changes check of the exit hook, slot files of the editors and the modified test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lens/lens.h"

// Installs the file commands, the stock-lens catalog, ray-data and file-listing built-ins.
void register_lensfiles_builtins();

// Start-up: the sums of the empty lens that counts as saved while it has no file name.
void take_new_lens_checksums();
// Opens a lens file named at start-up (command line or Lens_auto_open): 0 or the open's
// status (the message prepared). A lens the user named joins the recent lenses, as one
// opened by name does; the one reopened from the settings is there already.
int open_startup_lens(const std::string& path, bool named_by_user);

// The save-changes question, asked at exit or before another lens takes the place of the
// changed one: 1 when switched off (Revert_enable Off) or answered No, 0 when nothing
// changed or the save succeeded, status_cancelled when cancelled, status_prepared when the
// save failed.
enum class save_question { at_exit, before_another_lens };
int check_lens_saved(save_question when);
// The question before the lens is replaced: 0 to go on (saved, unchanged or No),
// status_cancelled or status_prepared (the save failed, its message shown) to keep the lens.
int confirm_lens_replaced();
// Whether the lens differs from what was last opened or saved.
bool lens_modified();
// Before the lens is read again from its own file: true when nothing would be lost (nothing
// changed, or Revert_enable Off) or the user chose to discard the changes. Nothing is saved.
bool changes_discarded();
// The lens as it is now counts as saved (after an open or a save).
void record_saved_checksums();

// Open sheets show the lens as every command leaves it: the lens is noted before a command
// runs and compared with the lens the command left.
void note_lens_before_command();
bool lens_changed_since_noted();

// What a picture of the lens is drawn from, in parts; a picture names the parts it shows.
enum lens_picture_part : unsigned {
  picture_optics = 1,              // the lens block but its notes, element records and derived focal length
  picture_spot_settings = 2,       // SDAD and the other spot-diagram settings
  picture_drawing_conditions = 4,  // the lens drawing's rays and views
  picture_element_records = 8,     // ELM rows
};
// A digest of the rows a save would write for the parts named: it changes when, and only
// when, one of their values does, whatever command changed it. None while a writer has the
// output.
std::optional<std::uint64_t> lens_picture_digest(unsigned parts);

// The slot files behind the editors' undo copies (lens/lens_slots.h) are set at start-up.
void install_slot_files();
// Lens entry's links to the lens files (lensentry/entry_links.h); part of the registration.
void install_lensfiles_entry_links();
// The private folder of this process's slot files (made on first use).
std::string slot_folder();
// Slot files on again after a failure (tests).
void reset_slot_files();

// The surface clipboard's text of surfaces first..last: for each, "NXT" and its lens-file
// rows, every row ended by ';'.
std::string surface_clipboard_text(int first, int last);

// The folder a file the user names without a folder is written into: the current lens
// folder, unless that is the public folder or lies in it (after a sample lens was opened),
// whose files ship with the program: then the private folder's lens folder.
std::string writing_folder();

// Recent lens files: path becomes the first entry.
void update_recent_files(const std::string& path);
// A recent lens file that no longer exists leaves the list, the entries after it moving up
// one; an entry whose file is there stays.
void forget_missing_recent_file(const std::string& path);

// The editor's text that no file holds, before it goes (its window closed, another text put in
// its place, or the program's end): "The editor's text has changed. Save it?", Yes saving it
// and No dropping it. 0 lets it go, else the status that keeps it (Cancel, the answer taken
// when no one is there, or a save that did not happen).
int editor_text_settled();
// Runs text as a command line (`execute`). Run from a line the user typed, it counts as typed:
// what asks before it deletes or overwrites asks there too.
int execute_line(const std::string& text);

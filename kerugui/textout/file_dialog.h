#pragma once
// The one open, save and erase dialog behind every file prompt: its file kinds come from the
// choice list of a type descriptor of the definitions (item "*.ext" with the kind as its
// text; "*.*" for a kind without a default extension) and its filters from the list of a
// filter descriptor (item "description,pattern" with the kind as its text). Two buttons move the dialog to the
// private and the public folder, or to the subfolder named by the kind's extension there.

#include <string>
#include <variant>

#include "Platform/CommonDialogs.h"
#include "base/base.h"

enum file_dialog_mode : int {
  file_dialog_open = 0,
  file_dialog_save = 1,
  file_dialog_erase = 2,      // open an existing file; the dialog's button reads "Erase"
  file_dialog_of_editor = 4,  // added to the mode: the editor window owns the dialog and the
                              // main window takes no input meanwhile
};

enum file_dialog_status : int {
  file_dialog_cancelled = -121,
};

struct file_prompt {
  int type = 0;  // in: the kind shown first; out: the kind chosen
  int mode = file_dialog_open;
  int type_descriptor = 0;    // argument descriptors whose choice lists hold the kinds
  int filter_descriptor = 0;  // and the filters
  std::string title;
  std::string folder;  // in: the folder shown first; out: the chosen file's folder
  std::string file;    // in: a name whose folder part is dropped; out: the chosen path
  bool subfolders = false;
};

// 0 with type, folder and file filled; file_dialog_cancelled with the prompt unchanged;
// msg_template_refused for a save onto the database template; status_prepared with message
// -123 prepared when a list lacks the kind (detail 1: the type list, 2: the filter list).
int file_dialog(file_prompt& prompt);

// The dialog the prompt shows, or the status of a kind missing from the lists.
std::variant<platform::FileDialogRequest, int> file_dialog_request(const file_prompt& prompt);

// A save about to take the place of the file at path, which exists, asks "<path> exists.
// Replace it?" first: true when the file is kept (No, or no one there to answer). The caller
// leaves out the file it writes as its own, which its plain save replaces unasked. A file of
// the public folder is left to the next question.
bool replace_declined(const std::string& path);

// A file of the public folder ships with the program (a sample lens, a catalog, a source, a
// sheet): every writer asks "<path> is shipped with the program. Replace it?" before it
// writes one, its own file too, the safe answer (keep it) the default: true when the file is
// kept.
bool shipped_file_kept(const std::string& path);

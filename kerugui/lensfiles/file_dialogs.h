// The file dialogs of the file commands: a cancel is no error.
#pragma once

#include <string>

#include "textout/textout_windows.h"

// 0 with the chosen path in prompt.file; after a cancel message -121 is shown and
// file_dialog_cancelled returned (the commands then end quietly, with 0); any other status
// of file_dialog as it came.
int ask_file_name(file_prompt& prompt);
// The lens file dialog (a file_dialog_mode) with the title of that message, opened on the
// current folder and the lens file: 0 with the chosen path, else ask_file_name's status.
int choose_lens_file(int mode, int title, std::string& path);
// What a command returns after ask_file_name failed.
inline int file_command_status(int status) { return status == file_dialog_cancelled ? 0 : status; }

// The number an extension stands for in list `list` (item name = extension without the
// dot, item text = the number); `otherwise` when the path has no extension or it is not listed.
int listed_extension_type(int list, const std::string& path, int otherwise);

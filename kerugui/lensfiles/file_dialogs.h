// The file dialogs of the file commands: filters from a list of the definitions, and a
// cancel that is no error.
#pragma once

#include <string>

#include "Platform/CommonDialogs.h"

struct file_dialog_ask {
  platform::FileDialogRequest::Mode mode = platform::FileDialogRequest::Mode::open;
  int title = 0;            // message number
  int filter_list = 0;      // items "description,pattern" with the file type as their text
  std::string folder;
  std::string file;         // proposed name (its folder part is dropped)
  int type = 0;             // the filter whose item text is this type comes first chosen
  bool must_exist = false;
};

// The chosen path, or empty after a cancel (message -121 shown).
std::string ask_file_name(const file_dialog_ask& ask);

// The number an extension stands for in list `list` (item name = extension without the
// dot, item text = the number); `otherwise` when the path has no extension or it is not listed.
int listed_extension_type(int list, const std::string& path, int otherwise);

#include "lensfiles/file_dialogs.h"

#include <cstdlib>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "base/base.h"
#include "lensfiles/file_paths.h"

namespace {
constexpr int list_lens_types = 778;
constexpr int list_lens_filters = 779;
constexpr int msg_default_lens_name = -311;
const char* item_text(int i) {
  return ccl_list[i].text ? ccl_list[i].text : (ccl_list[i].name ? ccl_list[i].name : "");
}
}  // namespace

int ask_file_name(file_prompt& prompt) {
  const int status = file_dialog(prompt);
  if (status == file_dialog_cancelled) sink::msg_box(file_dialog_cancelled, {});
  return status;
}

int choose_lens_file(int mode, int title, std::string& path) {
  // Saving a sample lens starts in the user's own lens folder, under the sample's name: one
  // Enter makes a copy of one's own, never writes over what the program ships. A lens without
  // a file of its own is offered under its title, else the default name, so that Save takes
  // it as it stands.
  std::string lens_file = pref_string(pref_lens_file);
  const bool own_copy = mode == file_dialog_save && in_public_folder(lens_file);
  if (mode == file_dialog_save && lens_file.empty()) {
    lens_file = file_name_from_title(lens_title);
    if (lens_file.empty()) lens_file = sink::msg_text(msg_default_lens_name);
  }
  file_prompt prompt{kind_lens,
                     mode,
                     list_lens_types,
                     list_lens_filters,
                     sink::msg_text(title),
                     own_copy ? default_folder(folder_kind::lens) : current_folder(folder_kind::lens),
                     lens_file,
                     true};
  const int status = ask_file_name(prompt);
  if (status == 0) path = prompt.file;
  return status;
}

int listed_extension_type(int list, const std::string& path, int otherwise) {
  const std::string name = file_name_part(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return otherwise;
  const std::string extension = name.substr(dot + 1);
  ccl_load_list(list);
  for (int i = 0; i < ccl_list_count; ++i)
    if (ccl_list[i].name && extension == ccl_list[i].name) return std::atoi(item_text(i));
  return otherwise;
}

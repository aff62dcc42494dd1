// The file commands, stock-lens catalogs, ray-data files and file listings in their
// built-in slots, and the start-up lens.
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/beam_apertures.h"
#include "lensentry/lensentry.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_paths.h"
#include "lensfiles/file_listings.h"
#include "lensfiles/lens_insertion.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_snapshot.h"
#include "lensfiles/lens_writer.h"
#include "lensfiles/ray_data.h"
#include "lensfiles/stock_lens_catalog.h"

namespace {

int run_or_put_back(const std::function<int()>& rows) {
  lens_snapshot before;
  if (!before.taken()) return status_no_room;
  const int status = rows();
  if (status != 0) put_lens_back(before);
  return status;
}

}  // namespace

void install_lensfiles_entry_links() {
  lens_entry_links& links = entry_links();
  links.show_catalog_lens_list = &show_catalog_lens_list;
  links.insert_lens_file = &insert_lens_file;
  links.surface_clipboard_text = &surface_clipboard_text;
  links.take_new_lens_checksums = &take_new_lens_checksums;
  links.confirm_lens_replaced = &confirm_lens_replaced;
  links.run_or_put_back = &run_or_put_back;
}

void register_lensfiles_builtins() {
  install_slot_files();
  set_lens_text_routine(&lens_text_unless_writing);
  install_lensfiles_entry_links();
  ccl_builtin_table[58] = &choose_lens_catalog_command;
  ccl_builtin_table[70] = &list_slider_files_command;
  ccl_builtin_table[100] = &catalog_lens_search_command;
  ccl_builtin_table[116] = &list_image_files_command;
  ccl_builtin_table[146] = &catalog_lens_command;
  ccl_builtin_table[117] = &list_source_files_command;
  ccl_builtin_table[118] = &list_wavelengths_command;
  ccl_builtin_table[119] = &help_topic_command;
  ccl_builtin_table[278] = &ray_data_reader;
  ccl_builtin_table[279] = &ray_data_source;
  // Each may put another lens in place of one being entered (open, a template, revert).
  ccl_builtin_table[110] = &lens_replacing_command<file_command>;
  ccl_builtin_table[111] = &lens_replacing_command<new_file_command>;
  ccl_builtin_table[112] = &lens_replacing_command<revert_lens_command>;
}

int open_startup_lens(const std::string& name, bool named_by_user) {
  // A relative name on the program's command line counts from where the program started.
  const std::string path = path_in_folder("", name);
  if (const int status = open_lens_from(path, named_by_user, false)) return status;
  set_current_folder(folder_kind::lens, folder_part(path));
  return 0;
}

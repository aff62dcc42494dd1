// Lens files: each input is read as a lens file into a new lens, and inserted into a lens
// as the file command does, with the lens-entry and lens-file commands of the program on
// the definitions the build compiled. Every command the read and the insertion run is
// watched: a procedure or a command that is no lens row (a file that deletes, copies or
// runs anything) stops the fuzzer.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "ccl/call_machinery.h"
#include "ccl/ccl_runtime.h"
#include "ccl/definitions.h"
#include "fuzz_files.h"
#include "lens/glass_catalog.h"
#include "lens/glass_reset.h"
#include "lens/lens_items.h"
#include "lens/lens_reset.h"
#include "base/report_sink.h"
#include "lens/surface_array.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "drawing/drawing.h"
#include "lensentry/lens_entry.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "optimize/optimize.h"
#include "lensentry/row_check.h"
#include "textout/textout.h"
#include "base/program_folders.h"

namespace {

// Brought up once, as the program does; each input then starts from a new lens.
bool start_program_state() {
  ccl_reset_subsystem();
  reset_lens_database();
  reset_glass_subsystem();
  std::filesystem::create_directories(fuzz_folder() + "/private/bin/glc");
  public_directory = KERU_BIN_DIR "/public";
  private_directory = fuzz_folder() + "/private";
  drop_text_boxes();
  if (ccl_load_definitions(0) != 0) return false;
  // Rows carry numbers in the program's own long form.
  report_sink numbers = current_report_sink();
  numbers.number_text = [](double x, int style, int kind) { return std::string(format_number(x, style, kind)); };
  set_report_sink(numbers);
  if (pref_store_layout() != 0) return false;
  read_preferences((fuzz_folder() + "/absent.ini").c_str());
  if (alloc_lens() != 0 || alloc_work_matrices() != 0) return false;
  register_lens_globals();
  reset_new_lens_data();
  update_item_dimensions();
  load_glass_catalogs();
  register_lensentry_builtins();
  register_lensfiles_builtins();
  install_optimize_entry_links();
  install_drawing_entry_links();
  set_pref_string(pref_current_directory, fuzz_folder().c_str());
  return true;
}

// The file command that inserts the input, which the watch lets through.
int insert_command = -1;

// A read may run lens rows only, whatever the file holds.
void watch_call(int id) {
  if (id == insert_command) return;
  if ((id & ccl_function_id) || !lens_row_command(id)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool started = start_program_state();
  if (!started) __builtin_trap();
  ccl_compile_line("LEN NEW");
  reset_lens_channel();
  if (open_lens_input(fuzz_write("input.len", data, size)) != 0) return 0;
  ccl_call_observer = watch_call;
  read_lens_file();
  ccl_call_observer = nullptr;
  for (const char* line : {"LEN NEW", "NXT", "NXT", "END"}) ccl_compile_line(line);
  insert_command = ccl_find_command("file_insert");
  ccl_call_observer = watch_call;
  ccl_compile_line("file_insert lens current . input.len 1");
  ccl_call_observer = nullptr;
  return 0;
}

#include "lens_entry_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "ccl/ccl_flags.h"
#include "ccl/ccl_runtime.h"
#include "lens/glass_catalog.h"
#include "lens/glass_reset.h"
#include "lens/lens_constants.h"
#include "lens/lens_items.h"
#include "lens/lens_reset.h"
#include "../recording_sink.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "drawing/drawing.h"
#include "lensentry/entry_links.h"
#include "graphics/whole_window.h"
#include "lensentry/lens_entry.h"
#include "lensentry/surface_release.h"
#include "base/program_folders.h"
#include "lensfiles/lens_files.h"
#include "../sink_answers.h"
#include "optimize/optimize.h"

namespace fs = std::filesystem;

namespace {
std::string private_root;
}

void lens_entry_test::SetUp() {
  ccl_reset_subsystem();
  // A test's lines run as the lines of one procedure do: a redraw line one of them stores
  // is kept by the full clears of those after it.
  window_command_stored = false;
  reset_lens_database();
  reset_glass_subsystem();
  char pattern[] = "/tmp/keru_lensentry_XXXXXX";
  private_ = mkdtemp(pattern);
  private_root = private_;
  fs::create_directories(fs::path(private_) / "bin" / "glc");
  public_directory = std::string(KERU_BIN_DIR) + "/public";
  private_directory = private_;
  boxes.clear();
  record_text_boxes([](const char* text) {
    boxes.emplace_back(text);
    return 0;
  });
  ASSERT_EQ(ccl_load_definitions(0), 0);
  ASSERT_EQ(pref_store_layout(), 0);
  read_preferences((fs::path(private_) / "absent.ini").c_str());
  set_pref_bool(pref_output_enabled, 1);
  ASSERT_EQ(alloc_lens(), 0);
  ASSERT_EQ(alloc_work_matrices(), 0);
  register_lens_globals();
  reset_new_lens_data();
  update_item_dimensions();
  load_glass_catalogs();
  register_lensentry_builtins();
  // Lens entry's links upward, as the optimizer, the drawing and the lens files set them at start-up.
  install_optimize_entry_links();
  install_drawing_entry_links();
  install_lensfiles_entry_links();
  answer_no_before_new_lens();
  // The editors' undo copies, as the lens files install them at start-up.
  install_slot_files();
  // The lens as it stands counts as the unchanged new lens, as the program's first lens
  // does: a test's first LEN NEW replaces it without the save question.
  take_new_lens_checksums();
  recorded_output.clear();
}

void lens_entry_test::TearDown() {
  for (int s = 0; s < surface_capacity; ++s) free_surface_data(surface_array[s]);
  ccl_reset_subsystem();
  reset_glass_subsystem();
  reset_lens_database();
  fs::remove_all(private_);
}

void lens_entry_test::answer_no_before_new_lens() { entry_links().confirm_lens_replaced = [] { return 0; }; }

int lens_entry_test::run(const std::string& line) { return ccl_compile_line(line.c_str()); }

void lens_entry_test::type(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) ASSERT_EQ(run(line), 0) << line << "\n" << recorded_output;
}

surface_record& lens_entry_test::surface(int s) { return surface_array[s]; }

std::string lens_entry_test::printed() {
  std::string out;
  out.swap(recorded_output);
  return out;
}

bool lens_entry_test::reported(const char* kind, int number) {
  return recorded_output.find("<" + std::string(kind) + " " + std::to_string(number) + ">") != std::string::npos;
}

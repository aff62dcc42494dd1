#include "shell/program_init.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "SysUtilities/QevProductVersion.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "shell/switch_preferences.h"
#include "lensfiles/lensfiles.h"
#include "shell/program_folders.h"
#include "shell/program_arguments.h"
#include "shell/program_approval.h"
#include "shell/program_hooks.h"
#include "shell/window_table.h"

unsigned char startup_argument_given = 0;
int (*init_alloc_lens)() = alloc_lens;
int (*init_alloc_spot_store)() = alloc_spot_store;

namespace {

// The least value the preference file accepts for a capacity.
constexpr int least_capacity = 1;

struct switch_binding {
  int preference;
  int switch_kind;
};
constexpr switch_binding display_switches[] = {
    {32, 2},  {33, 3},  {34, 4},  {30, 5},  {47, 6},  {46, 7},  {51, 8},  {54, 11},
    {53, 10}, {59, 12}, {63, 13}, {64, 14}, {66, 16}, {68, 18}, {96, 19}, {126, 26},
};

int give_up_capacity(int preference, int status) {
  set_pref_int(preference, halved_capacity(pref_int(preference)));
  write_preferences(ini_file_path.c_str());
  return status;
}

std::string temp_folder() {
  std::error_code error;
  std::string folder = std::filesystem::temp_directory_path(error).string();
  if (error || folder.empty()) folder = "/tmp";
  return folder.back() == '/' ? folder : folder + "/";
}

void apply_display_settings() {
  for (const switch_binding& s : display_switches) {
    apply_switch_preference(s.preference, s.switch_kind, pref_bool(s.preference));
  }
  std::int32_t pens[256];
  for (int e = 0; e < 256; ++e) pens[e] = pref_int(pref_graphics_pen_sequence, e);
  gfx_set_colour_cycle(pens);
  gfx_set_pen_width(pref_int(pref_graphics_pen_width));
  gfx_apply_display_settings(public_directory, pref_bool(pref_graphics_white_bkgnd),
                             pref_bool(pref_graphics_black_and_white));
}

}  // namespace

int halved_capacity(int value) { return std::max(value / 2, least_capacity); }

int init_program(bool skip_display_settings) {
  if (pref_store_layout() != 0) return -444;
  read_preferences(ini_file_path.c_str());
  note_program_settings_as_read();
  restore_window_placements();
  std::setlocale(LC_TIME, "");
  set_pref_string(pref_private_copy, private_directory.c_str());
  set_pref_string(pref_temporary_folder, temp_folder().c_str());
  // Child processes (build tools, editor, shell commands) find the data folders here.
  setenv("KEROOT", public_directory.c_str(), 1);
  setenv("KEDATA", private_directory.c_str(), 1);
  pending_max_counts[0] = pref_int(pref_max_surfaces);
  pending_max_counts[1] = pref_int(pref_max_wavelengths);
  pending_max_counts[2] = pref_int(pref_max_spd_rays);
  set_pref_string(pref_version_number, program_hooks.version_text);
  const auto version = GetProductVersion();
  set_pref_int(pref_version_major, version->GetVersionMajor());
  set_pref_int(pref_version_minor, version->GetVersionMinor());
  set_pref_int(pref_version_build, version->GetVersionRelease());
  set_pref_int(pref_version_release, version->GetVersionBuild());
  set_pref_bool(pref_output_enabled, ccl_on);
  set_pref_bool(pref_revert_enable, ccl_on);
  set_pref_bool(pref_debug_mode, ccl_off);
  set_pref_bool(pref_output_log, ccl_off);
  const std::string options = pref_string(pref_ccl_compiler_options);
  set_pref_string(pref_ccl_compiler_options, options.c_str());
  set_pref_string(pref_edit_file, "");
  if (init_alloc_lens() != 0) return give_up_capacity(pref_max_surfaces, -445);
  if (init_alloc_spot_store() != 0) return give_up_capacity(pref_max_spd_rays, -446);
  if (alloc_work_matrices() != 0) return -490;
  ccl_flag_set(flag_started);
  register_lens_globals();
  ccl_bind_app_variables();
  startup_argument_given =
      is_lens_file_argument(command_line_options.lens) || !command_line_options.startup_command.empty();
  if (!skip_display_settings) apply_display_settings();
  // A missing or damaged catalog only leaves the stock lenses unavailable.
  open_lens_catalog(default_lens_catalog);
  ccl_flag_clear(flag_lens_file_named);
  return 0;
}

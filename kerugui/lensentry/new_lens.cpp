// A new lens: every default in one place, then the site's own defaults from the procedure
// "opc_init" when the definitions hold one.

#include <cmath>
#include <cstring>
#include <string>

#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/held_surface.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_cursor.h"
#include "lensentry/surface_release.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int first_procedure_number = 8191;
constexpr int msg_no_lens = -511;
constexpr const char* site_defaults = "opc_init";

void reset_glass_table_entries() {
  if (flag(flag_slot_restore)) return;
  for (glass_table_entry& e : glass_table) {
    if (e.dispersion_kind != dispersion_model) continue;
    e.model_wavelengths.clear();
    e.model_values.clear();
  }
  create_glass_table();
}

// The site's procedure runs silently with a scratch argument list; its result is not used.
void run_site_defaults() {
  if (ccl_find_command(site_defaults) < first_procedure_number) return;
  const byte_t was_on = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, ccl_off);
  {
    const ccl_call_scope caller;
    ccl_args = reset_scratch_arguments();
    ccl_execute_string(site_defaults, 1);
  }
  indices_changed = 1;
  item_dimensions_stale = 1;
  if (was_on) set_pref_bool(pref_output_enabled, ccl_on);
}

}  // namespace

int lens_resets = 0;

void reset_lens() {
  ++lens_resets;
  replace_held_lens(true);
  reset_glass_table_entries();
  for (int s = 0; s < surface_capacity; ++s) free_surface_data(surface_array[s]);
  reset_new_lens_data();
  for (int s = 0; s < surface_capacity; ++s) clear_surface_special(s);
  if (reset_drawing_conditions() != 0) sink::msg_box(status_no_room, {});
  set_analysis_defaults();
  surface_array[0].aperture_kind = 1;
  surface_array[0].TH = 1e20;
  indices_changed = 1;
  item_dimensions_stale = 1;
  current_wavelength = 0;
  // The object point belongs to the lens it was set for: a new lens traces from the axis.
  for (double& v : ref_ray_settings) v = 0.0;
  current_configuration = num_configurations = 1;
  ccl_flag_clear(flag_lens_reset_done);
  ccl_flag_set(flag_lens_reset_running);
  current_surface = 0;
  if (entry_links().reset_optimization) entry_links().reset_optimization();
  beam_sheet_reset = 1;
  free_tolerance_results();
  free_compensator_results();
  set_pref_string(pref_lens_file, "");
  end_group_entry();
  run_site_defaults();
}

namespace {

constexpr int mode_given = 1, mode_asked = 2;
constexpr int surfaces_descriptor = 2468, title_descriptor = 2469;

// The new lens's surfaces and title: as given, or (the menu's form) asked for once the save
// question has let the old lens go, so that nobody types them for a lens that stays.
int new_lens_arguments(bool asked, int& surfaces, std::string& title) {
  if (!asked) {
    surfaces = argument_int(2);
    title = text_of(builtin_argument(3));
    return 0;
  }
  ccl_value count{};
  if (const int status = ccl_prompt_argument(surfaces_descriptor, count)) return status;
  ccl_value text{};
  if (const int status = ccl_prompt_argument(title_descriptor, text)) return status;
  // A typed count the surface array cannot hold is no count (the lens keeps its surfaces);
  // converted unchecked it would be undefined for 1e30 or NaN.
  const double wanted = count.type == ccl_type_double ? count.value.d : count.value.i;
  surfaces = std::isfinite(wanted) && wanted >= 0 && wanted < surface_limit() ? static_cast<int>(wanted) : 0;
  title = text_of(&text);
  return 0;
}

}  // namespace

// Slot 152: a new lens of the given surfaces and title (mode 1, or mode 2 asking for them),
// or the current lens kept.
int new_lens_command() {
  const bool display_asked = !arg_supplied(1);
  sheet_radius_mode = display_asked ? !pref_bool(pref_spreadsheet_curvature_mode) : argument_int(1) > 0;
  const int mode = argument_int(0);
  const bool make_new = mode == mode_given || mode == mode_asked;
  if (make_new) {
    if (const int kept = confirm_new_lens()) return kept;
    int surfaces = 0;
    std::string title;
    if (const int status = new_lens_arguments(mode == mode_asked, surfaces, title)) return status;
    // An open sheet shows the new lens in place of the old one: one sheet, not one more level.
    const bool in_sheet = lens_sheet_open != 0;
    const bool to_first_field = in_sheet && lens_sheet_cursor_on_aperture();
    if (in_sheet) lens_sheet_step_aside();
    reset_lens();
    image_surface = surfaces >= 1 && surfaces < surface_limit() ? surfaces + 1 : image_surface;
    update_item_dimensions();
    copy_field(lens_title, lens_title_capacity, title);
    copy_field(lens_title_copy, lens_title_capacity, lens_title);
    ccl_flag_set(flag_new_lens);
    // Nothing is entered yet: only a later edit asks for a save. The sums are those of the
    // lens set up, as the sheet shows it and a save writes it.
    if (entry_links().take_new_lens_checksums) {
      lens_setup();
      entry_links().take_new_lens_checksums();
    }
    if (in_sheet) {
      lens_setup();
      lens_sheet_take_new_lens(to_first_field ? lens_sheet_first_field() : 0, 0);
      return refresh_lens_views(0);
    }
  } else {
    if (!flag(flag_new_lens)) return msg_no_lens;
  }
  open_lens_sheet_level(make_new ? 9 : lens_sheet_rows());
  set_level_start_field(lens_sheet_first_field(), 0);
  return 0;
}

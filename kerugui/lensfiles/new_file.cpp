// Built-in slot 111: a new lens under a file name from a template (an ordinary lens of n
// surfaces, a lens to fill from the stock catalog, a perfect lens), and a new editor text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/lensentry.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_paths.h"
#include "lensfiles/lens_files.h"
#include "textout/textout.h"
#include "textout/textout_windows.h"

byte_t new_lens_from_catalog = 0;
double new_lens_catalog_efl = 0.0;

namespace {

constexpr int msg_new_lens_title = -300;
constexpr int msg_aperture_refused = -3906;
constexpr int msg_folder_not_writable = -3907;
constexpr int msg_perfect_needs_focal_length = -3859;
constexpr int focal_length_descriptor = 1964;
constexpr int note_capacity = 81;
constexpr int field_surface_number = 0x6800;

std::string new_lens_path(const std::string& given) {
  std::string name = path_in_folder(writing_folder(), given);
  if (file_name_part(name).find('.') == std::string::npos)
    name += pref_bool(pref_ker_lens_file_extension) ? ".ker" : ".len";
  return name;
}

// Surfaces 1 and 2 as one ideal element of focal length f at magnification m with the
// object-side aperture c: the object distance and beam that give that imaging.
int make_perfect_lens(double f, double m, double c) {
  if (std::fabs(f) < 1e-40) f = 1;
  if (c < 1e-40 && std::fabs(m) < 1e7) c = 0.05;
  const double q = 1 - m * m * c * c;
  const double slope = q < 1e-40 ? c : c / std::sqrt(q);
  ebr_setting = std::fabs(f * (m - 1) * slope);
  if (ebr_setting < 1e-40) ebr_setting = 1;
  if (std::fabs(m) > 1e-40 && std::fabs(m - 1) > 1e-40) {
    surface_array[0].TH = f * (1 - 1 / m);
    object_height = surface_array[0].TH * -1e-6;
  }
  surface_record& first = surface_array[1];
  surface_record& last = surface_array[2];
  first.group_kind = last.group_kind = 3;
  first.group_role = 1;
  last.group_role = 3;
  // The image surface stands where the marginal ray meets the axis: at the element's focus
  // for the object placed above, f (1 - m) behind it.
  last.thickness_kind = 5;
  last.thickness_value = 0;
  last.thickness_factor = 1;
  last.edge_thickness = 0;
  first.DRW = 3;
  std::free(last.note);
  last.note = static_cast<char*>(std::calloc(note_capacity, 1));
  if (last.note) std::strcpy(last.note, "PERFECT");
  if (!last.perfect_lens_record)
    last.perfect_lens_record = static_cast<perfect_lens_record*>(std::calloc(1, sizeof(perfect_lens_record)));
  if (!last.note || !last.perfect_lens_record) return status_no_room;
  last.perfect_lens_record->PFL = f;
  last.perfect_lens_record->PFM = m;
  return 0;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A perfect lens images with the sine condition: the image-side aperture is c and the
// object-side one |m| c, and neither can reach 1 (no ray leaves at 90 degrees).
int refuse_perfect_lens_aperture(double m, double c) {
  const double limit = 1 / std::max(1.0, std::fabs(m));
  if (!(c < limit) || !std::isfinite(m)) {
    sink::msg_format(msg_aperture_refused, {number_text(c), number_text(m), number_text(limit)});
    return status_prepared;
  }
  return 0;
}

// The object distance that gives magnification m through focal length f, where the perfect lens
// places its object; one past the largest thickness is refused before the lens is replaced.
int refuse_perfect_lens_object(double f, double m) {
  if (std::fabs(f) < 1e-40) f = 1;
  if (std::fabs(m) <= 1e-40 || std::fabs(m - 1) <= 1e-40) return 0;
  return thickness_refused(f * (1 - 1 / m)) ? status_prepared : 0;
}

// Every save of the new lens goes to its file's folder; one that cannot take it is said now,
// before the lens is made, not at each save that fails.
int refuse_unwritable_folder(const std::string& path) {
  const std::string folder = folder_part(path);
  std::error_code error;
  if (std::filesystem::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0) return 0;
  sink::msg_format(msg_folder_not_writable, {folder});
  return status_prepared;
}

// A perfect lens named without its focal length: asked for here, where the template is
// known, so an ordinary lens is never asked for it. An answer left empty or cancelled says
// that nothing was made.
int ask_perfect_focal_length() {
  ccl_value* f = builtin_argument_mut(3);
  if (!f || typed_in_call(f) || argument_double(3) != 0.0) return 0;
  ccl_value answer{};
  answer.type = ccl_type_double;
  if (ccl_prompt_argument(focal_length_descriptor, answer) != 0 || answer.value.d == 0.0) {
    sink::msg_format(msg_perfect_needs_focal_length, {});
    return status_prepared;
  }
  f->type = ccl_type_double;
  f->value.d = answer.value.d;
  return 0;
}

int new_lens_file() {
  const std::string given = text_of(builtin_argument(0));
  if (!valid_file_name(given, file_name_use::made)) return refuse_file_name(given);
  const std::string path = new_lens_path(given);
  const int kind = argument_int(1);
  const int surfaces = kind == 0 ? argument_int(2) : kind == 2 ? 2 : 0;
  if (surfaces < 0 || surfaces + 1 > surface_limit()) return refuse_outside(surfaces + 1, 1, surface_limit());
  if (kind == 2) {
    if (const int refused = ask_perfect_focal_length()) return refused;
    if (const int refused = refuse_perfect_lens_aperture(argument_double(4), argument_double(5))) return refused;
    if (const int refused = refuse_perfect_lens_object(argument_double(3), argument_double(4))) return refused;
  }
  if (const int refused = refuse_unwritable_folder(path)) return refused;
  // The new lens takes the name now and writes the file at its first save.
  if (replace_declined(path)) return status_cancelled;
  int stop = 0;
  if (stopped_by_save_question(stop)) return stop;
  // An open sheet takes the new lens in its place; the old lens waits in a slot until the
  // new one is made. A name or count refused above has left the sheet as it was.
  const bool in_sheet = lens_sheet_open != 0;
  const bool to_first_field = in_sheet && lens_sheet_cursor_on_aperture();
  if (in_sheet) lens_sheet_step_aside();
  reset_lens();
  image_surface = surfaces + 1;
  update_item_dimensions();
  copy_field(lens_title, lens_title_capacity, sink::msg_text(msg_new_lens_title));
  copy_field(lens_title_copy, lens_title_capacity, lens_title);
  ccl_flag_set(flag_new_lens);
  set_pref_string(pref_lens_file, path.c_str());
  if (kind == 1) {
    current_surface = 1;
    new_lens_from_catalog = 1;
    new_lens_catalog_efl = argument_double(4);
  }
  if (kind == 2) {
    if (const int status = make_perfect_lens(argument_double(3), argument_double(4), argument_double(5))) {
      if (in_sheet) lens_sheet_restore_old_lens();
      return status;
    }
  }
  lens_setup();
  if (in_sheet) {
    // A lens to fill from the catalog starts on its one surface's row, the list open.
    if (kind == 1) lens_sheet_take_new_lens(field_surface_number, 1);
    else lens_sheet_take_new_lens(to_first_field ? lens_sheet_first_field() : 0, 0);
    return refresh_lens_views(kind == 1);
  }
  const std::string command = "new_lens 0 " + std::to_string(pref_bool(pref_spreadsheet_curvature_mode) ? 0 : 1) + " " +
                              std::to_string(surfaces) + " " + ccl_quoted_text(sink::msg_text(msg_new_lens_title));
  return ccl_execute_string(command.c_str(), 0);
}

}  // namespace

int new_file_command() {
  if (ccl_command == 307) return new_lens_file();
  if (ccl_command != 310) return 0;
  if (const int status = editor_text_settled()) return status;
  ccl_flag_clear(flag_editor_file_named);
  output_to_editor(2);
  if (const int status = refresh_output_window()) return status;
  if (textout_hooks.show_editor) textout_hooks.show_editor(sink::msg_text(msg_untitled_editor));
  return 0;
}

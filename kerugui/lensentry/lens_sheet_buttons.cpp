// The lens spreadsheet's buttons: the option pop-ups of the value cells, the special-data
// pop-up, the collapsed group row, and the button line's toggles and sheets.

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/lens_sub_sheets.h"
#include "textout/textout.h"

namespace lens_sheet_detail {

namespace {

constexpr int msg_dissolve_group = -869, msg_group_kept = -870, msg_no_groups = -1316;
constexpr int descriptor_optimization = 784;
constexpr int msg_system_data_elsewhere = -1373;

// The command-language pop-up of each option button.
const char* option_popup(int code) {
  switch (code) {
    case 2: return "CURVOPT";
    case 4: return "THKOPT";
    case 6: return "APEROPT";
    case 8: return "GLASSOPT";
    case 15: return "IMSTHKOPT";
    case 16: return "OBJGLASSOPT";
    case 17: return "OBJCURVOPT";
    case 18: return "OBJTHKOPT";
    case 19: return "IMGCURVOPT";
    default: return nullptr;
  }
}

bool lens_has_groups() {
  for (int s = 0; s <= image_surface; ++s) {
    if (surface_at(s).group_kind != 0) return true;
  }
  return false;
}

// The drawing button: CBK's low bit on moves an even value one away from zero, off moves an
// odd value one towards zero and closes the drawing.
void toggle_lens_drawing() {
  if ((cond_cbk & 1) == 0) {
    cond_cbk += cond_cbk < 0 ? -1 : 1;
    return;
  }
  cond_cbk += cond_cbk < 0 ? 1 : -1;
  gfx_window_close(lens_drawing_window);
}

int collapsed_group_button(int s) {
  if (msg_confirm_loss(msg_dissolve_group, {s}) != 0) {
    sink::msg_box(msg_group_kept, {});
    return 0;
  }
  const surface_record& r = surface_at(s);
  if (r.group_kind != 0 && r.group_role == 1) dissolve_group(s);
  return common_tail(0, 14, true);
}

// The optimization pop-up: its choices open the variables, operands, conditions and
// tolerance sheets.
int optimization_button() {
  ccl_value choice{};
  if (ccl_prompt_argument(descriptor_optimization, choice) != 0) return common_tail(0, 69, true);
  const int c = choice.type == ccl_type_double ? static_cast<int>(choice.value.d) : choice.value.i;
  const char* sheet = c == 1   ? "variables_sheet 0"
                      : c == 2 ? "operands_sheet 0"
                      : c == 3 ? "condition_sheet 3"
                      : c == 4 ? "tolerance_sheet"
                      : c == 5 ? "element_tolerance_sheet"
                               : nullptr;
  if (sheet) return ccl_execute_string(sheet, 0);
  return common_tail(0, 69, true);
}

}  // namespace

int button_event(cell_event_record& event) {
  keep_sheet_context();
  go_to_surface(event.row);
  const int code = event.field_code;
  if (const char* popup = option_popup(code)) return common_tail(ccl_execute_string(popup, 0), code, true);
  switch (code) {
    case 9: {
      const int status = ccl_execute_string("SPECIALSPR", 0);
      if (status == 0) ccl_flag_set(flag_special_data_done);
      return status;
    }
    case 12: return common_tail(0, code, true);
    case 14: return collapsed_group_button(current_surface);
    case 51:
      cond_gprt = !cond_gprt;
      if (!lens_has_groups()) sink::msg_box(msg_no_groups, {});
      return common_tail(0, code, false);
    case 61: toggle_lens_drawing(); return common_tail(0, code, false);
    case 69: return optimization_button();
    case 67:
      if (current_configuration == 1) return ccl_execute_string("condition_sheet 6", 0);
      sink::msg_box(msg_system_data_elsewhere, {});
      return common_tail(0, code, true);
    case 493: return ccl_execute_string("condition_sheet 7", 0);
    case 494: return common_tail(choose_standard_wavelength(event.row), code, true);
    case 762: return ccl_execute_string("variables_sheet 0", 0);
    case 2029: return ccl_execute_string("wavelengths_sheet", 0);
    case 2030: return ccl_execute_string("setup_sheet", 0);
    default: return 0;
  }
}

}  // namespace lens_sheet_detail

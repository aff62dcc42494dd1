#include "anagraphics/report_state.h"

#include "anagraphics/analysis_window.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"

report_state_scope::report_state_scope()
    : output_(pref_bool(pref_output_enabled)),
      axes_(pref_bool(pref_graphics_axes)),
      labels_(pref_bool(pref_graphics_labels)),
      autoclear_(pref_bool(pref_graphics_autoclear)),
      verdict_(output_),
      scale_(pref_real(pref_graphics_scale)),
      opd_in_waves_(opd_in_waves),
      aperture_check_(aperture_check),
      grid_divisions_(spot_settings_in_force().grid_divisions),
      pv_limit_(spot_settings_in_force().mtf_pv_limit),
      wavelength_(current_wavelength),
      nested_(ccl_flag_test(flag_nested_drawing) != 0) {
  gfx_window(2, 1, viewport_);
}

report_state_scope::~report_state_scope() {
  set_pref_bool(pref_output_enabled, output_);
  set_pref_bool(pref_graphics_axes, axes_);
  set_pref_bool(pref_graphics_labels, labels_);
  set_pref_bool(pref_graphics_autoclear, autoclear_);
  set_pref_real(pref_graphics_scale, scale_);
  opd_in_waves = opd_in_waves_;
  aperture_check = aperture_check_;
  spot_settings_record& s = spot_settings_in_force();
  // The spot store holds whatever the report traced last: the next analysis traces again.
  if (s.grid_divisions != grid_divisions_) s.grid_divisions = grid_divisions_;
  invalidate_spot_diagram();
  s.mtf_pv_limit = pv_limit_;
  current_wavelength = wavelength_;
  if (!nested_) ccl_flag_clear(flag_nested_drawing);
  if (gfx_cur) gfx_window(1, 1, viewport_);
}

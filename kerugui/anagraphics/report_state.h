// The switches a report or a row of report panels changes while it draws through other
// analysis commands, kept when it starts and put back on every way out, with the viewport
// of the window it was drawn into.
#pragma once

#include "analysis/analysis.h"
#include "graphics/graphics.h"
#include "lens/lens.h"

class report_state_scope {
 public:
  report_state_scope();
  ~report_state_scope();
  report_state_scope(const report_state_scope&) = delete;
  report_state_scope& operator=(const report_state_scope&) = delete;
  // A report leaves no preset scale behind, whether its plots used it or not.
  void clear_scale_on_exit() { scale_ = 0; }

 private:
  int output_, axes_, labels_, autoclear_;
  verdict_listing_hold verdict_;
  double scale_;
  byte_t opd_in_waves_, aperture_check_;
  double grid_divisions_, pv_limit_;
  int wavelength_;
  bool nested_;
  gfx_view_rect viewport_;
};

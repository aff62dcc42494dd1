// The switches a report or a row of report panels changes while it draws through other
// analysis commands, kept when it starts and put back on every way out, with the viewport
// of the window it was drawn into.
#pragma once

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
  // The listing switch as the report found it.
  int user_output() const { return output_; }

 private:
  int output_, axes_, labels_, autoclear_;
  double scale_;
  byte_t opd_in_waves_, aperture_check_;
  double grid_divisions_, pv_limit_;
  int wavelength_;
  bool nested_;
  gfx_view_rect viewport_;
};

// A report turns the listing off while it draws through other commands; what the sampling
// verdict says about a picture is for the user to read, so while this lives the listing is
// as the user had it.
class user_listing {
 public:
  explicit user_listing(int user) : kept_(pref_bool(pref_output_enabled)) { set_pref_bool(pref_output_enabled, user); }
  ~user_listing() { set_pref_bool(pref_output_enabled, kept_); }
  user_listing(const user_listing&) = delete;
  user_listing& operator=(const user_listing&) = delete;

 private:
  int kept_;
};

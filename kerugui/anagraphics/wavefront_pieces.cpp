// What the wavefront windows share: the wavelength check, the perspective window and its
// scale bar.
#include "anagraphics/plot_frames.h"
#include "anagraphics/wavefront_windows.h"
#include "base/base.h"
#include "analysis/analysis.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "textout/textout.h"

int check_wavefront_wavelength(int number) {
  const int w = spot_wavelength_of(number);
  if (number <= num_wavelengths && spot_wavelength_slot(w) && spot_counts[w] >= 0) return 0;
  msg_format(msg_no_spot_rays, {number == 0 ? w + 1 : number});
  return status_prepared;
}

void set_perspective_window() { set_equal_scale_window(-1500, 32220, -2500, 24000, 0); }

void draw_height_bar(double height) {
  gfx_move(-250, 0);
  gfx_draw(-150, 0);
  gfx_move(-150, 0);
  gfx_draw(-150, 5000);
  gfx_move(-250, 5000);
  gfx_draw(-50, 5000);
  gfx_move(-250, 2500);
  gfx_text_font(24, -90);
  msg_plot(-2311, {number_text(height, 5).c_str()});
}

void draw_perspective_scale(double height, bool along_x) {
  draw_height_bar(height);
  gfx_move(8000, -1000);
  gfx_draw(10000, -1000);
  gfx_draw_rel(-500, 200);
  gfx_move(10000, -1000);
  gfx_draw_rel(-500, -200);
  plot_message_at(10000, -1000, 32, -2295, {along_x ? "X" : "Y"});
}

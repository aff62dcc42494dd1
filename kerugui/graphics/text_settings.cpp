// Text settings of the output window: they apply to the next text only and return to
// the defaults (the viewport's text height) afterwards.

#include "graphics/gfx_state.h"

void gfx_text_font(int code, int angle) {
  gfx_state_record& s = gfx_state;
  s.font_weight = 4 * (code / 10);
  int u = code % 10;
  if (u != 0) u -= 1;
  s.font_style = u % 3;
  s.font_family = u / 3;
  s.text_angle = angle;
  s.text_is_default = 0;
}

void gfx_text_size(double height, double char_spacing, double line_spacing) {
  gfx_state_record& s = gfx_state;
  s.text_height = static_cast<int>(10 * height + 0.5);
  if (s.text_height == 0) s.text_height = 10;
  s.char_spacing = static_cast<int>(10.5 + char_spacing);
  s.line_spacing = static_cast<int>(20.5 + line_spacing);
  s.text_is_default = 0;
}

int gfx_text_command(int command, double a, double b) {
  gfx_state_record& s = gfx_state;
  switch (command) {
    case 35: gfx_text_font(static_cast<int>(a), s.text_angle); break;
    case 34: {
      s.text_angle = static_cast<int>(a);
      const int slant = static_cast<int>(b);
      s.text_slant = slant >= -45 && slant <= 45 ? slant : 0;
      break;
    }
    case 36:
      s.text_height = static_cast<int>(10 * a + 0.5);
      if (s.text_height == 0) s.text_height = 10;
      break;
    case 37:
      s.char_spacing = static_cast<int>(10.5 + a);
      s.line_spacing = static_cast<int>(20.5 + b);
      break;
    default: break;
  }
  s.text_is_default = 0;
  return 0;
}

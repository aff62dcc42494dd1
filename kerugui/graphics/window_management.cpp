// Holding, closing and placing graphics windows: a held window keeps its picture against
// drawing and clearing; closing hides a window and returns its record to the empty state,
// hands the output to another open window, and the last open window stays.

#include <algorithm>
#include <cmath>

#include "Platform/Window.h"
#include "graphics/gfx_state.h"
#include "graphics/whole_window.h"
#include "graphics/sliders.h"

int gfx_closing_window = 0;
platform::Rect (*gfx_frame_client_hook)() = nullptr;
void (*gfx_place_window_hook)(int n, const platform::Rect& outer) = nullptr;

namespace {

constexpr int last_closable_window = 32;
constexpr int last_user_window = 33;
constexpr int message_sketch = -65;
constexpr int message_graphics = -158;

}  // namespace

std::string gfx_window_name(int n) {
  const bool redrawn = n >= 0 && n < gfx_window_count && !gfx_windows[static_cast<size_t>(n)].redraw_command.empty();
  return std::string(msg_text(redrawn ? message_graphics : message_sketch)) + " " + std::to_string(n);
}

void gfx_window_hold(int on, int n) {
  if (n == 0) n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window) return;
  gfx_windows[static_cast<size_t>(n)].held = on != 0;
  if (gfx_retitle_hook) gfx_retitle_hook(n);
  if (n == gfx_output_window) gfx_update_ui_state();
}

void gfx_window_close(int n) {
  if (n == 0) n = gfx_output_window;
  if (n < 1 || n >= gfx_preview_window || !gfx_window_open(n)) return;
  bool another = false;
  for (int k = 1; k <= last_closable_window; ++k) another = another || (k != n && gfx_window_open(k));
  if (!another) return;
  gfx_closing_window = n;
  if (n <= last_closable_window) slider_hide_all();
  if (gfx_hide_window_hook) gfx_hide_window_hook(n);
  gfx_closing_window = 0;
  int next = 0;
  if (n == gfx_output_window) {
    for (int k = 1; k <= last_user_window && next == 0; ++k) {
      if (k != n && gfx_window_open(k)) next = k;
    }
    gfx_set_output_window(-1);
  }
  gfx_window_detach(n);
  if (gfx_set_title_hook) gfx_set_title_hook(n, "");
  if (next > 0) gfx_select_window(next, 0, 0, 0, 0);
  gfx_update_ui_state();
}

gfx_slider_layout gfx_slider_layout_for(const platform::Rect& frame_client, int slider_height, const int32_t layout[6],
                                        bool beside) {
  const int w = frame_client.width() - layout[0] - layout[2];
  const int h = frame_client.height() - layout[1] - layout[3];
  const int half = static_cast<int>(0.5 * w);
  const int c = static_cast<int>(0.4 * h);
  // Centred in what the margins leave free, so that no window reaches into a margin.
  const int x = layout[0] + w / 2 - half / 2;
  const int y = layout[1] + h / 2 - c / 2;
  const int width = beside ? half / 2 : half;
  gfx_slider_layout out;
  out.a = platform::rect_of_size(x, y, width, c - slider_height);
  out.b = platform::rect_of_size(x + half / 2, y, width, c - slider_height);
  out.sliders = platform::rect_of_size(x, y + c - slider_height, half, slider_height);
  return out;
}

void gfx_size_window_for_page() {
  if (gfx_output_window < 1 || gfx_output_window >= gfx_preview_window || !gfx_frame_client_hook) return;
  const graphics_window_record& w = *gfx_cur;
  if (w.own_canvas) return;
  // The smallest page texts are 0.6 of the standard size. A capital of the standard size is
  // 42 glyph units of 0.8 x 10 device units, and a window of the default aspect is 2 x 6400
  // device units high.
  constexpr double smallest_text = 0.6;
  constexpr double capital_per_row = smallest_text * 42 * 0.8 * 10 / (2 * 6400);
  constexpr double aspect = 0.625;
  double height = std::ceil(gfx_legible_capital_pixels / capital_per_row);
  double width = std::ceil(height / aspect);
  // Room for the window's frame and caption inside the client.
  constexpr int frame_room = 48;
  const platform::Rect client = gfx_frame_client_hook();
  const double fit = std::min({1.0, (client.width() - frame_room) / width, (client.height() - frame_room) / height});
  if (fit <= 0) return;
  width = std::floor(width * fit);
  height = std::floor(height * fit);
  if (w.width_px >= width && w.height_px >= height) return;
  gfx_select_window(gfx_output_window, 0, 0, std::max(w.width_px, static_cast<int>(width)),
                    std::max(w.height_px, static_cast<int>(height)));
}

void place_windows_with_sliders(int a, int b) {
  if (!gfx_frame_client_hook || !gfx_place_window_hook) return;
  int32_t layout[6];
  gfx_layout_get(layout);
  const int slider_height = platform::client_rect(slider_window()).height();
  const gfx_slider_layout l = gfx_slider_layout_for(gfx_frame_client_hook(), slider_height, layout, b != 0);
  gfx_place_window_hook(a, l.a);
  if (b != 0) gfx_place_window_hook(b, l.b);
  gfx_place_window_hook(0, l.sliders);
}

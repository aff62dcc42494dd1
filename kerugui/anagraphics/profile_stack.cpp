#include "anagraphics/profile_stack.h"

#include <cmath>

#include "anagraphics/plot_frames.h"
#include "graphics/graphics.h"

namespace {

constexpr double hidden_floor = -10000;
constexpr double highest_kept = 32767;
constexpr double bar_height = 10000 * 0.25 / 0.6;

}  // namespace

void set_profile_stack_window() { set_user_window(-2800, 28920, -3000, 27000); }

profile_stack::profile_stack(int columns, double dx)
    : horizon_(static_cast<std::size_t>(columns), hidden_floor), dx_(dx) {}

void profile_stack::draw_axes(const std::string& label, double bar_value) const {
  gfx_move(9500, -1500);
  gfx_draw(11500, -1500);
  gfx_draw_rel(-500, 200);
  gfx_move(11500, -1500);
  gfx_draw_rel(-500, -200);
  gfx_move(11500, -1500);
  gfx_text_font(32, 0);
  msg_plot(-2295, {label.c_str()});
  gfx_move(dx_ - 200, 0);
  gfx_draw(dx_ - 100, 0);
  gfx_move(dx_ - 100, 0);
  gfx_draw(dx_ - 100, bar_height);
  gfx_move(dx_ - 200, bar_height);
  gfx_draw(dx_, bar_height);
  gfx_move(dx_ - 200, bar_height / 2);
  gfx_text_font(24, -90);
  msg_plot(-2311, {number_text(bar_value, 5).c_str()});
}

// The horizon keeps rounded heights; a height above the 16-bit range is drawn but raises
// nothing.
void profile_stack::draw(const std::vector<double>& v, int first, double base) {
  gfx_move(first * dx_, base);
  bool visible = true;
  double previous_y = base, previous_old = hidden_floor, x = first * dx_;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const std::size_t c = static_cast<std::size_t>(first) + k;
    if (c >= horizon_.size()) break;
    x = static_cast<double>(c) * dx_;
    const double y = base + 10000 * v[k];
    double h = horizon_[c];
    if (visible ? h > y : y > h) {
      visible = !visible;
      if (k > 0) {
        const double h_before = visible ? horizon_[c - 1] : previous_old;
        const double denominator = (y - previous_y) - h + h_before;
        const double a = std::fabs(denominator) > 1e-40 ? (h_before - previous_y) * dx_ / denominator : 0;
        const double px = x - dx_ + a, py = previous_y + a * (y - previous_y) / dx_;
        visible ? gfx_move(px, py) : gfx_draw(px, py);
      }
      h = horizon_[c];
    }
    previous_old = h;
    if (y > h && y <= highest_kept) horizon_[c] = std::round(y);
    if (visible) gfx_draw(x, y);
    previous_y = y;
  }
  gfx_draw(x, base);
}

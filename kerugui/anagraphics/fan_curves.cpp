#include "anagraphics/fan_curves.h"

#include <cmath>

#include "anagraphics/anagraphics.h"
#include "anagraphics/plot_frames.h"
#include "graphics/graphics.h"

namespace {

// A run over special abscissae: a spline with end slopes from the data, straight for one or
// two samples; a failed fit leaves the run undrawn.
int draw_special_run(const double* x, const double* y, int k, int marker) {
  std::vector<double> y2(static_cast<size_t>(k), 0.0);
  int status = 0;
  if (k >= 3) status = spline_fit(x, y, k, 1e30, 1e30, y2.data());
  if (status != 0) return status;
  status = plot_spline(x, y, y2.data(), k, 5, 0);
  gfx_line_style(0);
  const int divisor = marker < 0 ? 2 : 4;
  const int symbol = std::abs(marker);
  if (symbol == 0) return status;
  const int every = k / divisor;
  const double size = curve_marker_size();
  for (int i = 0; i < k; ++i) {
    const bool due = k < 4 ? i == 0 || i == k - 1 : every > 0 && i % every == 0;
    if (!due) continue;
    gfx_move(x[i], y[i]);
    gfx_marker(symbol, size);
  }
  return status;
}

}  // namespace

int draw_fan_runs(const fan_samples& fan, bool split_runs, double value_scale, int marker) {
  const int n = static_cast<int>(fan.values.size());
  int status = 0;
  for (int first = 0; first < n;) {
    int end = first;
    if (split_runs) {
      if (fan.values[first] >= failed_sample) {
        ++first;
        continue;
      }
      while (end < n && fan.values[end] < failed_sample) ++end;
    } else {
      end = n;
    }
    const int k = end - first;
    if (fan.abscissae.empty())
      status = plot_curves(k, fan.start + first * fan.step, fan.step, 5, value_scale, 0, marker,
                           fan.values.data() + first, nullptr);
    else status = draw_special_run(fan.abscissae.data() + first, fan.values.data() + first, k, marker);
    first = end;
  }
  return status;
}

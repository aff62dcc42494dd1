// Longitudinal aberration of the on-axis point: where each ray of a tangential fan crosses
// the central ray, measured along the axis from the image surface, against the pupil.
#include <algorithm>
#include <array>
#include <cmath>

#include "anagraphics/analysis_window.h"
#include "anagraphics/anagraphics.h"
#include "anagraphics/field_samples.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/ray_analysis.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

ray_record axial_ray(double fyrf, int w) {
  ray_record ray{};
  ray.fyrf = fyrf;
  ray.wavelength = w;
  ray.mode = 8;
  trace_ray(ray);
  return ray;
}

}  // namespace

// The reference ray becomes the on-axis point for the plot; the settings the user had are
// put back, and traced again, before the redraw command records them.
int compute_longitudinal(field_plot& plot) {
  std::array<double, 5> saved;
  std::copy(ref_ray_settings, ref_ray_settings + 5, saved.begin());
  std::fill(ref_ray_settings, ref_ray_settings + 5, 0.0);
  trace_chief_ray();
  plot.finish = [saved] {
    std::copy(saved.begin(), saved.end(), ref_ray_settings);
    trace_chief_ray();
  };
  const wavelength_span span = wavelengths_of(plot.selection);
  const int n = field_sample_count();
  for (int w = span.first; w <= span.last; ++w) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    const ray_record centre = axial_ray(0, w);
    const bool centre_good = centre.error == 0 && std::fabs(centre.dir[2]) > 1e-40;
    const double s0 = centre_good ? centre.dir[1] / centre.dir[2] : 0.0;
    const double y0 = centre_good ? centre.pos[1] : 0.0;
    for (int k = 0; k < n; ++k) {
      const ray_record ray = axial_ray(1e-4 + static_cast<double>(k) / (n - 1), w);
      if (ray.error != 0) {
        plot.failed = true;
        continue;
      }
      const double m = ray.dir[1], nz = ray.dir[2], y = ray.pos[1];
      if (std::fabs(m) > 1e-40 && std::fabs(nz) > 1e-40) {
        const double slope = m / nz - s0;
        double sample = std::fabs(slope) < 1e-40 ? 0.0 : -(y - y0) / slope;
        if (afocal_mode) {
          const double d = surface_array[image_surface - 1].TH + ray.pos[2] + sample;
          if (std::fabs(d) > 1e-40) sample = 1000 / (d * lens_unit_mm);
        }
        plot.add(row, k, sample);
      } else if (std::fabs(y) > 1e-40 && !afocal_mode) {
        plot.failed = true;
      }
    }
    plot.rows.push_back(std::move(row));
  }
  return 0;
}

int plot_longitudinal_aberration() {
  field_plot plot;
  plot.code = 806;
  plot.analysis = 7;
  plot.selection = argument_int(0);
  plot.scale = argument_double(1);
  return run_field_plot(plot, compute_longitudinal, draw_wavelength_rows);
}

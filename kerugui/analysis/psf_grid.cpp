#include "analysis/psf_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/pupil_grid.h"
#include "analysis/spot_generation.h"
#include "analysis/wavefront_sampling.h"
#include "base/base.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "numerics/numerics.h"
#include "raytrace/raytrace.h"

int fft_grid_size(int n) {
  if (n <= 31) return 16;
  int size = 32;
  while (size < 4096 && size * 2 <= n) size *= 2;
  return size;
}

bool pupil_samples_across(int given, int n, int& m) {
  if (given != 0 && given < fewest_pupil_samples) {
    sink::msg_format(msg_too_few_pupil_samples, {given, fewest_pupil_samples});
    return false;
  }
  m = given == 0 || given >= n ? n / 2 : given;
  return true;
}

namespace {

// Wavelength over the image-space index: what sets the diffraction scale.
double reduced_wavelength(int k) { return wavelength_table[k].wavelength / image_space_index(k); }

int reference_wavelength(bool polychromatic, int k) {
  if (!polychromatic) return k;
  int best = -1;
  for (int i = 0; i < num_wavelengths; ++i)
    if (wavelength_table[i].weight > 0.0 && (best < 0 || reduced_wavelength(i) < reduced_wavelength(best))) best = i;
  return best < 0 ? 0 : best;
}

// Sample (r, c) times (-1)^(r + c): the transform's zero frequency then lands on the
// grid's centre.
void shift_to_centre(cplx* pupil, int n) {
  for (int r = 0; r < n; ++r)
    for (int c = (r + 1) % 2; c < n; c += 2) {
      cplx& v = pupil[static_cast<std::size_t>(r) * n + c];
      v = {-v.re, -v.im};
    }
}

// The pupil lattice of wavelength w (its footprint at_w) in a grid whose m samples span the
// reference wavelength's widest footprint d: the columns and rows, each within 1 .. n.
struct wavelength_lattice {
  int nx, ny;
};
wavelength_lattice lattice_of(int ref, double d, int w, const pupil_extent& at_w, int n, int m) {
  const double wl_ref = wavelength_table[ref].wavelength, n_ref = image_space_index(ref);
  const double s = (wl_ref * image_space_index(w) * m) / (wavelength_table[w].wavelength * d * n_ref);
  const auto lattice = [&](double width) { return std::clamp(static_cast<int>(std::floor(width * s + 0.5)), 1, n); };
  return {lattice(at_w.width_x), lattice(at_w.width_y)};
}

bool used_wavelength(bool polychromatic, int k, int w) {
  return polychromatic ? wavelength_table[w].weight > 0.0 : w == k;
}

}  // namespace

double psf_pupil_step(bool polychromatic, int k, int m) {
  const int ref = reference_wavelength(polychromatic, k);
  pupil_extent extent{};
  if (exit_pupil_extent_quietly(ref, extent) != 0) return 0.0;
  const double d = std::max(extent.width_x, extent.width_y);
  double largest = 0;
  std::vector<cplx> pupil;
  for (int w = 0; w < num_wavelengths; ++w) {
    if (!used_wavelength(polychromatic, k, w)) continue;
    pupil_extent at_w{};
    if (exit_pupil_extent_quietly(w, at_w) != 0) continue;
    const wavelength_lattice l = lattice_of(ref, d, w, at_w, largest_fft_grid, m);
    const int n = std::max(l.nx, l.ny);
    pupil.resize(static_cast<std::size_t>(n) * n);
    fill_pupil_grid(pupil.data(), w, n, l.nx, l.ny);
    largest = std::max(largest, pupil_grid_step);
  }
  return largest;
}

int build_psf_grid(double** grid, double& spacing, bool polychromatic, int k, int n, int m) {
  const int ref = reference_wavelength(polychromatic, k);
  pupil_extent extent{};
  const int measured = exit_pupil_extent_quietly(ref, extent);
  const double d = std::max(extent.width_x, extent.width_y);
  const double wl_ref = wavelength_table[ref].wavelength, n_ref = image_space_index(ref);
  spacing = (wl_ref * 0.001 / lens_unit_mm / n_ref) * m / (n * d);
  if (!afocal_mode) spacing *= std::fabs(chief_ray.ref_sphere_radius);
  std::fill(grid[0], grid[0] + static_cast<std::size_t>(n) * n, 0.0);
  auto* pupil = static_cast<cplx*>(mem_alloc(n * n, sizeof(cplx)));
  if (pupil == nullptr) return status_no_room;
  if (measured != 0) {
    mem_free(pupil);
    return measured;
  }
  double norm = 0, step = 0;
  for (int w = 0; w < num_wavelengths; ++w) {
    if (!used_wavelength(polychromatic, k, w)) continue;
    pupil_extent at_w{};
    if (exit_pupil_extent_quietly(w, at_w) != 0) {
      std::fill(grid[0], grid[0] + static_cast<std::size_t>(n) * n, 0.0);
      mem_free(pupil);
      return msg_pupil_not_measured;
    }
    const double wl = wavelength_table[w].wavelength;
    const auto [nx, ny] = lattice_of(ref, d, w, at_w, n, m);
    // One wavelength alone is its own reference: its weight only matters in a mix.
    const double weight = polychromatic ? wavelength_table[w].weight : 1.0;
    const double per_sample = static_cast<double>(m) * m / (static_cast<double>(nx) * ny);
    const double b = weight / (wl * wl) * per_sample * per_sample;
    const double a = fill_pupil_grid(pupil, w, n, nx, ny);
    step = std::max(step, pupil_grid_step);
    shift_to_centre(pupil, n);
    fft_2d(pupil, pupil, n, n, 0);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const cplx& v = pupil[static_cast<std::size_t>(r) * n + c];
        grid[r][c] += b * (v.re * v.re + v.im * v.im);
      }
    norm += b * a * a;
  }
  const double factor = std::fabs(norm) < 1e-40 ? 1.0 : 1.0 / norm;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) grid[r][c] *= factor;
  mem_free(pupil);
  report_pupil_grid_sampling(polychromatic, k, n, m, step);
  return 0;
}

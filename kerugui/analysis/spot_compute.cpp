#include "analysis/spot_compute.h"

#include <cmath>

#include "analysis/spot_generation.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

int spot_apodisation_scale(double sy, double sx, int kind, double out[2]) {
  const double g = ebr_setting;
  const double h = surface_array[0].TH;
  double ay = 1, ax = 1;
  if (std::fabs(g) > 1e-40) {
    if (std::fabs(h) * 0.1 > std::fabs(entrance_beam_radius) || cond_epxy) {
      if (kind == 2) {
        const double n0 = surface_array[0].index_after ? surface_array[0].index_after[0] : 1.0;
        const double my = (sy / n0) * (sy / n0), mx = (sx / n0) * (sx / n0);
        const double hg = (h / g) * (h / g);
        if (1.0 - my < 1e-40) {
          ay = ax = 0;
        } else {
          ay = hg * my / (1.0 - my);
          ax = 1.0 - mx < 1e-40 ? 0.0 : hg * mx / (1.0 - mx);
        }
      } else {
        ay = (sy / g) * (sy / g);
        ax = (sx / g) * (sx / g);
      }
    } else if (kind == 2) {
      if (std::fabs(object_na) < 1e-40) {
        ay = ax = 0;
      } else {
        ay = (sy / object_na) * (sy / object_na);
        ax = (sx / object_na) * (sx / object_na);
      }
    } else {
      const auto near = [&](double s) {
        const double den = (g * h) * (g * h) + (g * s) * (g * s);
        return den <= 1e-40 ? 1.0 : ((g * s) * (g * s) + (s * h) * (s * h)) / den;
      };
      ay = near(sy);
      ax = near(sx);
    }
  }
  out[0] = ay;
  out[1] = ax;
  return ay * ax == 0.0 ? msg_zero_apodisation : 0;
}

void prepare_spot_store(double grid_divisions) {
  spot_half_pupil = !extended_aperture_mode && chief_ray.fbx == 0.0 && pupil_symmetry;
  spot_grid_divisions = grid_divisions;
  reset_spot_counts();
}

int report_generator_failure(int status) {
  if (status == status_prepared) return status;
  if (status == msg_no_spot_ray_stored) sink::msg_format(status, chief_ray.fby, chief_ray.fbx, chief_ray.fbz);
  else sink::msg_format(status, {});
  return status_prepared;
}

int check_grid_divisions(double d) {
  spot_lattice lattice{};
  if (extended_aperture_mode ? d >= 0.0 && d < 1e6 : spot_lattice_for(d, lattice)) return 0;
  invalidate_spot_diagram();
  sink::msg_format(msg_no_lattice, d);
  return status_prepared;
}

namespace {

// The rays of the prepared store and their statistics, the statistics' notes unprinted.
int generate_prepared_store() {
  spot_ray_sums sums;
  const int status = generate_spot_rays(sums);
  ccl_flag_clear(flag_spot_results_valid);
  ccl_flag_clear(flag_spot_store_valid);
  if (status != 0) {
    ccl_flag_clear(flag_spot_diagram_valid);
    return report_generator_failure(status);
  }
  const byte_t output = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, 0);
  spot_statistics(sums);
  set_pref_bool(pref_output_enabled, output);
  ccl_flag_set(flag_spot_diagram_valid);
  return 0;
}

}  // namespace

int compute_spot_diagram() {
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    const int status = trace_chief_ray();
    if (status != 0) return status;
  }
  // Tracing may run command-language code (user-defined media), which replaces the running
  // call's command and arguments; they are put back before the caller reads them again.
  const ccl_call_scope saved;
  const spot_settings_record& s = spot_settings_in_force();
  if (const int status = check_grid_divisions(s.grid_divisions); status != 0) return status;
  prepare_spot_store(s.grid_divisions);
  spot_wavelength = chief_ray.wavelength;
  spot_all_wavelengths = s.polychromatic && num_wavelengths >= 2;
  spot_apodised = s.apod_kind != 0;
  if (spot_apodised && spot_apodisation_scale(s.apod_size_y, s.apod_size_x, s.apod_kind, apodization_scale) != 0) {
    invalidate_spot_diagram();
    sink::msg_format(msg_zero_apodisation, {});
    return status_prepared;
  }
  return generate_prepared_store();
}

int regenerate_spot_diagram(double grid_divisions) {
  if (const int status = check_grid_divisions(grid_divisions); status != 0) return status;
  const ccl_call_scope saved;
  prepare_spot_store(grid_divisions);
  return generate_prepared_store();
}

int ensure_spot_diagram() { return ccl_flag_test(flag_spot_diagram_valid) ? 0 : compute_spot_diagram(); }

// The operating conditions, wavelengths and weights, inside the lens block before END, and
// the spot-diagram settings after it.
#include <vector>

#include "lens/lens.h"
#include "lensfiles/lens_rows.h"

namespace {

constexpr double default_twl = 0.54607;

// "WV v v ..." while the row stays below 90 characters, then one "WV%d %s" row each.
void write_list_rows(const char* head, const char* continuation, const std::vector<double>& values) {
  std::string row = head;
  std::size_t k = 0;
  for (; k < values.size(); ++k) {
    const std::string piece = " " + row_number(values[k]);
    if (row.size() + piece.size() >= 90) break;
    row += piece;
  }
  emit_row(row);
  for (; k < values.size(); ++k) emit_row(row_text(continuation, int(k + 1), row_number(values[k]).c_str()));
}

}  // namespace

void write_operating_conditions() {
  if (afocal_mode) emit_row("AFO 1");
  if (cond_cbk) emit_row(row_text("%s %d", "CBK ", cond_cbk));
  if (cond_amo == 2) emit_row("AMO UNC ");
  if (cond_amo == 1) emit_row("AMO ANG ");
  if (ref_sphere_mode == 0) emit_row("WRSP Inf");
  else if (ref_sphere_mode != 1) emit_row("WRSP Lsf");
  if (opd_in_waves != 1) emit_row("OPDW Off");
  if (aperture_check != 1) emit_row("APCK Off");
  if (cond_epxy) emit_row("EPXY On");
  if (cond_cslv) emit_row("CSLV On");
  if (cond_nolc) emit_row("NOLC On");
  if (cond_gprt) emit_row("GPRT On");
  if (cond_grck) emit_row("GRCK On");
  static const char* const aim[] = {"RAIM Enp", nullptr, "RAIM Rrr", "RAIM Wrm", "RAIM Xrm", "RAIM Tel"};
  if (ray_aim_mode >= 0 && ray_aim_mode <= 5 && aim[ray_aim_mode]) emit_row(aim[ray_aim_mode]);
  if (cond_htnu) emit_row("HTNU On");
  if (cond_tanc != 1) emit_row("TANC On");
  if (cond_zrxr) emit_row("ZRXR On");
  if (differs(cond_twl, default_twl)) emit_value_row("TWL ", cond_twl);
  if (cond_txyc != 1) emit_row("TXYC Off");
  static const char* const units[] = {nullptr, "TTUN Rad", "TTUN Min", "TTUN Sec"};
  if (tilt_tolerance_units >= 1 && tilt_tolerance_units <= 3) emit_row(units[tilt_tolerance_units]);
  if (cond_fanr != 21) emit_row(row_text("%s %d", "FANR ", cond_fanr));
  if (differs(cond_sasd, 0.0)) emit_value_row("SASD ", cond_sasd);
  if (differs(extended_aperture_angle, 90.0)) emit_value_row("XABA ", extended_aperture_angle);
  if (cond_evza) emit_row("EVZA Rnv");
  std::vector<double> wavelengths, weights;
  for (int w = 0; w < num_wavelengths; ++w) {
    wavelengths.push_back(wavelength_table[w].wavelength);
    weights.push_back(wavelength_table[w].weight);
  }
  write_list_rows("WV", "WV%d %s", wavelengths);
  write_list_rows("WW", "WW%d %s", weights);
}

void write_spot_settings() {
  const spot_settings_record* s = spot_settings;
  if (!s) return;
  const struct {
    const char* keyword;
    double value, fallback;
  } reals[] = {{"SDAD", s->grid_divisions, 17.03},
               {"SDGX", s->apod_size_x, 1},
               {"SDGY", s->apod_size_y, 1},
               {"SDMS", s->mtf_pv_limit, 1000},
               {"SDTF", s->mtf_frequency, 25}};
  for (const auto& r : reals)
    if (differs(r.value, r.fallback)) emit_value_row(r.keyword, r.value);
  if (s->polychromatic != 1) emit_row("SDPC Off");
  if (s->apod_kind == 1) emit_row("SDAS Sps");
  if (s->apod_kind == 2) emit_row("SDAS Nap");
  if (s->sdsa) emit_row("SDSA On");
}

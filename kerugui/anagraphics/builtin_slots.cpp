#include "anagraphics/anagraphics.h"
#include "anagraphics/beam_sheet.h"
#include "anagraphics/energy_windows.h"
#include "anagraphics/ray_analysis.h"
#include "anagraphics/reports.h"
#include "anagraphics/spot_display.h"
#include "anagraphics/spread_windows.h"
#include "anagraphics/wavefront_windows.h"
#include "ccl/ccl.h"

void register_anagraphics_builtins() {
  ccl_builtin_table[67] = &fill_choice_lists_656_657;
  ccl_builtin_table[79] = &fill_choice_lists_1043_1044;
  ccl_builtin_table[80] = &fill_choice_lists_1046_1047;
  ccl_builtin_table[81] = &fill_choice_list_1048;
  ccl_builtin_table[82] = &fill_choice_lists_1052_1053;
  ccl_builtin_table[131] = &open_beam_sheet;
  ccl_builtin_table[222] = &plot_ray_fans;
  ccl_builtin_table[223] = &plot_field_curves;
  ccl_builtin_table[224] = &plot_distortion;
  ccl_builtin_table[225] = &plot_lateral_colour;
  ccl_builtin_table[226] = &plot_longitudinal_aberration;
  ccl_builtin_table[227] = &plot_energy_distribution;
  ccl_builtin_table[228] = &plot_spread_function;
  ccl_builtin_table[229] = &plot_spread_map;
  ccl_builtin_table[230] = &plot_spread_function_pts;
  ccl_builtin_table[231] = &plot_spot_display;
  ccl_builtin_table[232] = &plot_pupil_map;
  ccl_builtin_table[233] = &plot_wavefront;
  ccl_builtin_table[234] = &plot_ray_analysis;
  ccl_builtin_table[235] = &plot_spot_display_ext;
  ccl_builtin_table[236] = &plot_spread_function_ext;
  ccl_builtin_table[237] = &plot_energy_distribution_ext;
  ccl_builtin_table[238] = &plot_wavefront_ext;
  ccl_builtin_table[241] = &report_grid_maps;
  ccl_builtin_table[242] = &report_psf_maps;
  ccl_builtin_table[243] = &report_wavefront;
  ccl_builtin_table[244] = &report_ray_trace;
  ccl_builtin_table[245] = &report_spot_diagram;
  ccl_builtin_table[246] = &report_mtf;
  ccl_builtin_table[247] = &report_psf;
  ccl_builtin_table[248] = &report_graphics;
  ccl_builtin_table[249] = &plot_psf_display;
  ccl_builtin_table[250] = &plot_psf_profiles;
  ccl_builtin_table[251] = &plot_diffraction_energy;
  ccl_builtin_table[252] = &plot_lsf_ked;
  ccl_builtin_table[253] = &plot_lsf_ked_geo;
  ccl_builtin_table[254] = &plot_lsf_ked_diff;
  ccl_builtin_table[255] = &plot_energy_settings;
  ccl_builtin_table[256] = &plot_diffraction_energy_ext;
}

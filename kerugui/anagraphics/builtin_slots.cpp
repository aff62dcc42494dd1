#include "anagraphics/anagraphics.h"
#include "anagraphics/beam_sheet.h"
#include "anagraphics/energy_windows.h"
#include "anagraphics/lens_pictures.h"
#include "anagraphics/ray_analysis.h"
#include "anagraphics/reports.h"
#include "anagraphics/spot_display.h"
#include "anagraphics/spread_windows.h"
#include "anagraphics/wavefront_windows.h"
#include "ccl/ccl.h"

// Every analysis window, whichever built-in or form draws it, keeps the lens it shows.
void register_anagraphics_builtins() {
  ccl_builtin_table[67] = &fill_choice_lists_656_657;
  ccl_builtin_table[79] = &fill_choice_lists_1043_1044;
  ccl_builtin_table[80] = &fill_choice_lists_1046_1047;
  ccl_builtin_table[81] = &fill_choice_list_1048;
  ccl_builtin_table[82] = &fill_choice_lists_1052_1053;
  ccl_builtin_table[131] = &open_beam_sheet;
  ccl_builtin_table[222] = &drawn_from_lens<&plot_ray_fans, ray_picture>;
  ccl_builtin_table[223] = &drawn_from_lens<&plot_field_curves, ray_picture>;
  ccl_builtin_table[224] = &drawn_from_lens<&plot_distortion, ray_picture>;
  ccl_builtin_table[225] = &drawn_from_lens<&plot_lateral_colour, ray_picture>;
  ccl_builtin_table[226] = &drawn_from_lens<&plot_longitudinal_aberration, ray_picture>;
  ccl_builtin_table[227] = &drawn_from_lens<&plot_energy_distribution>;
  ccl_builtin_table[228] = &drawn_from_lens<&plot_spread_function>;
  ccl_builtin_table[229] = &drawn_from_lens<&plot_spread_map>;
  ccl_builtin_table[230] = &drawn_from_lens<&plot_spread_function_pts>;
  ccl_builtin_table[231] = &drawn_from_lens<&plot_spot_display>;
  ccl_builtin_table[232] = &drawn_from_lens<&plot_pupil_map>;
  ccl_builtin_table[233] = &drawn_from_lens<&plot_wavefront>;
  ccl_builtin_table[234] = &drawn_from_lens<&plot_ray_analysis>;
  ccl_builtin_table[235] = &drawn_from_lens<&plot_spot_display_ext>;
  ccl_builtin_table[236] = &drawn_from_lens<&plot_spread_function_ext>;
  ccl_builtin_table[237] = &drawn_from_lens<&plot_energy_distribution_ext>;
  ccl_builtin_table[238] = &drawn_from_lens<&plot_wavefront_ext>;
  ccl_builtin_table[241] = &drawn_from_lens<&report_grid_maps>;
  ccl_builtin_table[242] = &drawn_from_lens<&report_psf_maps>;
  ccl_builtin_table[243] = &drawn_from_lens<&report_wavefront>;
  ccl_builtin_table[244] = &drawn_from_lens<&report_ray_trace>;
  ccl_builtin_table[245] = &drawn_from_lens<&report_spot_diagram>;
  ccl_builtin_table[246] = &drawn_from_lens<&report_mtf>;
  ccl_builtin_table[247] = &drawn_from_lens<&report_psf>;
  ccl_builtin_table[248] = &drawn_from_lens<&report_graphics>;
  ccl_builtin_table[249] = &drawn_from_lens<&plot_psf_display>;
  ccl_builtin_table[250] = &drawn_from_lens<&plot_psf_profiles>;
  ccl_builtin_table[251] = &drawn_from_lens<&plot_diffraction_energy>;
  ccl_builtin_table[252] = &drawn_from_lens<&plot_lsf_ked>;
  ccl_builtin_table[253] = &drawn_from_lens<&plot_lsf_ked_geo>;
  ccl_builtin_table[254] = &drawn_from_lens<&plot_lsf_ked_diff>;
  ccl_builtin_table[255] = &drawn_from_lens<&plot_energy_settings>;
  ccl_builtin_table[256] = &drawn_from_lens<&plot_diffraction_energy_ext>;
}

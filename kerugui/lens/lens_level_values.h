// Every value of the lens that belongs to no surface and no record of its own, one at a time:
// what a copy of the whole lens takes and puts back. A value added to the lens globals that
// a lens file or an edit sets belongs here; the set-up's results, which the next set-up
// makes again, do not.
#pragma once

#include "lens/lens_globals.h"

template <typename F>
void for_each_lens_level_value(F&& value) {
  value(lens_unit_mm), value(object_height), value(field_angle), value(gaussian_image_height);
  value(lens_temperature), value(air_pressure), value(ebr_setting), value(object_na);
  value(image_axial_slope), value(image_na), value(f_number), value(entrance_beam_radius);
  value(cond_twl), value(cond_sasd), value(extended_aperture_angle), value(previous_temperature);
  value(image_surface), value(stop_surface), value(reference_surface), value(current_surface);
  value(cond_cbk), value(cond_fanr), value(num_wavelengths), value(global_coord_surface);
  value(ray_aim_mode), value(tilt_tolerance_units), value(current_wavelength);
  value(current_configuration), value(num_configurations);
  value(cond_amo), value(wide_angle_mode), value(extended_aperture_mode), value(afocal_mode);
  value(pupil_symmetry), value(rotational_symmetry), value(field_spec), value(aperture_spec);
  value(ref_sphere_mode), value(opd_in_waves), value(aperture_check);
  value(cond_epxy), value(cond_cslv), value(cond_nolc), value(cond_gprt), value(cond_grck);
  value(telecentric_mode), value(cond_htnu), value(cond_tanc), value(cond_zrxr), value(cond_txyc);
  value(cond_evza), value(chief_ray_coordinates), value(stop_surface_deleted);
  value(lens_title), value(lens_title_copy), value(lens_designer), value(lens_designer_copy);
  value(system_notes);
}

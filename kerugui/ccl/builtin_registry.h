#pragma once
// Installs the built-ins of the subsystems below the run time into the slot table. The
// wrappers live here, on the run time's side, because the ray trace and the lens database
// do not know the run time: each wrapper reads the current argument array and calls the
// subsystem's own C function.

// Slot 109 (ray-trace speed test), slot 185 (batch trace of explicit rays), and the ray and
// surface-geometry listings (slots 183 and 259).
void register_raytrace_builtins();
void register_ray_command_builtins();
// Slots 178 (catalog listing and lookup), 180 and 181 (editing the private catalog).
void register_glass_builtins();

// The general built-ins of the language: printing, scripts, strings, mathematics, arrays,
// linear algebra, splines, FFT, sorting, file slots and formatted reading.
void register_general_builtins();
// Preferences: slots 87 (set), 88 (graphics group), 90 (show), 91-93 (read), 104 and 105
// (status-bar fields).
void register_preference_builtins();
// Slots 94 (lens set-up), 97-99 and 107 (lens texts into their items) and 108 (special-data
// counts of a surface).
void register_lens_data_builtins();

#pragma once
// The ray trace's built-ins, installed into the command language's slot table at start-up.

// Slot 109 (ray-trace speed test), slot 185 (batch trace of explicit rays), and the ray and
// surface-geometry listings (slots 182-184 and 257-261).
void register_raytrace_builtins();
// The Esc poll of the speed test (the shell's; none where no key can come).
extern bool (*ray_escape_poll)();
void register_ray_command_builtins();
// Slots 94 (lens set-up), 97-99 and 107 (lens texts into their items) and 108 (special-data
// counts of a surface).
void register_lens_data_builtins();
// Hands the lens database what it measures with the ray trace: the spacers at the element
// edges that a temperature change scales (the thermal expansion's edge distances).
void install_raytrace_services();

// The ray-analysis windows: fans, field curves, distortion, lateral colour, longitudinal
// aberration, and the "Ray Analysis" command that runs any of them. Every window stores
// command 816 with its analysis number as the command that draws it again.
#pragma once

constexpr int ray_analysis_row = 816;
constexpr const char* ray_analysis_title = "Ray Analysis";

int plot_ray_fans();                 // 801, 802
int plot_field_curves();             // 803
int plot_distortion();               // 804
int plot_lateral_colour();           // 805
int plot_longitudinal_aberration();  // 806
int plot_ray_analysis();             // 816

// Removing pickups and solves, and finding the optimization variables that would conflict with
// them; none of these report anything.
#pragma once

void remove_curvature_pickup(int s);
void remove_curvature_solve(int s);
void remove_thickness_solve(int s);
void remove_thickness_pickup(int s);
void fix_aperture_pickup(int s);
void set_second_curvature(int s, double value);
void clear_second_curvature(int s);
// 1 with the variable's index when surface s has a variable of the type in configuration 0 or
// the current one; 0 otherwise. Type 5 also finds type 6 (index and dispersion).
int find_surface_variable(int s, int type, int& index);

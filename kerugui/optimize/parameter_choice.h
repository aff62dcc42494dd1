#pragma once
// A lens parameter chosen among those a surface offers (argument descriptor 1463: the
// variable types applicable to a surface and configuration), as the variables sheet and the
// slider-set sheet let the user pick one.

// The parameter by prompt (typed is null) or by the typed name: 0 with its type and
// sub-index; no_list when the surface offers none, no_match when the name is none of them,
// -3046 when the sub-index does not exist for the surface, or the prompt's status.
int choose_surface_parameter(const char* typed, int surface, int configuration, int no_list, int no_match, int& type,
                             int& sub_index);

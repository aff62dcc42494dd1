// The wavefront of the pupil handed to the command language as an n x n array (built-in
// slot 221): the spot diagram regenerated on an n-division lattice for the call, each
// stored ray's value in its lattice cell, 1e20 where no ray arrived, with the range, RMS,
// reference point and focus shift written back into the caller's variables.
#pragma once

int pupil_map_array_command();

// The index of a medium at a point, as the lens setup and the paraxial code read it.
#pragma once

// Index of the medium after a surface at a local point, for one wavelength (from 0);
// 0 on success, non-zero when the surface has no index there.
int gradient_index_at_point(int surface, int wavelength, double x, double y, double z, double& index);

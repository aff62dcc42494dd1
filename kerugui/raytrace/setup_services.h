// What the lens setup asks of the ray trace beyond the surface geometry.
#pragma once

// Index of the medium after a surface at a local point, for one wavelength (from 0);
// 0 on success, non-zero when the index cannot be given there.
int gradient_index_at_point(int surface, int wavelength, double x, double y, double z, double& index);

// The real-ray set-up of wide-angle aiming: the reference surface's solved aperture and
// the linear aiming model.
void setup_trace();

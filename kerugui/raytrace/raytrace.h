// Surface geometry and the exact ray trace as the subsystems above it see it: the lens set-up,
// the trace, the beam rays and the index at a point. The one header of raytrace that the other
// subsystems include.
#pragma once

#include "raytrace/beam_rays.h"
#include "raytrace/index_at_point.h"
#include "raytrace/lens_setup.h"
#include "raytrace/ray_batch.h"
#include "raytrace/ray_trace.h"
#include "raytrace/raytrace_builtins.h"
#include "raytrace/surface_geometry.h"

// The face of the ray trace to the kernels of other subsystems that are built twice (see
// lane_vectors.h): the lane vectors and the lanes of the measure against the chief ray. Plain
// data and lane operations only.
#pragma once

#include "raytrace/chief_measure_lanes.h"
#include "raytrace/lane_vectors.h"

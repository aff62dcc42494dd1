// The decentre and tilt record of a surface.
#pragma once

#include "lens/lens.h"

// The surface's decentre record, made with its initial values (identity rotation, DT 1, bend
// off) when it has none; null when memory runs out.
decentre_tilt_record* ensure_decentre_record(int s);

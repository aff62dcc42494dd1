#pragma once

#include "lens/surface_record.h"

// Special-data records laid out as one block each (arrays behind the fields), so that one
// free_special_record releases everything. Null when memory runs out.
asphere_record* alloc_asphere_record(int working_count, int nominal_count);
diffractive_record* alloc_diffractive_record(int working_count, int nominal_count, const char* label);
// A blank spline table of n + 1 points, all 0 (kind 14, marked changed), for a copy of a
// table of n points to fill.
table_data_record* clone_table_data(int n);
void free_special_record(void* record);

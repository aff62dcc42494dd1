// Results an analysis writes back into the variables its call passed.
#pragma once

// Writes a result into argument i (from 0) when the call passed a variable there.
void set_output_double(int i, double x);

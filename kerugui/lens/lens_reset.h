// Returns the whole lens database to its state before start-up: no preference store, no
// surface array, default lens-level values, an empty item table and the stand-in services.
#pragma once

void reset_lens_database();

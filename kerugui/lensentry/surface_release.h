// What a surface record owns: released, or copied.
#pragma once

#include "lens/lens.h"

// Frees every block the record owns (texts, lists, special records) and clears the pointers;
// borrowed arrays (indices, transmissions) are only forgotten.
void free_surface_data(surface_record& r);
// Frees the surface's gradient-medium record with its arrays; the pointer is cleared.
void free_gradient_record(surface_record& r);
// Frees the surface's profile table; the pointer is cleared.
void free_surface_table_data(surface_record& r);
// The record from, with a copy of every block it owns (borrowed arrays stay shared): false,
// with to owning nothing, when memory runs out.
bool copy_surface_data(const surface_record& from, surface_record& to);

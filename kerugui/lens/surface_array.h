// The surface array (object surface 0 to image_surface) and the tables sized with it.
#pragma once

#include <cstdint>
#include <string>

#include "lens/surface_record.h"

extern surface_record* surface_array;  // room for preference 9 + 1 records
extern std::int32_t surface_capacity;  // records allocated

// Three square work matrices (row-pointer matrices of doubles), items 356-358.
constexpr int work_matrix_count = 3;
constexpr int largest_work_matrix = 16383;  // m x m doubles stay below 2^31 bytes
extern double** work_matrices[work_matrix_count];
extern std::int32_t work_matrix_sizes[work_matrix_count];

// Byte buffer of item 133 and its recorded size.
extern char* surface_flags;
extern std::int32_t surface_flags_size;

// What the lens writer puts together when it writes rows to text rather than to a file
// (the surface clipboard): rows whole, each followed by ';'.
extern std::string lens_text_buffer;

// Start-up allocation of the surface array and the wavelength table; 0 or -10.
int alloc_lens();
// Releases the surface array, the wavelength table, the work matrices and the buffers
// (tests and shutdown).
void free_lens();
// Clears the special-data pointers of surface s without freeing anything.
void clear_surface_special(int s);
// Gives a record the values of a surface of a new lens (the object surface differs).
// Owned special data must have been released before: the pointers are only cleared.
void reset_surface_record(surface_record& rec, bool object_surface);

// Every surface record and every lens-level value as a new lens has them.
void reset_new_lens_data();

int alloc_work_matrices();
int resize_work_matrix(int k, int m);
int resize_surface_flags(int n);
char* clear_surface_flags();

int lens_is_plain();
int surface_is_dummy(const surface_record& rec, int s);

void copy_asphere_coefficients(asphere_record& asph, surface_record& rec);
void copy_doe_coefficients(surface_record& rec);
// c(n, k) of the radial Zernike polynomial in powers of the squared radius; n, k <= 20.
double zernike_radial_coefficient(int n, int k);

// Twiddle factors of the radix-4 steps of the FFT, computed once for each length and kept.
#pragma once

// For the step that joins four transforms of length quarter into one of length 4 quarter:
// w^k, w^2k and w^3k for k = 0 .. quarter - 1, w = exp(+2 pi i / (4 quarter)), as six
// doubles per k (real and imaginary part of each). quarter is a power of two; the table
// lives as long as the program and may be read from any thread.
const double* fft_twiddles(int quarter);

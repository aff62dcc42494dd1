// The 2-D transform behind fft_2d, built twice from one source (fft_lanes_body.h): once for
// any x86-64 processor and once for processors with AVX2. Both do the same arithmetic in the
// same order, so they give the same bits; fft_2d picks the faster one the processor runs.
#pragma once

#include "numerics/numerics.h"

// Both sizes are powers of two; src may equal dst.
void fft_2d_baseline(const cplx* src, cplx* dst, int rows, int cols, bool inverse);
void fft_2d_avx2(const cplx* src, cplx* dst, int rows, int cols, bool inverse);

bool fft_avx2_available();

// The FFT proper, included inside an unnamed namespace by fft_lanes_baseline.cpp and
// fft_lanes_avx2.cpp, each compiling it for its own instruction set (the standard headers
// it uses are included before, outside that namespace).
//
// Four one-dimensional transforms run side by side, one in each lane: an element holds
// the real parts of the four in one vector and their imaginary parts in another, so every
// butterfly is plain vector arithmetic with its twiddle broadcast to all lanes. The rows
// pass takes four rows at a time, the columns pass blocks of adjacent columns four at a
// time; each block is gathered into a contiguous work array in bit-reversed order (which
// also keeps the power-of-two stride of the columns out of the butterflies' cache sets),
// transformed there by radix-4 steps, and written back in natural order.
//
// The kernel computes the exp(+2 pi i jk/N) transform. The inverse one is its conjugate
// under the exchange of real and imaginary parts, which costs nothing here: the inverse
// gathers the input with the two parts exchanged and writes the result back exchanged.

using lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr int width = 4;
// Batches of columns the columns pass takes in one visit of the rows.
constexpr int block_batches = 4;

struct alignas(64) element {
  lanes re;
  lanes im;
};

[[gnu::always_inline]] inline lanes load_pair(const cplx* p) {
  lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void store_pair(cplx* p, lanes v) { std::memcpy(p, &v, sizeof v); }

// (a0 a1 a2 a3), (b0 b1 b2 b3) -> (a0 b0 a2 b2) and (a1 b1 a3 b3): the real and the imaginary
// parts of two complex pairs, or the inverse.
[[gnu::always_inline]] inline lanes evens(lanes a, lanes b) { return __builtin_shufflevector(a, b, 0, 4, 2, 6); }
[[gnu::always_inline]] inline lanes odds(lanes a, lanes b) { return __builtin_shufflevector(a, b, 1, 5, 3, 7); }
// (a0 a1 a2 a3), (b0 b1 b2 b3) -> (a0 a1 b0 b1) and (a2 a3 b2 b3).
[[gnu::always_inline]] inline lanes lows(lanes a, lanes b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
[[gnu::always_inline]] inline lanes highs(lanes a, lanes b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7); }

[[gnu::always_inline]] inline element make(lanes re, lanes im, bool exchange) {
  return exchange ? element{im, re} : element{re, im};
}

// Given r, the bit reversal of an index below n, the reversal of the next index.
[[gnu::always_inline]] inline int next_reversed(int r, int n) {
  int bit = n >> 1;
  while (r & bit) {
    r ^= bit;
    bit >>= 1;
  }
  return r | bit;
}

[[gnu::always_inline]] inline element times(const element& x, const double* w) {
  return {x.re * w[0] - x.im * w[1], x.re * w[1] + x.im * w[0]};
}

void radix2_step(element* x, int n) {
  for (int k = 0; k < n; k += 2) {
    const element a = x[k], b = x[k + 1];
    x[k] = {a.re + b.re, a.im + b.im};
    x[k + 1] = {a.re - b.re, a.im - b.im};
  }
}

// The four-point butterfly on p[0], p[q], p[2q], p[3q], whose last three are already
// turned by their twiddles. In bit-reversed order the four quarters of a block are the
// transforms of the indices of residue 0, 2, 1 and 3 modulo 4.
[[gnu::always_inline]] inline void butterfly4(element* p, int q, const element& a, const element& r2, const element& r1,
                                              const element& r3) {
  const lanes s0r = a.re + r2.re, s0i = a.im + r2.im;
  const lanes s1r = a.re - r2.re, s1i = a.im - r2.im;
  const lanes t0r = r1.re + r3.re, t0i = r1.im + r3.im;
  const lanes t1r = r1.re - r3.re, t1i = r1.im - r3.im;
  p[0] = {s0r + t0r, s0i + t0i};
  p[2 * q] = {s0r - t0r, s0i - t0i};
  p[q] = {s1r - t1i, s1i + t1r};
  p[3 * q] = {s1r + t1i, s1i - t1r};
}

void first_radix4_step(element* x, int n) {
  for (int b = 0; b < n; b += 4) butterfly4(x + b, 1, x[b], x[b + 1], x[b + 2], x[b + 3]);
}

void radix4_step(element* x, int n, int quarter, const double* twiddles) {
  for (int b = 0; b < n; b += 4 * quarter)
    for (int k = 0; k < quarter; ++k) {
      element* p = x + b + k;
      const double* w = twiddles + 6 * k;
      butterfly4(p, quarter, p[0], times(p[quarter], w + 2), times(p[2 * quarter], w), times(p[3 * quarter], w + 4));
    }
}

// Elements the steps work through while they stay in the first-level cache (32 kB).
constexpr int cache_elements = 512;

// The transforms of length n in place, from bit-reversed to natural order. The early
// steps only combine elements within blocks, so they run block by block while a block is
// in cache: blocks of the longest length the same sequence of steps reaches within
// cache_elements, which keeps the arithmetic that of the plain order.
void transform(element* x, int n) {
  const bool odd = std::countr_zero(static_cast<unsigned>(n)) % 2 == 1;
  int block = odd ? 2 : 1;
  while (4 * block <= std::min(n, cache_elements)) block *= 4;
  for (element* b = x; b < x + n; b += block) {
    if (odd) radix2_step(b, block);
    else if (block >= 4) first_radix4_step(b, block);
    for (int quarter = odd ? 2 : 4; 4 * quarter <= block; quarter *= 4)
      radix4_step(b, block, quarter, fft_twiddles(quarter));
  }
  for (int quarter = block; 4 * quarter <= n; quarter *= 4) radix4_step(x, n, quarter, fft_twiddles(quarter));
}

// Any block, lane by lane: sequence l, index j is at first[l lane_step + j index_step].
// Lanes beyond count are zero.
void gather_lanes(element* x, const cplx* first, std::ptrdiff_t lane_step, std::ptrdiff_t index_step, int n, int count,
                  bool exchange) {
  for (int j = 0, r = 0; j < n; ++j, r = next_reversed(r, n)) {
    lanes re{}, im{};
    for (int l = 0; l < count; ++l) {
      const cplx& v = first[l * lane_step + j * index_step];
      re[l] = v.re;
      im[l] = v.im;
    }
    x[r] = make(re, im, exchange);
  }
}

void scatter_lanes(const element* x, cplx* first, std::ptrdiff_t lane_step, std::ptrdiff_t index_step, int n, int count,
                   bool exchange, double scale) {
  for (int j = 0; j < n; ++j) {
    const element e = make(x[j].re * scale, x[j].im * scale, exchange);
    for (int l = 0; l < count; ++l) first[l * lane_step + j * index_step] = {e.re[l], e.im[l]};
  }
}

// Four whole rows of n >= 2 elements, two columns at a time.
void gather_rows(element* x, const cplx* row, std::ptrdiff_t stride, int n, bool exchange) {
  const int half = n / 2;
  for (int j = 0, r = 0; j < n; j += 2, r = next_reversed(r, half)) {
    const lanes v0 = load_pair(row + j), v1 = load_pair(row + stride + j);
    const lanes v2 = load_pair(row + 2 * stride + j), v3 = load_pair(row + 3 * stride + j);
    const lanes re01 = evens(v0, v1), im01 = odds(v0, v1), re23 = evens(v2, v3), im23 = odds(v2, v3);
    x[r] = make(lows(re01, re23), lows(im01, im23), exchange);
    x[r + half] = make(highs(re01, re23), highs(im01, im23), exchange);
  }
}

void scatter_rows(const element* x, cplx* row, std::ptrdiff_t stride, int n) {
  for (int j = 0; j < n; j += 2) {
    const element a = x[j], b = x[j + 1];
    const lanes re01 = lows(a.re, b.re), re23 = highs(a.re, b.re), im01 = lows(a.im, b.im), im23 = highs(a.im, b.im);
    store_pair(row + j, evens(re01, im01));
    store_pair(row + stride + j, odds(re01, im01));
    store_pair(row + 2 * stride + j, evens(re23, im23));
    store_pair(row + 3 * stride + j, odds(re23, im23));
  }
}

// A block of 4 batches adjacent columns of n rows, batch b into x + b n; the lanes of a
// batch hold its columns 0, 2, 1, 3. Several batches per row make the strided visits of
// the rows fewer and each a run of whole cache lines.
void gather_columns(element* x, const cplx* top, std::ptrdiff_t stride, int n, int batches) {
  for (int i = 0, r = 0; i < n; ++i, r = next_reversed(r, n))
    for (int b = 0; b < batches; ++b) {
      const cplx* p = top + i * stride + width * b;
      const lanes v0 = load_pair(p), v1 = load_pair(p + 2);
      x[b * n + r] = {evens(v0, v1), odds(v0, v1)};
    }
}

void scatter_columns(const element* x, cplx* top, std::ptrdiff_t stride, int n, int batches, bool exchange,
                     double scale) {
  for (int i = 0; i < n; ++i)
    for (int b = 0; b < batches; ++b) {
      const element e = make(x[b * n + i].re * scale, x[b * n + i].im * scale, exchange);
      cplx* p = top + i * stride + width * b;
      store_pair(p, evens(e.re, e.im));
      store_pair(p + 2, odds(e.re, e.im));
    }
}

void fft_2d_lanes(const cplx* src, cplx* dst, int rows, int cols, bool inverse) {
  thread_local std::vector<element> work;
  const int column_batches = std::clamp(cols / width, 1, block_batches);
  const auto needed = static_cast<std::size_t>(std::max(cols, column_batches * rows));
  if (work.size() < needed) work.resize(needed);
  element* x = work.data();
  const auto stride = static_cast<std::ptrdiff_t>(cols);

  for (int r0 = 0; r0 < rows; r0 += width) {
    const int count = std::min(width, rows - r0);
    const cplx* from = src + r0 * stride;
    cplx* to = dst + r0 * stride;
    if (count == width && cols >= 2) gather_rows(x, from, stride, cols, inverse);
    else gather_lanes(x, from, stride, 1, cols, count, inverse);
    transform(x, cols);
    if (count == width && cols >= 2) scatter_rows(x, to, stride, cols);
    else scatter_lanes(x, to, stride, 1, cols, count, false, 1.0);
  }

  // The inverse's division by rows x cols, a power of two, is exact as a product.
  const double scale = inverse ? 1.0 / (static_cast<double>(rows) * cols) : 1.0;
  for (int c0 = 0; c0 < cols; c0 += block_batches * width) {
    const int count = std::min(block_batches * width, cols - c0);
    if (count < width) {
      gather_lanes(x, dst + c0, 1, stride, rows, count, false);
      transform(x, rows);
      scatter_lanes(x, dst + c0, 1, stride, rows, count, inverse, scale);
      continue;
    }
    const int batches = count / width;
    gather_columns(x, dst + c0, stride, rows, batches);
    for (int b = 0; b < batches; ++b) transform(x + b * rows, rows);
    scatter_columns(x, dst + c0, stride, rows, batches, inverse, scale);
  }
}

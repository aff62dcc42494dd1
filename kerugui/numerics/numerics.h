// The numerical kit shared by the lens, analysis and optimization code: matrix products and
// linear solvers, complex arithmetic and the 2-D FFT, special functions, interpolation,
// random numbers, sorting and rounding. Matrices are row-pointer matrices of doubles made
// with alloc_matrix (numerics/memory.h), indices from 0.
#pragma once

#include "numerics/memory.h"

#include <cstdint>
#include <string>

// ---- Matrix products (the output must not overlap the inputs) ----
void mat_vec_mul(double** A, const double* x, double* y, int n, int m);    // y = A x, A n x m
void mat_t_vec_mul(double** A, const double* x, double* y, int k, int n);  // y = A^T x, A k x n
void mat_copy(double** A, double** B, int n, int m);                       // B = A, n x m
void mat_mul(double** A, double** B, double** C, int n, int k, int m);     // C = A B
void mat_t_mat(double** A, double** C, int k, int n);                      // C = A^T A
void mat_mat_t(double** A, double** C, int n, int k);                      // C = A A^T
double vec_dot(const double* a, const double* b, int n);

// ---- Linear solvers ----
// One factorization is current at a time, kept in a static workspace that only grows.
// keep = 1 factors a copy; keep = 0 factors A in place and A must stay valid until the next
// decomposition. Results: 0 success, 1 singular or bad size, -1 out of memory.
int lu_decompose(double** A, int n, int keep);
void lu_solve(const double* b, double* x);  // b may be x; nothing without LU
void lu_invert(double** Ainv);              // n x n; nothing without LU
// A = U diag(w) V^T of an m x n matrix; with keep = 0, A becomes U and needs max(m, n) rows.
int svd_decompose(double** A, int m, int n, int keep);
// Least squares with every singular value not above threshold dropped (0 means 1e-6 times
// the largest). Returns the smallest singular value used (the largest when none was), or
// 0 with x untouched when no decomposition is current.
double svd_solve(double threshold, const double* b, double* x);
int cholesky_decompose(double** A, int n, int keep);  // A symmetric positive definite
void cholesky_solve(const double* b, double* x);
void solver_free();

// ---- Complex arithmetic ----
struct cplx {
  double re;
  double im;
};
cplx cplx_make(double re, double im);
cplx cplx_add(cplx a, cplx b);
cplx cplx_sub(cplx a, cplx b);
cplx cplx_mul(cplx a, cplx b);
cplx cplx_conj(cplx a);
cplx cplx_scale(double x, cplx a);
cplx cplx_div(cplx a, cplx b);  // NaN + NaN i when b is 0 + 0i
cplx cplx_sqrt(cplx z);         // principal root
double cplx_abs(cplx z);
// C = A B for complex row-pointer matrices, A n x k, B k x m.
void cplx_mat_mul(cplx** A, cplx** B, cplx** C, int n, int k, int m);

// ---- 2-D FFT ----
constexpr int fft_bad_size = -1;
// Transforms a rows x cols row-major grid in dst (src copied there first when it differs).
// inverse = 0: kernel exp(+2 pi i jk/N), unscaled; otherwise exp(-2 pi i jk/N) and every
// element divided by rows x cols. Both sizes must be powers of two: otherwise nothing is
// touched and fft_bad_size is returned; 0 on success.
int fft_2d(const cplx* src, cplx* dst, int rows, int cols, int inverse);

// ---- Special functions ----
double bessel_k0(double x);     // K0(x) for x > 0, to about 2e-7 relative
double log_gamma(double x);     // ln Gamma(x) for x > 0, to about 2e-10
double factorial(int n);        // n!, n >= 0
double binomial(int n, int k);  // n over k, 0 <= k <= n
// Carlson's symmetric integrals R_F and R_D (arguments not negative, at most one zero),
// and through them the incomplete elliptic integrals of the first and second kind in
// Legendre's form, 0 <= phi <= pi/2, k sin(phi) <= 1.
double carlson_rf(double x, double y, double z);
double carlson_rd(double x, double y, double z);
double elliptic_f(double phi, double k);
double elliptic_e(double phi, double k);

// ---- One-dimensional minimisation ----
struct min_bracket {
  double a, b, c;  // b between a and c, f(b) below f(a) and f(c)
  double fa, fb, fc;
};
min_bracket bracket_minimum(double (*f)(double), double a, double b);
// Brent's method within a bracket; writes the abscissa of the minimum to xmin and returns
// the minimum value. After 100 iterations it stops, printing a note when verbose is set.
double minimize_brent(double (*f)(double), const min_bracket& br, double tol, double* xmin, bool verbose);
// Bracket from (a, b), then Brent's method at tolerance 2e-4.
double minimize_1d(double (*f)(double), double a, double b, double* xmin, bool verbose);

// ---- Polynomial roots ----
// Refines x towards a root of sum a[i] z^i (degree m) by Laguerre's method; returns the
// number of iterations, or -1 when it does not converge.
int laguerre_root(const cplx* a, int m, cplx* x);
// All m roots of the polynomial of degree m with complex coefficients a[0..m], by deflation
// and, when polish is set, refinement in the full polynomial. 0, -1 without convergence,
// -10 without memory.
int poly_roots(const cplx* a, int m, cplx* roots, bool polish);

// ---- Interpolation ----
// Value at x of the polynomial through n points, by Neville's scheme. 0; -1 for n < 2 or
// two equal abscissae; -10 without memory.
int poly_interp(const double* xa, const double* ya, int n, double x, double* y);
// The current spline through m points of strictly increasing x. 0; -192 bad points;
// -10 without memory. A failure leaves no spline.
int spline_setup(const double* x, const double* y, int m);
// Value and slope of the current spline at x (end values, slope 0, outside). 0; -193 when
// no spline is set up.
int spline_eval_deriv(double x, double* value, double* slope);
// Bicubic interpolation in one cell from the values, gradients and cross derivatives at
// its corners, numbered counter-clockwise from (x1l, x2l). 0; -213 for a cell of zero width.
int bicubic_interp(const double y[4], const double y1[4], const double y2[4], const double y12[4], double x1l,
                   double x1u, double x2l, double x2u, double x1, double x2, double* value, double* grad1,
                   double* grad2);

// ---- Random numbers ----
// seed < 0: restart from the fixed seed when the marker file exists, else from the clock;
// seed > 0: restart from that seed; 0: continue.
std::int32_t rand_next(std::int32_t seed);  // 1 .. 2147483646
double rand_uniform(std::int32_t seed);     // strictly between 0 and 1
double rand_gauss(std::int32_t seed);       // mean 0, variance 1
// The file whose presence makes a fresh start of the generator repeatable.
std::wstring rand_seed_marker_path();

// ---- Sorting ----
void heap_sort_indices(int (*compare)(std::int16_t, std::int16_t), std::int16_t* items, int n);
// Stable reorder of payload by ascending keys compared as unsigned; keys unchanged.
// 0, or -10 without memory (payload then unchanged).
int radix_sort_pairs(const std::int32_t* keys, std::int32_t* payload, int n);

// ---- Rounding and case ----
double round_significant(double value, int digits);  // digits clamped to 1 .. 24
char* lower_case_in_place(char* s);
char* upper_case_in_place(char* s);

// Empties every workspace and restarts the generator state, as at program start.
void numerics_reset();

// Fifth-order aberration coefficients of one surface: intrinsic parts from its own paraxial
// ray data, induced parts from the third-order sums of the surfaces before it, and the
// contributions of a fourth- and sixth-order aspheric deformation.
#include <algorithm>
#include <cmath>

#include "base/base.h"
#include "lens/lens.h"
#include "paraxial/aberration_sums.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_media.h"

namespace {

using paraxial_detail::tiny;

constexpr int msg_intrinsic = -2153;
constexpr int msg_induced = -2154;
constexpr int msg_sum_block = -2156;

paraxial_trace_record& st = paraxial_trace_state;

// 1/H; 0 without field, so that a lens without field lists 0 instead of inf or NaN.
double inverse_invariant() {
  const double H = st.lagrange_invariant;
  return std::fabs(H) < tiny ? 0.0 : 1.0 / H;
}

void induced_parts(double J[12], double h) {
  const third_order_set& S = st.previous_sums;
  const third_order_set& t = st.surface.terms;
  const double SA = t.sa, CO = t.co, AS = t.as, DI = t.di, PE = t.pe;
  J[0] = (3 * h / 2) * (S.sa * CO - S.pdi * SA);
  J[1] = (h / 2) * ((2 * AS + PE) * S.sa + 2 * (2 * S.co - S.pdi) * CO - (S.pe + 4 * S.pas) * SA);
  J[2] = (h / 2) * (S.sa * DI + (2 * S.co - S.pdi) * (AS + PE) + (S.pe + 3 * S.as - 2 * S.pas) * CO - 3 * S.pco * SA);
  J[3] = h * (3 * S.co * DI + (3 * S.as - S.pas + S.pe) * (PE + 3 * AS) - (S.pe + S.as) * AS + (S.di - 8 * S.pco) * CO -
              SA * S.psa);
  J[4] = (h / 2) *
         (3 * S.co * DI - (S.pe + S.pas) * (AS + PE) + 2 * (S.as - S.pas) * AS + (S.di - 2 * S.pco) * CO - SA * S.psa);
  J[5] = (h / 2) * (S.co * DI + (3 * S.as - S.pas + S.pe) * (AS + PE) + (S.pe + S.as) * AS + (S.di - 4 * S.pco) * CO -
                    SA * S.psa);
  J[6] = (h / 4) * ((4 * S.as + S.pe) * DI - PE * S.pco + 2 * (S.di - 2 * S.pco) * AS - 2 * CO * S.psa);
  J[7] = (h / 4) * ((S.pe - 2 * S.as) * DI + (4 * S.di - S.pco) * PE + 2 * AS * (S.pco + S.di) - 2 * CO * S.psa);
  J[8] = (h / 2) * ((4 * AS + PE) * S.sa + (5 * S.co - 4 * S.pdi) * CO - (2 * S.pe + 5 * S.pas) * SA);
  J[9] = h * ((4 * S.co - S.pdi) * AS + S.sa * DI + (S.as - 4 * S.pas - 2 * S.pe) * CO - SA * S.pco);
  J[10] = 2 * h * ((PE + 2 * AS) * S.co + (S.as - 2 * S.pas) * CO - SA * S.pco);
  J[11] = (h / 2) * (3 * S.di * DI - (PE + 3 * AS) * S.psa);
}

struct auxiliaries {
  double nu, alpha, beta, Aw, Az, AB;
};

// Intrinsic parts I1-I12 and the first part of C13; returns what sigma 13 needs again.
auxiliaries intrinsic_parts(double I[12], double& C13) {
  const surface_working_values& v = st.surface;
  const double y = st.y, u = st.u, ua = st.u_after, i = st.i, ia = v.i_after;
  const double yb = st.ybar, ub = st.ubar, uba = st.ubar_after, ib = st.ibar, iba = v.ibar_after;
  const double K = v.K;
  auxiliaries a;
  a.nu = v.n_before * v.q / 8;
  const double nu = a.nu;
  a.alpha = ((ia - u) * (ia + u) - (ua - u) * (i - u)) / 4;
  a.beta = 1.5 * a.alpha * K * i;
  a.Aw = 3 * i * ia + 2 * ua * ua - 3 * u * u;
  const double Ay = 3 * i * iba + 2 * ua * uba - 3 * u * ub;
  a.Az = (3 * u - ua) * i;
  const double AA = (2 * u - ua) * ib + i * ub;
  a.AB = (K / 4) * (ib * a.Aw + i * Ay - uba * a.Az - ua * AA);
  const double AD = (ib - ub) * i * yb + (uba + ub) * ib * y;
  const double AE = 3 * ib * iba + 2 * uba * uba - 3 * ub * ub;
  const double AF = u * yb * (ib - ub) - iba * y * (uba + ub);
  const double Ah = (3 * ub - uba) * ib;
  const double AG = nu * (AD * AE + AF * Ah);
  const double AJ = (ua + i) * y;
  const double AK = 2 * nu * (Ay * AD + AA * AF + AJ * (ib * AE - uba * Ah));
  const double AY = (K / 2) * (ib * Ay - uba * AA);
  const double AL = nu * (AD * a.Aw + AF * a.Az + AJ * (i * AE - ua * Ah));
  I[0] = 2 * a.beta * i;
  I[1] = i * a.AB;
  I[2] = 2 * i * AL;
  I[3] = 2 * ib * AY + 2 * i * AK;
  I[4] = 2 * ib * AL;
  I[5] = i * AK;
  I[6] = ib * AK / 2;
  I[7] = 2 * i * AG - ib * AK / 2;
  I[8] = 2 * a.beta * ib + i * a.AB;
  I[9] = 2 * ib * a.AB;
  I[10] = 2 * i * AY;
  I[11] = 2 * ib * AG;
  C13 = 2 * i * nu * (a.Aw * (ib * y * (i - u) + i * yb * (u + ua)) + a.Az * (ub * y * (i - u) - ia * yb * (u + ua)));
  return a;
}

// The deformation's share of the intrinsic parts and of C13.
void aspheric_parts(double I[12], double& C13) {
  surface_working_values& v = st.surface;
  fifth_order_record& f = st.fifth;
  const double y = st.y, ua = st.u_after, i = st.i, ia = v.i_after;
  const double yb = st.ybar, uba = st.ubar_after, ib = st.ibar, iba = v.ibar_after;
  const double c = v.c, r = v.ratio, O = v.O, dn = v.dn;
  const double n_after = v.n_before / r;
  f.c2 = c * c;
  f.c3 = f.c2 * c;
  f.E6 = 12 * v.A6 + 0.75 * f.c2 * (f.c3 * v.CC * (v.CC + 2) - 2 * v.D4);
  const double E6 = f.E6;
  const double Q = 0.75 * ia + ua * (2 * r - 1) / 2;
  const double Pp = r * st.lagrange_invariant / n_after;
  const double X = y * dn * E6 - (3 * ia - 5 * ua) * c * O / 4;
  const double Bb = ((ua - i) * ua + (3 * ia - ua) * i) * O / 2;
  const double Yv = y * X + Bb;
  const double y2 = y * y, y3 = y2 * y, y4 = y3 * y, yb2 = yb * yb, yb3 = yb2 * yb;
  const double R1 = 2 * Q * v.O3 + O * y3 * Pp / 2;
  const double bh = (ua * (uba - ib) + i * (3 * iba - uba)) * O + 2 * yb * X;
  const double bi = yb * y2 * Yv + y3 * bh / 2;
  const double S1 = 2 * Q * v.O2 + yb * y2 * O * Pp;
  const double X2 = (uba * (uba - ib) + (3 * iba - uba) * ib) * y * O / 2 + X * yb2;
  const double Y2 = y * yb2 * Yv + y2 * X2;
  const double bm = 2 * yb * y2 * bh;
  const double Z1 = 2 * Q * v.O1 + 1.5 * O * y * yb2 * Pp;
  const double bh2 = y * yb2 * bh / 2 + yb * y * X2;
  const double Q1 = Q * v.O0 + O * yb3 * Pp;
  I[0] += i * v.O4 * Q + y4 * Yv;
  const double g2 = i * R1 + y * bi;
  I[1] += g2;
  I[8] += v.O4 * Q * ib + g2 + y3 * Yv * yb;
  I[9] += 2 * (R1 * ib + bi * yb);
  I[2] += i * S1 + y * Y2;
  I[10] += 2 * i * S1 + y * bm;
  I[4] += S1 * ib + Y2 * yb;
  const double g6 = i * Z1 + y * bh2;
  I[5] += g6;
  I[3] += 2 * S1 * ib + bm * yb + 2 * g6;
  const double g7 = (Z1 * ib + bh2 * yb) / 2;
  I[6] += g7;
  I[7] += i * Q1 + y * X2 * yb2 - g7;
  I[11] += Q1 * ib + yb * X2 * yb2;
  C13 += (0.75 * iba + uba * (2 * r - 1) / 2) * v.O4 * i - y2 * O * y * Pp * i +
         y * y2 * (Bb * yb + (dn * E6 * yb - c * O * (3 * iba - 5 * uba) / 4) * y2);
  f.OQ = v.O4 * Q;
}

// The seventh-order-like coefficient of listing kind 7, from the sums before this surface.
double sigma13(const auxiliaries& a, double h, double sum_T1, double sum_C13) {
  const surface_working_values& v = st.surface;
  const fifth_order_record& f = st.fifth;
  const third_order_set& S = st.previous_sums;
  const third_order_set& t = v.terms;
  const double y = st.y, u = st.u, ua = st.u_after, i = st.i, ia = v.i_after, ib = st.ibar;
  const double K = v.K, c = v.c, r = v.ratio, n = v.n_before;
  double sigma = i * i * K * (10 * a.alpha * a.alpha + K * i * c * (2 * ua - 5 * u) / (8 * n)) +
                 (h / 2) * ((h / 2) * S.sa * S.sa * (3 * t.as + t.pe) + 3 * (sum_T1 - h * S.sa * S.pdi) * t.co +
                            3 * ((h / 2) * S.pdi * S.pdi - sum_C13) * t.sa) +
                 (h / 2) * (2 * S.sa * (ib * a.beta + a.AB * i) - 10 * S.pdi * i * a.beta);
  if (st.aspheric_surface) {
    const double D4 = v.D4, CC = v.CC, E6 = f.E6, dn = v.dn;
    const double y2 = y * y, y4 = y2 * y2;
    const double W7 =
        y4 * y *
        ((16 * v.A8 +
          (-6 * c * D4 * D4 + c * c * (5 * c * c * (c * c * c * CC * (CC * CC + 3 * CC + 3) - 3 * D4) - 12 * E6)) / 8) *
             y2 +
         c * E6 * y * (i + 5 * u) / 3 + c * c * D4 * ((i + 5 * u) * i - (i - 5 * u) * u) / 8 + D4 * D4 * y * i / 4);
    sigma += i * y4 * dn *
                 (E6 * y2 * (4 * ia + 3 * ua * (2 * r - 1)) / 6 +
                  (D4 / 8) * (D4 * y2 * y * (2 * r * (r - 1) + 1) +
                              c * y * (4 * c * y * (u + i) + (5 * (2 * ua + i) + ia) * ia) +
                              ua * r * (3 * i * i - 10 * u * u + ia * (4 * (2 * ua + i + ia) + i)))) +
             y * (W7 * dn + (D4 * y2 * (2 * a.beta + f.OQ) + y2 * y * (y * E6 + c * D4 * (3 * u + i) / 4) * K * i) / 2);
  }
  return sigma;
}

// A term that cancels exactly leaves a rounding residue (-4.5e-20 beside terms of 1e-3): a
// value below what the row's doubles resolve, 1e-12 of its largest, or below 1e-15 lens units,
// prints as 0.
void print_six(double a, double b, double c, double d, double e, double f) {
  const double s = st.aberration_scale;
  double row[6] = {s * a, s * b, s * c, s * d, s * e, s * f};
  double largest = 0;
  for (double v : row) largest = std::max(largest, std::fabs(v));
  const double resolved = std::max(1e-12 * largest, 1e-15);
  for (double& v : row)
    if (std::fabs(v) < resolved) v = 0;
  for (int i = 0; i < 5; ++i) print_real_field(row[i]);
  print_real_line(row[5]);
}

// The four rows of listing kind 5 for intrinsic parts I and induced parts J.
void print_split_rows(const double I[12], const double J[12]) {
  sink::msg_print(msg_intrinsic);
  print_six(I[0], I[1], I[2], I[3] / 2 + I[4], I[5], I[6] + I[7]);
  sink::print_blanks(3);
  sink::msg_print(msg_induced);
  print_six(J[0], J[1], J[2], J[3] / 2 + J[4], J[5], J[6] + J[7]);
  sink::print_blanks(3);
  sink::msg_print(msg_intrinsic);
  print_six(I[8], I[9] + I[2], I[10], I[3] / 2, 5 * I[6] + I[7], I[11]);
  sink::print_blanks(3);
  sink::msg_print(msg_induced);
  print_six(J[8], J[9] + J[2], J[10], J[3] / 2, 5 * J[6] + J[7], J[11]);
}

// The rows of kinds 6 and 7 after the surface number or the sum label.
void print_total_rows(const double T[12], double sigma) {
  if (st.listing_kind == 7) {
    print_six(T[0], T[1], T[6], T[7], T[11], sigma);
    return;
  }
  print_six(T[0], T[1], T[2], T[3] / 2 + T[4], T[5], T[6] + T[7]);
  sink::print_blanks(4);
  print_six(T[8], T[9] + T[2], T[10], T[3] / 2, 5 * T[6] + T[7], T[11]);
}

}  // namespace

void fifth_order_terms(int s, int previous) {
  fifth_order_record& f = st.fifth;
  const double h = inverse_invariant();
  induced_parts(f.J, h);
  const auxiliaries a = intrinsic_parts(f.I, f.C13);
  f.C13 += (h / 2) * ((st.surface.terms.pe + 3 * st.surface.terms.pas) * st.previous_sums.sa -
                      3 * st.previous_sums.pdi * st.surface.terms.pdi);
  if (st.aspheric_surface) aspheric_parts(f.I, f.C13);
  const double sum_T1_before = f.sum_T[0], sum_C13_before = f.sum_C13;
  for (int k = 0; k < 12; ++k) {
    f.T[k] = f.I[k] + f.J[k];
    f.sum_T[k] += f.T[k];
  }
  f.sum_C13 += f.C13;
  if (st.listing_kind == 5) {
    for (int k = 0; k < 12; ++k) {
      f.sum_I[k] += f.I[k];
      f.sum_J[k] += f.J[k];
    }
  }
  f.sigma13 = 0;
  if (st.listing_kind == 7) {
    f.sigma13 = sigma13(a, h, sum_T1_before, sum_C13_before);
    f.sum_sigma13 += f.sigma13;
  }
  if (!row_printed(s)) return;
  if (st.listing_kind == 5) {
    if (s > st.print_first_surface && s > 0) sink::print_newline();
    sink::print_int3(s);
    print_split_rows(f.I, f.J);
    return;
  }
  element_gap(s, previous);
  sink::print_int3(s);
  sink::print_blanks(1);
  print_total_rows(f.T, f.sigma13);
}

void print_fifth_order_sums(int previous) {
  const fifth_order_record& f = st.fifth;
  if (st.listing_kind == 5) {
    if (image_surface > st.print_first_surface && image_surface > 0) sink::print_newline();
    sink::msg_print(msg_sum_block);
    print_split_rows(f.sum_I, f.sum_J);
    return;
  }
  element_gap(image_surface, previous);
  sink::msg_print(msg_sum_label);
  print_total_rows(f.sum_T, f.sum_sigma13);
}

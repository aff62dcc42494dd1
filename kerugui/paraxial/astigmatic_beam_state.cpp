#include "paraxial/astigmatic_beam_state.h"

#include <cmath>
#include <numbers>

#include "lens/lens.h"
#include "numerics/numerics.h"

astig_beam_record astig_beam_work;

namespace {

using std::numbers::pi;

constexpr double tiny = 1e-40;
constexpr double at_45 = 1e10;
constexpr double degrees = 57.29577951308232;
constexpr double radians = 0.017453292519943295;
// A zero radius reads as an infinite beam radius.
constexpr double infinite_result = 1e40;

// The index each frame's stored state was evaluated in: step mode turns it back into the
// reduced matrix n Q with that index.
double frame_index[2] = {1, 1};

beam_complex inverse_parameter(double w, double R, double le) {
  const double c = std::fabs(R) <= tiny ? 0.0 : -1 / R;
  return {c, -le / (pi * w * w)};
}

void diagonal(beam_state& s, beam_complex p_y, beam_complex p_x, double cc, double ss) {
  s.qy = cc * p_y + ss * p_x;
  s.qx = cc * p_x + ss * p_y;
}

bool is_45(double two_theta) { return std::fabs(std::fabs(two_theta) - pi / 2) <= tiny; }

void waist_of(beam_complex p, double le, double& waist, double& distance) {
  const double c = p.real(), a = -p.imag();
  const double s2 = c * c + a * a;
  const double f = s2 > 0 ? 1 / s2 : 0.0;
  distance = -c * f;
  const double radicand = a * f * le / pi;
  waist = radicand < 0 ? 0.0 : std::sqrt(radicand);
}

// The parameter of a beam given at the first surface, carried back a distance l.
beam_complex carried_back(double w, double c, double le, double l) {
  const double pw2 = pi * w * w;
  const double w0sq = w * w / (1 + std::pow(pw2 * c / le, 2));
  const double z = pw2 * pw2 * c / (c * c * pw2 * pw2 + le * le) - l;
  const double rho = le * z / (pi * w0sq);
  const double w_new = std::sqrt(w0sq * (rho * rho + 1));
  const double ir = std::fabs(rho) < tiny ? 0.0 : 1 / rho;
  const double r = z * (ir * ir + 1);
  const double c_new = std::fabs(r) > tiny ? 1 / r : 0.0;
  return {c_new, -le / (pi * w_new * w_new)};
}

double det_b(const beam_matrix& T) { return T[0][2] * T[1][3] - T[0][3] * T[1][2]; }

// The current matrix after the inverse of the previous one: the step from that point.
int step_matrix(const beam_matrix& previous, beam_matrix& step) {
  double copy[4][4], inverse[4][4];
  double* rows[4];
  double* inverse_rows[4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) copy[i][j] = previous[i][j];
    rows[i] = copy[i];
    inverse_rows[i] = inverse[i];
  }
  if (const int status = lu_decompose(rows, 4, 0); status != 0) {
    solver_free();
    return status;
  }
  lu_invert(inverse_rows);
  solver_free();
  const beam_matrix& T = astig_beam_work.transfer_matrix;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += T[i][k] * inverse[k][j];
      step[i][j] = sum;
    }
  return 0;
}

void eigenvalues(beam_complex qx, beam_complex qy, beam_complex t, beam_complex& e1, beam_complex& e2) {
  const beam_complex square{t.real() * t.real() + 1 - t.imag() * t.imag(), 2 * t.real() * t.imag()};
  const beam_complex s = std::abs(square) <= tiny ? beam_complex{1, 0} : std::sqrt(square);
  e1 = ((qx + qy) + (qx - qy) * s) / 2.0;
  e2 = ((qx + qy) - (qx - qy) * s) / 2.0;
}

double part_or_zero(double v) { return std::fabs(v) < 0.005 ? 0.0 : v; }

double radius_from(double le, double h) {
  if (h < 0) return 0.0;
  if (h == 0) return infinite_result;
  return std::sqrt(le / (pi * h));
}

}  // namespace

double beam_medium_wavelength(double n, double m_squared) {
  double le = 0.001 * astig_beam_work.wavelength_um / (n * lens_unit_mm);
  if (std::fabs(m_squared - 1) > tiny) le *= m_squared;
  return le;
}

void build_start_state(const beam_input& in, double waists[4]) {
  astig_beam_record& w = astig_beam_work;
  const double le = beam_medium_wavelength(w.n_obj, in.m_squared);
  beam_complex p_y = inverse_parameter(in.w_y, in.R_y, le);
  beam_complex p_x = inverse_parameter(in.w_x, in.R_x, le);
  const double th = in.theta_deg * radians;
  const double cc = std::pow(std::cos(th), 2), ss = std::pow(std::sin(th), 2);
  beam_state& s = w.start_state;
  diagonal(s, p_y, p_x, cc, ss);
  const auto off_diagonal = [&] {
    if (2 * th < 0) s.t = at_45, s.d = p_y - p_x;
    else s.t = -at_45, s.d = p_x - p_y;
  };
  s.d = 0;
  if (is_45(2 * th)) off_diagonal();
  else s.t = -std::tan(2 * th);
  waist_of(p_y, le, waists[0], waists[2]);
  waist_of(p_x, le, waists[1], waists[3]);
  if (in.carry_back > 0) {
    p_y = carried_back(in.w_y, p_y.real(), le, in.carry_back);
    p_x = carried_back(in.w_x, p_x.real(), le, in.carry_back);
    diagonal(s, p_y, p_x, cc, ss);
    if (is_45(2 * th)) off_diagonal();
  }
  w.chief_state = w.surface_state = s;
  frame_index[0] = frame_index[1] = w.n_obj;
}

int propagate_beam_state(int frame, double n, beam_complex& qx_out, beam_complex& qy_out, beam_complex& t_out) {
  astig_beam_record& w = astig_beam_work;
  beam_matrix step;
  const beam_matrix* M = &w.transfer_matrix;
  beam_state in = w.start_state;
  double n_in = w.n_obj;
  beam_complex kk;
  if (std::fabs(det_b(w.transfer_matrix)) >= 1e-10) {
    kk = n_in * (std::abs(in.t) < at_45 ? in.t * (in.qy - in.qx) : in.d);
  } else {
    if (const int status = step_matrix(frame == 0 ? w.prev_surface_matrix : w.prev_chief_matrix, step); status != 0)
      return status;
    if (std::fabs(det_b(step)) < 1e-10) return 1;
    M = &step;
    in = frame == 0 ? w.surface_state : w.chief_state;
    n_in = frame_index[frame];
    if (std::abs(in.t) >= at_45) in.qx = in.qy = (in.qx + in.qy) / 2.0;
    kk = n_in * (std::abs(in.t) < at_45 ? in.t * (in.qy - in.qx) : -in.d);
  }
  const beam_matrix& T = *M;
  const double dB = det_b(T);
  const double b00 = T[1][3] / dB, b01 = -T[0][3] / dB, b10 = -T[1][2] / dB, b11 = T[0][2] / dB;
  const double a00 = b00 * T[0][0] + b01 * T[1][0], a11 = b10 * T[0][1] + b11 * T[1][1];
  const double as = b00 * T[0][1] + b01 * T[1][1] + b10 * T[0][0] + b11 * T[1][0];
  const double d00 = T[2][2] * b00 + T[2][3] * b10, d11 = T[3][2] * b01 + T[3][3] * b11;
  const double ds = T[2][2] * b01 + T[2][3] * b11 + T[3][2] * b00 + T[3][3] * b10;
  const beam_complex X00 = n_in * in.qx + a00, X11 = n_in * in.qy + a11, Xs = kk + as;
  const beam_complex L = 4.0 * X00 * X11 - Xs * Xs;
  const beam_complex Q00 = (d00 - (4 * b10 * b10 * X00 + 4 * b00 * b00 * X11 - 4 * b00 * b10 * Xs) / L) / n;
  const beam_complex Q11 = (d11 - (4 * b11 * b11 * X00 + 4 * b01 * b01 * X11 - 4 * b01 * b11 * Xs) / L) / n;
  const beam_complex O = (d11 - d00) * L + 4 * (b10 * b10 - b11 * b11) * X00 + 4 * (b01 * b11 - b00 * b10) * Xs +
                         4 * (b00 * b00 - b01 * b01) * X11;
  const beam_complex N = ds * L - 8 * b10 * b11 * X00 + 4 * (b10 * b01 + b11 * b00) * Xs - 8 * b00 * b01 * X11;
  if (std::abs(O) > 1e-20) {
    const beam_complex t = N / O;
    t_out = {part_or_zero(t.real()), part_or_zero(t.imag())};
    qx_out = Q00, qy_out = Q11;
  } else if (std::abs(N) < 1e-20) {
    t_out = 0;
    qx_out = Q00, qy_out = Q11;
  } else {
    const beam_complex z = N / (2 * n * L);
    const bool positive = N.real() >= 0;
    t_out = positive ? at_45 : -at_45;
    qx_out = positive ? Q00 + z : Q00 - z;
    qy_out = positive ? Q00 - z : Q00 + z;
  }
  frame_index[frame] = n;
  return 0;
}

surface_frame_values evaluate_beam_surface_frame(double n, double m_squared) {
  astig_beam_record& w = astig_beam_work;
  surface_frame_values out;
  beam_complex qx, qy, t;
  if (propagate_beam_state(0, n, qx, qy, t) != 0) {
    qx = w.surface_state.qx, qy = w.surface_state.qy, t = w.surface_state.t;
  }
  beam_state& s = w.surface_state;
  s.qx = qx, s.qy = qy, s.t = t;
  const double le = beam_medium_wavelength(n, m_squared);
  double hx, hy;
  if (std::fabs(t.real()) < at_45) {
    beam_complex e1, e2;
    eigenvalues(qx, qy, t, e1, e2);
    const double dI = qy.imag() - qx.imag();
    const double X = -t.real() * dI - t.imag() * (qy.real() - qx.real());
    if (std::fabs(dI) < 1e-10 && std::fabs(X) > 1e-10) {
      const double sg = X < 0 ? 1 : -1;
      out.psi = 45 * sg;
      const double Y = qy.imag() + qx.imag();
      const double K = sg * t.imag() * (qy.real() - qx.real());
      hx = -(Y + K) / 2, hy = -(Y - K) / 2;
    } else {
      double r = 0;
      if (std::fabs(X) > 1e-10) {
        r = X / dI;
        out.psi = std::atan(r) * 0.5 * degrees;
      }
      const double W = std::sqrt(r * r + 1) * dI;
      hx = (-e1.imag() - e2.imag() + W) / 2;
      hy = (-e1.imag() - e2.imag() - W) / 2;
    }
    s.d = e2 - e1;
  } else {
    out.psi = t.real() > 0 ? 45 : -45;
    hx = -qx.imag(), hy = -qy.imag();
    s.d = qy - qx;
  }
  out.w_x = radius_from(le, hx);
  out.w_y = radius_from(le, hy);
  return out;
}

int evaluate_beam_chief_frame(double n, double m_squared, chief_frame_values& out) {
  astig_beam_record& w = astig_beam_work;
  beam_complex qx, qy, t;
  const int status = propagate_beam_state(1, n, qx, qy, t);
  if (status != 0) qx = w.chief_state.qx, qy = w.chief_state.qy, t = w.chief_state.t;
  out = {};
  double gx, gy;
  beam_complex ex = qx, ey = qy, d;
  if (std::fabs(t.real()) < at_45) {
    beam_complex e1, e2;
    eigenvalues(qx, qy, t, e1, e2);
    const double F = qy.real() - qx.real();
    const double x = t.imag() * (qy.imag() - qx.imag()) - t.real() * F;
    if (std::fabs(F) < 1e-10 && std::fabs(x) > 1e-10) {
      const double sg = x < 0 ? 1 : -1;
      out.phi = 45 * sg;
      const double K = sg * t.imag() * (qy.imag() - qx.imag());
      gx = (qx.real() + qy.real() - K) / 2, gy = (qx.real() + qy.real() + K) / 2;
    } else {
      double r = 0;
      if (std::fabs(x) > 1e-10) {
        r = x / F;
        out.phi = std::atan(r) * 0.5 * degrees;
      }
      const double Fp = -std::sqrt(r * r + 1) * F;
      gx = (e1.real() + e2.real() + Fp) / 2, gy = (e1.real() + e2.real() - Fp) / 2;
    }
    ex = e1, ey = e2;
    d = e2 - e1;
  } else {
    out.phi = t.real() > 0 ? 45 : -45;
    gx = qx.real(), gy = qy.real();
    d = qy - qx;
  }
  out.R_x = std::fabs(gx) > tiny ? -1 / gx : 0.0;
  out.R_y = std::fabs(gy) > tiny ? -1 / gy : 0.0;
  w.chief_state = {qx, qy, t, d};
  if (std::fabs(t.imag()) < 0.01) {
    const double le = beam_medium_wavelength(n, m_squared);
    const auto waist = [le](beam_complex e, double& radius, double& distance) {
      const double f = e.real(), g = -e.imag();
      const double s2 = f * f + g * g;
      const double h = s2 > 0 ? 1 / s2 : 0.0;
      radius = g * h >= 0 ? std::sqrt(g * h * le / pi) : 0.0;
      distance = -f * h;
    };
    waist(ex, out.waist_x, out.distance_x);
    waist(ey, out.waist_y, out.distance_y);
  } else {
    out.waist_x = out.waist_y = -1;
  }
  return status;
}

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "raytrace/ray_trace.h"

namespace {

constexpr int test_surfaces = 13;

// Six biconvex lenses of radius 100 and index 1.523 in air, then a plane.
struct test_system {
  double curvature[test_surfaces];
  double e[test_surfaces];      // curvature times the squared index before the surface
  double delta[test_surfaces];  // change of the squared index across the surface
  double thickness[test_surfaces];
};

test_system make_system() {
  test_system sys{};
  const double n2 = 1.523 * 1.523;
  for (int i = 0; i < 12; ++i) {
    const bool odd = i % 2 == 0;  // surfaces 1, 3, ... enter the glass
    sys.curvature[i] = odd ? 0.01 : -0.01;
    sys.e[i] = sys.curvature[i] * (odd ? 1.0 : n2);
    sys.delta[i] = odd ? n2 - 1.0 : -(n2 - 1.0);
    sys.thickness[i] = odd ? 1.0 : 0.1;
  }
  return sys;
}

speed_test_ray last_ray{};

// One ray with optical direction cosines (direction times index) through surfaces
// 0 .. count-1 of the test system, spheres in the optical-cosine form.
void trace_test_ray(const test_system& sys, int count, double p[3], double d[3]) {
  double x = p[0], y = p[1], z = p[2];
  double k = d[0], l = d[1], m = d[2];
  for (int i = 0; i < count; ++i) {
    const double c = sys.curvature[i];
    const double f = c * (x * x + y * y + z * z) - 2.0 * z;
    const double g = m - c * (x * k + y * l + z * m);
    const double h = g * g - sys.e[i] * f;
    const double ds = f / (g + std::sqrt(h));
    x += k * ds;
    y += l * ds;
    z += m * ds;
    const double gamma = std::sqrt(h + sys.delta[i]) - std::sqrt(h);
    k -= c * gamma * x;
    l -= c * gamma * y;
    m = m - c * gamma * z + gamma;
    if (i < count - 1) z -= sys.thickness[i];
  }
  p[0] = x;
  p[1] = y;
  p[2] = z;
  d[0] = k;
  d[1] = l;
  d[2] = m;
}

// Rays traced between two questions whether to stop: a few milliseconds' work.
constexpr int rays_per_stop_question = 1 << 16;

// False when stop ended the pass before its last ray.
bool trace_pass(const test_system& sys, int rays, int count, bool (*stop)()) {
  double s = 0.0;
  // Counted from 0 below the count, so that the largest count ends too.
  for (int i = 0; i < rays; ++i) {
    if (i > 0 && i % rays_per_stop_question == 0 && stop && stop()) return false;
    s += 1.0 / rays;
    // The object point (0, -1e18, -1e20) is so far away that the rays arrive almost parallel.
    const double dx = 10.0 * s, dy = 10.0 * s + 1e18, dz = 1e20;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    double p[3] = {10.0 * s, 10.0 * s, 0.0};
    double d[3] = {dx / len, dy / len, dz / len};
    trace_test_ray(sys, count, p, d);
    for (int j = 0; j < 3; ++j) {
      last_ray.pos[j] = p[j];
      last_ray.dir[j] = d[j];
    }
  }
  return true;
}

void append_fixed(std::string& out, double v, int width, int precision) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  const int len = static_cast<int>(res.ptr - buf);
  if (len < width) out.append(width - len, ' ');
  out.append(buf, res.ptr);
}

}  // namespace

const speed_test_ray& speed_test_last_ray() { return last_ray; }

std::optional<std::string> ray_speed_test(int rays, bool (*stop)()) {
  if (rays < 0) rays = 0;
  const test_system sys = make_system();
  std::string out = "\nNumber of rays is " + std::to_string(rays) + "\nSTART...\n";
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  if (!trace_pass(sys, rays, 3, stop)) return std::nullopt;
  const auto t1 = clock::now();
  out += "LAP...\n";
  if (!trace_pass(sys, rays, test_surfaces, stop)) return std::nullopt;
  const auto t2 = clock::now();
  out += "STOP!!!\n";
  const double ms1 = std::chrono::duration<double, std::milli>(t1 - t0).count();
  const double ms2 = std::chrono::duration<double, std::milli>(t2 - t0).count();
  const double seconds = 0.001 * ms2 - 0.001 * ms1;
  // With no rays, or a pass too short for the clock, there is no speed to divide out.
  const double speed = rays > 0 && seconds > 0.0 ? 10.0 * rays / seconds : 0.0;
  out += "Ray-tracing speed is ";
  append_fixed(out, speed, 7, 1);
  out += " surfs/sec\n";

  out += "\nAccuracy test:\nx, y, z = ";
  for (int i = 0; i < 3; ++i) {
    append_fixed(out, last_ray.pos[i], 16, 12);
    out += i < 2 ? " " : "\n";
  }
  out += "k, l, m = ";
  for (int i = 0; i < 3; ++i) {
    append_fixed(out, last_ray.dir[i], 16, 12);
    out += i < 2 ? " " : "\n";
  }
  const double err =
      1.0 - (last_ray.dir[0] * last_ray.dir[0] + last_ray.dir[1] * last_ray.dir[1] + last_ray.dir[2] * last_ray.dir[2]);
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, err, std::chars_format::scientific, 6);
  out += "error   = ";
  out.append(buf, res.ptr);
  out += "\n\n";
  return out;
}

// The lane vectors of the kernels that are built twice, once for AVX2 (without FMA, which
// would change the rounding) and once for the baseline instruction set, and run by the
// processor's features: a file that includes this header after asking for AVX2 gets four
// lanes to a vector, any other two. Such a file may include plain data headers only, as an
// inline function of another header built for AVX2 could be the one the linker keeps for
// every caller.
#pragma once

#include <cstddef>
#include <cstdint>

// The vectors never cross a call between the two builds, so their calling convention is no
// concern of these files.
#pragma GCC diagnostic ignored "-Wpsabi"

// Lanes the widest build reads at once: a group of lanes is padded to a multiple of it.
constexpr int lane_pad = 4;

namespace {

// Bits a to below b of a group of up to 32 lanes, lane 0 lowest.
constexpr unsigned lane_bits(std::size_t a, std::size_t b) {
  return static_cast<unsigned>((std::uint64_t{1} << b) - (std::uint64_t{1} << a));
}

#ifdef __AVX2__
struct lane_ops {
  using vd = double __attribute__((vector_size(32)));
  using vm = long long __attribute__((vector_size(32)));
  static constexpr int width = 4;
  static vd root(vd v) { return __builtin_ia32_sqrtpd256(v); }
  static bool any(vm m) { return __builtin_ia32_movmskpd256((vd)m) != 0; }
};
#else
struct lane_ops {
  using vd = double __attribute__((vector_size(16)));
  using vm = long long __attribute__((vector_size(16)));
  static constexpr int width = 2;
  static vd root(vd v) { return vd{__builtin_sqrt(v[0]), __builtin_sqrt(v[1])}; }
  static bool any(vm m) { return (m[0] | m[1]) != 0; }
};
#endif

// One lane in the baseline registers: a kernel run for a single ray pays for no other lanes.
struct one_lane_ops {
  using vd = double __attribute__((vector_size(8)));
  using vm = long long __attribute__((vector_size(8)));
  static constexpr int width = 1;
  static vd root(vd v) { return vd{__builtin_sqrt(v[0])}; }
  static bool any(vm m) { return m[0] != 0; }
};

// Lane by lane, each operation rounds as the same operation on one double does.
template <class Ops>
struct lanes_of : Ops {
  using vd = typename Ops::vd;
  using vm = typename Ops::vm;
  static constexpr int width = Ops::width;

  [[gnu::always_inline]] static vd splat(double v) {
    vd r;
    for (int i = 0; i < width; ++i) r[i] = v;
    return r;
  }
  [[gnu::always_inline]] static vd load(const double* a) {
    vd r;
    for (int i = 0; i < width; ++i) r[i] = a[i];
    return r;
  }
  [[gnu::always_inline]] static void store(vd v, double* a) {
    for (int i = 0; i < width; ++i) a[i] = v[i];
  }
  [[gnu::always_inline]] static vd vabs(vd v) { return (vd)((vm)v & ~(vm)splat(-0.0)); }
  [[gnu::always_inline]] static vm none() {
    vm r;
    for (int i = 0; i < width; ++i) r[i] = 0;
    return r;
  }
  [[gnu::always_inline]] static vd pick(vm m, vd a, vd b) { return m ? a : b; }
  // Bit per lane, lane 0 lowest.
  [[gnu::always_inline]] static unsigned bits(vm m) {
    unsigned b = 0;
    for (int i = 0; i < width; ++i) b |= (m[i] != 0 ? 1u : 0u) << i;
    return b;
  }
  // A group of up to 32 rays measured a vector at a time, as bits of the lanes the measure
  // reports; lanes past the count repeat one of the group's rays and are not reported.
  template <class Measure>
  [[gnu::always_inline]] static unsigned each_vector(int count, Measure measure) {
    unsigned reported = 0;
    for (int first = 0; first < count; first += width) reported |= measure(first);
    return reported & lane_bits(0, static_cast<std::size_t>(count));
  }
};

using lane_math = lanes_of<lane_ops>;
using one_lane_math = lanes_of<one_lane_ops>;

}  // namespace

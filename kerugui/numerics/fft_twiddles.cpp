#include "numerics/fft_twiddles.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace {

constexpr int max_levels = 31;

struct twiddle_store {
  std::mutex building;
  std::unique_ptr<double[]> owned[max_levels];
  std::atomic<const double*> ready[max_levels] = {};
};

twiddle_store& store() {
  static twiddle_store s;
  return s;
}

// The angles are reduced to whole fractions of the turn and evaluated in long double, so
// every factor is the correctly rounded double of the exact one (or within an ulp of it).
std::unique_ptr<double[]> build(int quarter) {
  const long long length = 4LL * quarter;
  auto table = std::make_unique<double[]>(6 * static_cast<std::size_t>(quarter));
  for (int k = 0; k < quarter; ++k)
    for (int power = 1; power <= 3; ++power) {
      const long double turn = static_cast<long double>(power * static_cast<long long>(k) % length) / length;
      const long double angle = 2 * std::numbers::pi_v<long double> * turn;
      table[6 * k + 2 * (power - 1)] = static_cast<double>(std::cos(angle));
      table[6 * k + 2 * (power - 1) + 1] = static_cast<double>(std::sin(angle));
    }
  return table;
}

}  // namespace

const double* fft_twiddles(int quarter) {
  twiddle_store& s = store();
  const int level = std::countr_zero(static_cast<unsigned>(quarter));
  if (const double* table = s.ready[level].load(std::memory_order_acquire)) return table;
  const std::lock_guard<std::mutex> lock(s.building);
  if (!s.owned[level]) {
    s.owned[level] = build(quarter);
    s.ready[level].store(s.owned[level].get(), std::memory_order_release);
  }
  return s.owned[level].get();
}

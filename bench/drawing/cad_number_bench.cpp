// The CAD number text against the standard library's shortest decimal form, on the same
// million values in the same run: the text must stay within three times its cost.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <vector>

#include "drawing/drawing_state.h"

namespace {

const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    std::vector<double> out;
    out.reserve(1000000);
    for (int k = 0; k < 1000000; ++k) out.push_back(std::sin(k * 0.001) * std::pow(10.0, k % 13 - 6));
    return out;
  }();
  return v;
}

void cad_number_text_million(benchmark::State& state) {
  for (auto _ : state)
    for (const double v : values()) benchmark::DoNotOptimize(cad_number_text(v));
}
BENCHMARK(cad_number_text_million)->Unit(benchmark::kMillisecond);

void to_chars_million(benchmark::State& state) {
  char buffer[32];
  for (auto _ : state)
    for (const double v : values()) {
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 13);
      benchmark::DoNotOptimize(r.ptr);
    }
}
BENCHMARK(to_chars_million)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

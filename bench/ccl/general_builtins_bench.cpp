// The general built-ins against the routines they call, in one run: the 2-D FFT through
// its built-in and directly, sorting through the built-in and with std::sort of indices,
// and reading numbers with the formatted-read built-in and with a strtod loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "ccl/builtin_registry.h"
#include "ccl/ccl_runtime.h"
#include "numerics/numerics.h"

namespace {

// The largest grid the FFT built-in takes: 8192 complex numbers.
constexpr int fft_rows = 64;
constexpr int fft_columns = 128;
// The largest array the language has.
constexpr int sort_count = 32000;
constexpr int read_lines = 100000;

// A call of one built-in with the given arguments, as the run time makes it.
struct builtin_call {
  std::vector<ccl_value> values;
  std::vector<ccl_value*> pointers;
  explicit builtin_call(std::vector<ccl_value> v) : values(std::move(v)) {
    for (ccl_value& value : values) pointers.push_back(&value);
  }
  int operator()(int command, int slot) {
    ccl_args = pointers.data();
    ccl_nargs = static_cast<int>(pointers.size());
    ccl_command = command;
    return ccl_builtin_table[slot]();
  }
};

ccl_value array_of(void* data, int type, int n) {
  ccl_value v;
  v.type = static_cast<int16_t>(type);
  v.value.p = data;
  v.dim1 = static_cast<int16_t>(n);
  return v;
}
ccl_value int_of(int n) {
  ccl_value v;
  v.type = ccl_type_int;
  v.value.i = n;
  v.origin = 0;
  return v;
}
ccl_value text_of(std::string& s) { return array_of(s.data(), ccl_type_char, static_cast<int>(s.size()) + 1); }

std::vector<double> grid() {
  std::vector<double> in(2 * fft_rows * fft_columns);
  for (std::size_t k = 0; k < in.size(); ++k) in[k] = std::sin(0.37 * static_cast<double>(k * k));
  return in;
}

void BM_Fft2Builtin(benchmark::State& state) {
  register_general_builtins();
  std::vector<double> in = grid();
  std::vector<double> out(in.size());
  builtin_call call({array_of(in.data(), ccl_type_double, static_cast<int>(in.size())),
                     array_of(out.data(), ccl_type_double, static_cast<int>(out.size())), int_of(fft_rows),
                     int_of(fft_columns)});
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(168, 39));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Fft2Builtin);

void BM_Fft2Direct(benchmark::State& state) {
  std::vector<double> in = grid();
  std::vector<cplx> src(in.size() / 2);
  for (std::size_t k = 0; k < src.size(); ++k) src[k] = {in[2 * k], in[2 * k + 1]};
  std::vector<cplx> dst(src.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(fft_2d(src.data(), dst.data(), fft_rows, fft_columns, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Fft2Direct);

std::vector<double> keys() {
  std::vector<double> k(sort_count);
  std::uint32_t x = 12345;
  for (double& v : k) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<double>(x) / 4294967296.0;
  }
  return k;
}

void BM_SortIndexBuiltin(benchmark::State& state) {
  register_general_builtins();
  std::vector<double> k = keys();
  std::vector<std::int32_t> order(k.size());
  builtin_call call(
      {array_of(order.data(), ccl_type_int, sort_count), array_of(k.data(), ccl_type_double, sort_count)});
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(389, 38));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SortIndexBuiltin);

void BM_SortIndicesStd(benchmark::State& state) {
  const std::vector<double> k = keys();
  std::vector<std::int32_t> order(k.size());
  for (auto _ : state) {
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return k[a] < k[b]; });
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SortIndicesStd);

std::string number_file() {
  static const std::string path = [] {
    const std::string p = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/keru_read_bench.txt";
    std::FILE* f = std::fopen(p.c_str(), "w");
    for (int k = 0; k < read_lines; ++k) std::fprintf(f, "%.6f\n", k * 0.001 + 0.5);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_ReadNumbersBuiltin(benchmark::State& state) {
  register_general_builtins();
  std::string name = number_file();
  std::string mode = "r";
  std::string format = "%f";
  double value = 0.0;
  for (auto _ : state) {
    builtin_call open({text_of(name), text_of(mode)});
    open(194, 48);
    const int slot = ccl_return_value.i;
    ccl_value target;
    target.type = ccl_type_double;
    builtin_call read({int_of(slot), text_of(format), target});
    double sum = 0.0;
    for (int k = 0; k < read_lines; ++k) {
      read(393, 49);
      sum += read.values[2].value.d;
    }
    builtin_call close({int_of(slot)});
    close(195, 48);
    value = sum;
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ReadNumbersBuiltin)->Unit(benchmark::kMillisecond);

void BM_ReadNumbersStrtod(benchmark::State& state) {
  const std::string name = number_file();
  for (auto _ : state) {
    std::FILE* f = std::fopen(name.c_str(), "r");
    std::array<char, 256> line{};
    double sum = 0.0;
    while (std::fgets(line.data(), static_cast<int>(line.size()), f)) sum += std::strtod(line.data(), nullptr);
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadNumbersStrtod)->Unit(benchmark::kMillisecond);

}  // namespace

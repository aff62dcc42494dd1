// fft_2d against FFTW on the same grids in the same run; after the table the ratio of the
// two times is printed for every size and direction.
#include "numerics/numerics.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<cplx> random_grid(int n) {
  rand_next(4711);
  std::vector<cplx> grid(static_cast<std::size_t>(n) * n);
  for (cplx& v : grid) v = {rand_uniform(0) - 0.5, rand_uniform(0) - 0.5};
  return grid;
}

void BM_fft_2d(benchmark::State& state, int inverse) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<cplx> src = random_grid(n);
  std::vector<cplx> dst(src.size());
  for (auto _ : state) {
    fft_2d(src.data(), dst.data(), n, n, inverse);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

// FFTW's sign convention is the opposite of fft_2d's: its backward transform has the
// exp(+i) kernel of fft_2d's forward one. FFTW does not scale; fft_2d's inverse does.
void BM_fftw(benchmark::State& state, int inverse) {
  const int n = static_cast<int>(state.range(0));
  const std::size_t count = static_cast<std::size_t>(n) * n;
  auto* in = fftw_alloc_complex(count);
  auto* out = fftw_alloc_complex(count);
  fftw_plan plan = fftw_plan_dft_2d(n, n, in, out, inverse ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_MEASURE);
  const std::vector<cplx> src = random_grid(n);
  for (std::size_t k = 0; k < count; ++k) {
    in[k][0] = src[k].re;
    in[k][1] = src[k].im;
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}

BENCHMARK_CAPTURE(BM_fft_2d, forward, 0)->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_fftw, forward, 0)->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_fft_2d, inverse, 1)->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_fftw, inverse, 1)->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nfft_2d time / FFTW time (FFTW_MEASURE plans, out of place):\n");
  for (const char* direction : {"forward", "inverse"})
    for (int n = 64; n <= 1024; n *= 2) {
      const std::string size = "/" + std::to_string(n);
      const auto ours = reporter.seconds.find("BM_fft_2d/" + std::string(direction) + size);
      const auto theirs = reporter.seconds.find("BM_fftw/" + std::string(direction) + size);
      if (ours != reporter.seconds.end() && theirs != reporter.seconds.end())
        std::printf("  %-7s %4d x %-4d  %5.2fx\n", direction, n, n, ours->second / theirs->second);
    }
  benchmark::Shutdown();
  return 0;
}

// A whole sensitivity run (every item) on a triplet with one compensator, against the lens
// set-ups and error-function evaluations it performs done alone: the run should cost little
// more than their sum.
#include <benchmark/benchmark.h>

#include "bench_lens.h"
#include "raytrace/lens_setup.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "optimize/tolerance_analysis.h"
#include "paraxial/paraxial.h"

namespace {

// The run time and the lens database as the program brings them up, and the triplet typed.
bool bring_up_triplet() {
  if (!bring_up_lens_database("tolerance_bench")) return false;
  register_paraxial_builtins();
  register_optimize_builtins();
  return type_lens({"LEN NEW \"triplet\"",
                    "EBR 5",
                    "NXT",
                    "RD 22",
                    "TH 3.5",
                    "GLA SK1 1.62 1.625 1.615",
                    "AP 7",
                    "RDT 0.05",
                    "NXT",
                    "RD -435",
                    "TH 4",
                    "NXT",
                    "RD -22",
                    "TH 1",
                    "GLA FL1 1.62 1.632 1.612",
                    "AP 6",
                    "CCT 0.01",
                    "NXT",
                    "RD 20",
                    "TH 4",
                    "NXT",
                    "RD 80",
                    "TH 3",
                    "GLA SK1 1.62 1.625 1.615",
                    "NXT",
                    "RD -18",
                    "TH 47",
                    "END 7",
                    "VAR NEW",
                    "V 1 5 0 CV",
                    "END",
                    "OPE NEW",
                    "O 1 \"SA\" 1 \"spherical\"",
                    "O 2 \"EFL\" 1 \"focal\"",
                    "O 3 \"EFL\" 1 \"tolop\"",
                    "END"});
}

bool ready = false;

void BM_SensitivityRun(benchmark::State& state) {
  if (!ready) {
    state.SkipWithError("the triplet could not be set up");
    return;
  }
  double evaluations = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_tolerance_analysis(29));
    restore_tolerance_lens();
    evaluations += tolerance_run.evaluations;
  }
  state.counters["evaluations_per_run"] = evaluations / static_cast<double>(state.iterations());
  state.counters["evaluations_per_second"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SensitivityRun)->Unit(benchmark::kMillisecond);

// As many set-ups and evaluations as one run performs, on the unchanged lens.
void BM_EvaluationsAlone(benchmark::State& state) {
  if (!ready) {
    state.SkipWithError("the triplet could not be set up");
    return;
  }
  run_tolerance_analysis(29);
  restore_tolerance_lens();
  const std::uint32_t per_run = tolerance_run.evaluations;
  for (auto _ : state)
    for (std::uint32_t i = 0; i < per_run; ++i) {
      lens_setup();
      evaluate_error_function();
    }
  state.counters["evaluations_per_second"] = benchmark::Counter(
      static_cast<double>(per_run) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluationsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

// The lens comes up in main, after every static of the program is in place.
int main(int argc, char** argv) {
  ready = bring_up_triplet();
  return run_lens_benchmarks(argc, argv);
}

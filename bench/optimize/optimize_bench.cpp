// Optimization cycles (fixed damping, a fixed number of iterations) on a triplet with six
// curvature variables and twenty operands, with the lens set-ups and operand evaluations a
// cycle performs timed alone beside them, and the least-squares algebra of a cycle (the
// normal equations and the damped solve) timed alone: the shares of the cycle that each
// takes.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

#include "bench_lens.h"
#include "lens/lens_globals.h"
#include "raytrace/lens_setup.h"
#include "lens/surface_array.h"
#include "optimize/dls_arrays.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"

namespace {

constexpr int variable_surfaces = 6;
constexpr int cycles_per_run = 4;

bool bring_up_triplet() {
  if (!bring_up_lens_database("optimize_bench")) return false;
  register_paraxial_builtins();
  register_optimize_builtins();
  return type_lens({"LEN NEW \"triplet\"",
                    "EBR 5",
                    "ANG 10",
                    "NXT",
                    "RD 22",
                    "TH 3.5",
                    "GLA SK1 1.62 1.625 1.615",
                    "NXT",
                    "RD -435",
                    "TH 4",
                    "NXT",
                    "RD -22",
                    "TH 1",
                    "GLA FL1 1.62 1.632 1.612",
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
                    "PY 0",
                    "END 7",
                    "VAR NEW",
                    "V 1 1 0 CV",
                    "V 2 2 0 CV",
                    "V 3 3 0 CV",
                    "V 4 4 0 CV",
                    "V 5 5 0 CV",
                    "V 6 6 0 CV",
                    "END",
                    "OPE NEW",
                    "O 1 \"EFL - 50\" 10 \"focal\"",
                    "O 2 \"SA\" 1 \"sa\"",
                    "O 3 \"CMA\" 1 \"coma\"",
                    "O 4 \"AST\" 1 \"ast\"",
                    "O 5 \"PTZ\" 1 \"petzval\"",
                    "O 6 \"DIS\" 1 \"dis\"",
                    "O 7 \"PAC\" 1 \"pac\"",
                    "O 8 \"SAC\" 1 \"sac\"",
                    "O 9 \"PLC\" 1 \"plc\"",
                    "O 10 \"SLC\" 1 \"slc\"",
                    "O 11 \"RAYA\" 1 \"marginal\"",
                    "O 12 \"OPDA\" 0.1 \"opd\"",
                    "O 13 \"RAYF\" 1 \"field\"",
                    "O 14 \"CHFY - 8.8\" 1 \"height\"",
                    "O 15 \"FNO - 5\" 1 \"fno\"",
                    "O 16 \"NA\" 0.1 \"na\"",
                    "O 17 \"GIH\" 0.01 \"gih\"",
                    "O 18 \"AXY\" 1 \"axial\"",
                    "O 19 \"OP2 - OP4\" 1 \"balance\"",
                    "O 20 \"OP3 * 2\" 1 \"coma2\"",
                    "END"});
}

bool ready = false;
std::array<double, variable_surfaces + 1> start_curvatures{};

void restore_start() {
  for (int s = 1; s <= variable_surfaces; ++s) surface_array[s].CV = start_curvatures[std::size_t(s)];
  lens_setup();
}

// Per cycle: the base evaluation, one set-up and evaluation per variable for the
// derivatives, the set-up back at the base, and the trial's set-up and evaluation.
void setups_of_one_cycle() {
  evaluate_error_function();
  for (int v = 0; v < variable_surfaces; ++v) {
    lens_setup();
    evaluate_error_function();
  }
  lens_setup();
  lens_setup();
  evaluate_error_function();
}

// Per cycle: the normal equations from the derivatives in the work arrays, and the step.
void algebra_of_one_cycle() {
  build_normal_equations();
  benchmark::DoNotOptimize(solve_damped_step(step_vector));
  benchmark::ClobberMemory();
}

void BM_OptimizationCycles(benchmark::State& state) {
  if (!ready) {
    state.SkipWithError("the triplet could not be set up");
    return;
  }
  using clock = std::chrono::steady_clock;
  double cycles_seconds = 0, alone_seconds = 0, algebra_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restore_start();
    state.ResumeTiming();
    const auto t0 = clock::now();
    benchmark::DoNotOptimize(type_lens({"opt 2 4"}));
    const auto t1 = clock::now();
    for (int c = 0; c < cycles_per_run; ++c) setups_of_one_cycle();
    const auto t2 = clock::now();
    for (int c = 0; c < cycles_per_run; ++c) algebra_of_one_cycle();
    const auto t3 = clock::now();
    cycles_seconds += std::chrono::duration<double>(t1 - t0).count();
    alone_seconds += std::chrono::duration<double>(t2 - t1).count();
    algebra_seconds += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double cycles = static_cast<double>(state.iterations()) * cycles_per_run;
  state.counters["cycles_per_second"] = cycles_seconds > 0 ? cycles / cycles_seconds : 0;
  state.counters["setup_share"] = cycles_seconds > 0 ? alone_seconds / cycles_seconds : 0;
  state.counters["algebra_share"] = cycles_seconds > 0 ? algebra_seconds / cycles_seconds : 0;
}
BENCHMARK(BM_OptimizationCycles)->UseManualTime()->Unit(benchmark::kMillisecond);

// The algebra of one cycle alone, on the derivatives of the triplet at its start.
void BM_LeastSquaresAlgebra(benchmark::State& state) {
  if (!ready) {
    state.SkipWithError("the triplet could not be set up");
    return;
  }
  restore_start();
  if (!type_lens({"opt 2 1"})) {
    state.SkipWithError("the optimizer did not run");
    return;
  }
  restore_start();
  compute_derivatives();
  for (auto _ : state) algebra_of_one_cycle();
  restore_start();
}
BENCHMARK(BM_LeastSquaresAlgebra)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ready = bring_up_triplet();
  for (int s = 1; s <= variable_surfaces && ready; ++s) start_curvatures[std::size_t(s)] = surface_array[s].CV;
  return run_lens_benchmarks(argc, argv);
}

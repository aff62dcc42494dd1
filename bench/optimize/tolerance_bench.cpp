// A whole sensitivity run (every item) on a triplet with one compensator, against the lens
// set-ups and operand evaluations it performs: the run should cost little more than their
// sum. They are timed where the run makes them, on the lenses it perturbs, the compensators'
// derivative evaluations included: the link routes the calls into the set-up, the error
// function and the operand walk through the timers below (--wrap).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

#include "bench_lens.h"
#include "optimize/optimize.h"
#include "optimize/tolerance_analysis.h"
#include "paraxial/paraxial.h"

// The real functions, and their timed stand-ins that the link puts at every call from another
// object file.
extern "C" {
int __real__Z10lens_setupv();
void __real__Z23evaluate_error_functionv();
void __real__Z17evaluate_operandsv();
int __wrap__Z10lens_setupv();
void __wrap__Z23evaluate_error_functionv();
void __wrap__Z17evaluate_operandsv();
}

namespace {

// Seconds of the monotonic clock: some twenty nanoseconds a reading, where the thread's processor
// time costs ten times that and would weigh on the run's thousands of timed calls.
double clock_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// What the timed calls took. A set-up is owed to the evaluations when one follows it before
// the next set-up; the others are the run's own.
struct call_times {
  double evaluations = 0, owed_setups = 0, other_setups = 0;
  std::uint64_t evaluation_calls = 0, setup_calls = 0, owed_setup_calls = 0;
  double pending_setup = -1;  // the last set-up's seconds while no evaluation followed it
  int depth = 0;              // calls made inside a timed call are its own
  bool on = false;

  void setup_done(double seconds) {
    if (pending_setup >= 0) other_setups += pending_setup;
    pending_setup = seconds;
    ++setup_calls;
  }
  void evaluation_done(double seconds) {
    evaluations += seconds;
    ++evaluation_calls;
    if (pending_setup >= 0) {
      owed_setups += pending_setup;
      ++owed_setup_calls;
      pending_setup = -1;
    }
  }
  void finish() {
    if (pending_setup >= 0) other_setups += pending_setup;
    pending_setup = -1;
  }
};
call_times timed;

template <class Call>
double timed_call(Call call) {
  ++timed.depth;
  const double start = clock_seconds();
  call();
  const double seconds = clock_seconds() - start;
  --timed.depth;
  return seconds;
}

bool timing() { return timed.on && timed.depth == 0; }

}  // namespace

int __wrap__Z10lens_setupv() {
  if (!timing()) return __real__Z10lens_setupv();
  int status = 0;
  timed.setup_done(timed_call([&] { status = __real__Z10lens_setupv(); }));
  return status;
}

void __wrap__Z23evaluate_error_functionv() {
  if (!timing()) return __real__Z23evaluate_error_functionv();
  timed.evaluation_done(timed_call(__real__Z23evaluate_error_functionv));
}

void __wrap__Z17evaluate_operandsv() {
  if (!timing()) return __real__Z17evaluate_operandsv();
  timed.evaluation_done(timed_call(__real__Z17evaluate_operandsv));
}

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

// The run's time over the time of its evaluations and of the set-ups they need, the set-ups
// it makes besides, and the counts, per run.
void BM_SensitivityRun(benchmark::State& state) {
  if (!ready) {
    state.SkipWithError("the triplet could not be set up");
    return;
  }
  timed = {};
  double seconds = 0;
  for (auto _ : state) {
    timed.on = true;
    const double start = clock_seconds();
    benchmark::DoNotOptimize(run_tolerance_analysis(29));
    restore_tolerance_lens();
    seconds += clock_seconds() - start;
    timed.on = false;
    timed.finish();
  }
  const double runs = static_cast<double>(state.iterations());
  const double owed = timed.evaluations + timed.owed_setups;
  state.counters["ratio_to_evaluations"] = seconds / owed;
  state.counters["ratio_to_all_setups_and_evaluations"] = seconds / (owed + timed.other_setups);
  state.counters["evaluations_ms"] = 1e3 * owed / runs;
  state.counters["other_setups_ms"] = 1e3 * timed.other_setups / runs;
  state.counters["evaluations"] = static_cast<double>(timed.evaluation_calls) / runs;
  state.counters["setups"] = static_cast<double>(timed.setup_calls) / runs;
  state.counters["owed_setups"] = static_cast<double>(timed.owed_setup_calls) / runs;
}
BENCHMARK(BM_SensitivityRun)->Unit(benchmark::kMillisecond);

}  // namespace

// The lens comes up in main, after every static of the program is in place.
int main(int argc, char** argv) {
  ready = bring_up_triplet();
  return run_lens_benchmarks(argc, argv);
}

// Speed of the p-code evaluator on a counting loop: i = 0; while (i < n) i += 1.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ccl/ccl_runtime.h"

namespace {

using code = std::vector<unsigned char>;

code constant(int32_t v) {
  code c = {'b', 1};
  for (int k = 0; k < 4; ++k) c.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
  return c;
}
void append(code& a, const code& b) { a.insert(a.end(), b.begin(), b.end()); }

code counting_loop(int32_t n) {
  code c = {130, 1, 0, 129, 1, 0, 0xFB};
  append(c, constant(0));
  c.push_back(109);
  const int loop = static_cast<int>(c.size());
  // 131 end (i < n); 129 i += 1; 133 loop; 136
  const int end = loop + 3 + 2 + 1 + 6 + 1 + 3 + 1 + 6 + 1 + 3;
  append(c, {131, static_cast<unsigned char>(end >> 8), static_cast<unsigned char>(end), 1, 0, 's'});
  append(c, constant(n));
  append(c, {109, 129, 1, 0, 0xF1});
  append(c, constant(1));
  append(c, {109, 133, static_cast<unsigned char>(loop >> 8), static_cast<unsigned char>(loop), 136});
  return c;
}

void BM_CountingLoop(benchmark::State& state) {
  ccl_reset_subsystem();
  ccl_local_stack_size = 4000;
  ccl_local_slot_count = 4000;
  ccl_local_stack.assign(4000, 0);
  ccl_locals.assign(4000, nullptr);
  const int32_t n = static_cast<int32_t>(state.range(0));
  const code program = counting_loop(n);
  for (auto _ : state) {
    ccl_operand result;
    benchmark::DoNotOptimize(ccl_run_code(program.data(), program.size(), result));
  }
  state.SetItemsProcessed(state.iterations() * n);
  ccl_reset_subsystem();
}
BENCHMARK(BM_CountingLoop)->Arg(1000);

}  // namespace
BENCHMARK_MAIN();

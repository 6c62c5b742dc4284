// A while loop through the light predictor: the counting loop
//   i = i0; acc = acc0; cond = i < n;
//   while (cond) { acc += 1; i += 1; cond = i < n }
// on one-element tensors, n passes per run.
//
//   BM_WhileLoop/passes   counters ns_per_pass (the run's time over its
//                         passes) and ns_per_instruction (over the three
//                         instructions of the body)
#include <benchmark/benchmark.h>

#include <cstdint>

#include "api/dizir_api.h"
#include "benchmarks/bench_common.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

void BM_WhileLoop(benchmark::State& state) {
  const int64_t passes = state.range(0);
  SetThreads(1);
  DizirPredictor predictor(networks::CountingLoopModel(), true);
  for (int i = 0; i < 3; ++i) predictor.GetInput(i)->Resize({1});
  *predictor.GetInput(0)->mutable_data<int64_t>() = passes;
  const double seconds = TimeCalls(state, [&] {
    *predictor.GetInput(1)->mutable_data<int64_t>() = 0;
    *predictor.GetInput(2)->mutable_data<float>() = 0.f;
    predictor.Run();
  });
  if (predictor.GetOutput(0)->data<float>()[0] != static_cast<float>(passes)) {
    state.SkipWithError("wrong pass count");
  }
  const double ns = seconds * 1e9 / (static_cast<double>(state.iterations()) * passes);
  state.counters["ns_per_pass"] = ns;
  state.counters["ns_per_instruction"] = ns / 3;
}
BENCHMARK(BM_WhileLoop)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();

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
#include <string>

#include "api/dizir_api.h"
#include "benchmarks/bench_common.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

namespace mw = model_writer;

mw::OpDef& Increment(mw::BlockDef& b, const std::string& x, const std::string& out, float step) {
  return b.AddOp("increment").Input("X", {x}).Output("Out", {out}).SetFloat("step", step);
}

void LessThan(mw::BlockDef& b) {
  b.AddOp("less_than")
      .Input("X", {"i"})
      .Input("Y", {"n"})
      .Output("Out", {"cond"})
      .SetInt("axis", -1)
      .SetBool("force_cpu", false)
      .KernelType("def", TARGET(kHost), PRECISION(kInt64), DATALAYOUT(kAny));
}

std::string CountingLoop() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"n", "i0", "i"}) b.AddTensorVar(v, mw::var_type::kInt64, {1});
  for (const char* v : {"acc0", "acc"}) b.AddTensorVar(v, mw::var_type::kFP32, {1});
  b.AddTensorVar("cond", mw::var_type::kBool, {1});
  b.AddFeed("n", 0);
  b.AddFeed("i0", 1);
  b.AddFeed("acc0", 2);
  Increment(b, "i0", "i", 0.f);
  Increment(b, "acc0", "acc", 0.f);
  LessThan(b);
  b.AddOp("while").Input("Condition", {"cond"}).SetBlock("sub_block", 1);
  b.AddFetch("acc", 0);
  mw::BlockDef& body = prog.AddBlock(0);
  Increment(body, "acc", "acc", 1.f);
  Increment(body, "i", "i", 1.f);
  LessThan(body);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

void BM_WhileLoop(benchmark::State& state) {
  const int64_t passes = state.range(0);
  SetThreads(1);
  DizirPredictor predictor(CountingLoop(), true);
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

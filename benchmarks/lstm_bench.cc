// The float lstm kernel (LSTMComputeRun) on 1 and 16 sequences of 32 steps,
// frame H = 128, 256 and 512, at 1 and 4 threads, with initial states so
// that every step has its hidden product.
//
//   BM_Lstm/sequences/H/threads   the whole run
//
// Counters: us_per_step, the run's time over its 32 steps; gemm_share, the
// time sgemm alone takes on the step shape (M = sequences, N = 4H, K = H,
// beta 1) 32 times, over the run's time (the median of 5 batches, measured
// in the same process); GFLOPS and pct_peak of those products within the
// run (2 M N K per step).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "backends/arm/math/gemm/sgemm.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/tensor.h"
#include "kernels/arm/lstm_compute.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

constexpr int kSteps = 32;

void Fill(TensorZent* t, std::vector<int64_t> dims, float seed) {
  t->Resize(dims);
  const std::vector<float> v = Values(static_cast<size_t>(t->numel()), seed);
  std::copy(v.begin(), v.end(), t->mutable_data<float>());
}

void BM_Lstm(benchmark::State& state) {
  const int seqs = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  SetThreads(threads);
  const int64_t rows = int64_t{seqs} * kSteps;
  TensorZent input, weight, bias, h0, c0, hidden, cell, batch_gate, pre_act;
  Fill(&input, {rows, 4 * h}, 0.5f);
  Fill(&weight, {h, 4 * h}, 0.55f);
  Fill(&bias, {1, 7 * h}, 0.45f);
  Fill(&h0, {seqs, h}, 0.3f);
  Fill(&c0, {seqs, h}, 0.7f);
  std::vector<uint64_t> lod;
  for (int s = 0; s <= seqs; ++s) lod.push_back(static_cast<uint64_t>(s) * kSteps);
  input.set_lod({lod});
  operators::LstmParam p;
  p.Input = &input;
  p.Weight = &weight;
  p.Bias = &bias;
  p.H0 = &h0;
  p.C0 = &c0;
  p.Hidden = &hidden;
  p.Cell = &cell;
  p.BatchGate = &batch_gate;
  p.BatchCellPreAct = &pre_act;
  p.use_peepholes = true;
  p.gate_activation = ActivationType::kSigmoid;
  p.cell_activation = ActivationType::kTanh;
  p.candidate_activation = ActivationType::kTanh;
  ARMContext ctx;
  const double seconds =
      TimeCalls(state, [&] { kernels::arm::LSTMComputeRun(p, &ctx, false); });
  const double run_seconds = seconds / static_cast<double>(state.iterations());

  const std::vector<float> a = Values(static_cast<size_t>(seqs) * h, 0.3f);
  std::vector<float> c(static_cast<size_t>(seqs) * 4 * h, 0.f);
  const float* w = weight.data<float>();
  const double gemm_runs_per_second = MedianRate(
      [&] {
        for (int t = 0; t < kSteps; ++t) {
          sgemm(false, false, seqs, 4 * h, h, 1.f, a.data(), h, w, 4 * h, 1.f, c.data(), 4 * h,
                nullptr, false, FusedActivation(), &ctx);
        }
      },
      1.0);
  state.counters["us_per_step"] = run_seconds / kSteps * 1e6;
  state.counters["gemm_share"] = (1e-9 / gemm_runs_per_second) / run_seconds;
  ReportGflops(state, 2.0 * seqs * 4.0 * h * h * kSteps, seconds, threads);
}

void Shapes(benchmark::internal::Benchmark* b) {
  for (int seqs : {1, 16}) {
    for (int h : {128, 256, 512}) {
      for (int threads : {1, 4}) b->Args({seqs, h, threads});
    }
  }
}

BENCHMARK(BM_Lstm)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();

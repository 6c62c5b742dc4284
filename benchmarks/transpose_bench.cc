// The ARM transpose kernel on float NCHW to NHWC ({0, 2, 3, 1}), through its
// two paths: the batched matrix transpose in 4x4 NEON tiles the kernel
// takes, and the general odometer walk it takes for other permutations.
//
//   BM_TransposeMat/C/HW/threads       transpose_mat, one C x HW matrix
//   BM_TransposeGeneric/C/HW/threads   transpose_generic<float> on the
//                                      same [1, C, H, W] tensor
//
// Counter GBps: 8 C HW bytes per call (each element read once, written
// once).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "benchmarks/bench_common.h"
#include "core/tensor.h"
#include "kernels/arm/transpose_compute.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

void ReportGBps(benchmark::State& state, int64_t elements, double seconds) {
  state.counters["GBps"] =
      8.0 * static_cast<double>(elements) * state.iterations() / seconds * 1e-9;
}

void BM_TransposeMat(benchmark::State& state) {
  const int c = static_cast<int>(state.range(0));
  const int hw = static_cast<int>(state.range(1));
  SetThreads(static_cast<int>(state.range(2)));
  const std::vector<float> in = Values(static_cast<size_t>(c) * hw, 0.5f);
  std::vector<float> out(in.size());
  const double seconds = TimeCalls(
      state, [&] { kernels::arm::transpose_mat(in.data(), out.data(), 1, hw, c); });
  ReportGBps(state, static_cast<int64_t>(c) * hw, seconds);
  SetThreads(1);
}

void BM_TransposeGeneric(benchmark::State& state) {
  const int64_t c = state.range(0);
  const int64_t hw = state.range(1);
  const int64_t h = static_cast<int64_t>(std::sqrt(static_cast<double>(hw)));
  SetThreads(static_cast<int>(state.range(2)));
  TensorZent x;
  x.Resize({1, c, h, hw / h});
  const std::vector<float> values = Values(static_cast<size_t>(x.numel()), 0.5f);
  float* xd = x.mutable_data<float>();
  for (size_t i = 0; i < values.size(); ++i) xd[i] = values[i];
  TensorZent out;
  out.Resize({1, h, hw / h, c});
  const std::vector<int32_t> axis = {0, 2, 3, 1};
  const double seconds =
      TimeCalls(state, [&] { kernels::arm::transpose_generic<float>(axis, x, &out); });
  ReportGBps(state, x.numel(), seconds);
  SetThreads(1);
}

// MobileNet-like activations: 32 x 112 x 112, 128 x 56 x 56, 512 x 14 x 14,
// and one whose extents are not multiples of 4 (3 x 225 x 225).
void Shapes(benchmark::internal::Benchmark* b) {
  for (const auto& s : std::vector<std::vector<int64_t>>{
           {32, 112 * 112}, {128, 56 * 56}, {512, 14 * 14}, {3, 225 * 225}}) {
    for (int64_t threads : {1, 4}) b->Args({s[0], s[1], threads});
  }
}

BENCHMARK(BM_TransposeMat)->Apply(Shapes)->UseRealTime();
BENCHMARK(BM_TransposeGeneric)->Apply(Shapes)->UseRealTime();

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();

// The ARM slice routine and kernel on a channel slice of [1, 64, 56, 56]
// (channels 16 to 48), recorded only.
//
//   BM_SliceRoutine/begin/end     arm::math::slice<float>
//   BM_SliceKernel/begin/end      the registered "slice" kernel (def), bounds
//                                 from the attributes
//
// Counter GBps: the box read and written per call (8 bytes per element).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/arm/math/slice/slice.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

// Measures one channel slice two ways, as a direct call to the math routine and as launches of the
// registered kernel, on inputs of the same shape and fill so that the two rates can be compared.
// Both run on one thread through TimeCalls, then pass their element count and the measured seconds
// to ReportGBps.
const std::vector<int64_t> kDims = {1, 64, 56, 56};

// seconds covers all iterations, hence the factor state.iterations(). Channels 16 to 48 give 32 *
// 56 * 56 = 100352 elements, so 802816 bytes per call.
void ReportGBps(benchmark::State& state, int64_t elements, double seconds) {
  state.counters["GBps"] =
      8.0 * static_cast<double>(elements) * state.iterations() / seconds * 1e-9;
}

void BM_SliceRoutine(benchmark::State& state) {
  const int begin = static_cast<int>(state.range(0));
  const int end = static_cast<int>(state.range(1));
  SetThreads(1);
  // The count is the product of kDims and has to change with it, since slice is told that x has
  // those extents.
  const std::vector<float> x = Values(64 * 56 * 56, 0.5f);
  std::vector<float> y(static_cast<size_t>(end - begin) * 56 * 56);
  const double seconds = TimeCalls(
      state, [&] { arm::math::slice<float>(x.data(), kDims, {1}, {begin}, {end}, y.data()); });
  ReportGBps(state, static_cast<int64_t>(y.size()), seconds);
}

void BM_SliceKernel(benchmark::State& state) {
  SetThreads(1);
  TensorZent x, out;
  x.Resize(kDims);
  float* xd = x.mutable_data<float>();
  const std::vector<float> values = Values(static_cast<size_t>(x.numel()), 0.5f);
  for (size_t i = 0; i < values.size(); ++i) xd[i] = values[i];
  operators::SliceParam p;
  p.X = &x;
  p.Out = &out;
  p.axes = {1};
  p.starts = {static_cast<int>(state.range(0))};
  p.ends = {static_cast<int>(state.range(1))};
  p.infer_flags = {1};
  std::vector<std::unique_ptr<KernelBase>> kernels = KernelCreatorRegistry::Global().Create(
      "slice", TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
  // Taken by position, so the list must not be empty and its first entry must be the kernel meant
  // here.
  std::unique_ptr<KernelBase> k = std::move(kernels.front());  // "def"
  k->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  // out gets no Resize in this function, so its element count is read only after the launches.
  ReportGBps(state, out.numel(), seconds);
}

BENCHMARK(BM_SliceRoutine)->Args({16, 48})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SliceKernel)->Args({16, 48})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();

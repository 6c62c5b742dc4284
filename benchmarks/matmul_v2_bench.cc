// The matmul_v2 kernels as the registry hands them out against their GEMM
// called directly on the same per-batch products, on the matrix products of
// transformer layers (attention heads of BERT-base, its projections).
//
//   MatMulV2/<row>/<impl>/threads:<n>
//
// impl: "kernel" the float kernel (first launch, which sizes it, untimed),
// "sgemm" one sgemm per batch on the same operands; "kernel_int8" the int8
// kernel, "gemm_s8" one gemm_s8<float> per batch with unit row scales.
// Counters: GFLOPS (2 B M N K per launch), pct_peak (percent of threads x
// the probed one-thread peak) and, on the kernel rows, pct_gemm: the rate as
// a percentage of the direct GEMM's on that row, the two timed alternately
// in the same iterations (the reported time is the kernel's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/int8/gemm_s8.h"
#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

struct Row {
  std::string name;
  std::vector<int64_t> x, y;
  bool trans_y;
  int64_t batches, m, n, k;
  double flops() const { return 2.0 * batches * m * n * k; }
};

const std::vector<Row> kRows = {
    {"12x128x64_by_12x64x128", {12, 128, 64}, {12, 64, 128}, false, 12, 128, 128, 64},
    {"12x128x64_by_12x128x64^T", {12, 128, 64}, {12, 128, 64}, true, 12, 128, 128, 64},
    {"12x128x128_by_12x128x64", {12, 128, 128}, {12, 128, 64}, false, 12, 128, 64, 128},
    {"1x384x768_by_768x768", {1, 384, 768}, {768, 768}, false, 1, 384, 768, 768},
    {"1x128x768_by_768x3072", {1, 128, 768}, {768, 3072}, false, 1, 128, 3072, 768},
};

// The operands of one row, float or int8, and Out.
struct RowData {
  TensorZent x, y, out;
  operators::MatMulParam param;

  RowData(const Row& r, bool int8) {
    x.Resize(r.x);
    y.Resize(r.y);
    out.Resize({r.batches, r.m, r.n});
    if (int8) {
      Copy(&x, Int8Values(static_cast<size_t>(x.numel()), 1));
      Copy(&y, Int8Values(static_cast<size_t>(y.numel()), 2));
    } else {
      Copy(&x, Values(static_cast<size_t>(x.numel()), 0.5f));
      Copy(&y, Values(static_cast<size_t>(y.numel()), 0.25f));
    }
    out.mutable_data<float>();
    param.X = &x;
    param.Y = &y;
    param.Out = &out;
    param.transpose_Y = r.trans_y;
    param.enable_int8 = int8;
    param.input_scale = 0.05f;
    param.weight_scale = {0.02f};
  }
  template <typename T>
  static void Copy(TensorZent* t, const std::vector<T>& v) {
    std::copy(v.begin(), v.end(), t->mutable_data<T>());
  }
};

// The direct GEMM of a row: one call per batch on RowData's operands.
std::function<void()> DirectGemm(const Row& r, RowData* d, bool int8, ARMContext* ctx,
                                 std::vector<float>* unit_scale) {
  const int m = static_cast<int>(r.m), n = static_cast<int>(r.n), k = static_cast<int>(r.k);
  const int64_t x_step = r.m * r.k, y_step = r.y.size() >= 3 ? r.k * r.n : 0, out_step = r.m * r.n;
  float* out = d->out.mutable_data<float>();
  if (int8) {
    unit_scale->assign(m, 1.f);
    const int8_t* x = d->x.data<int8_t>();
    const int8_t* y = d->y.data<int8_t>();
    return [=] {
      for (int64_t b = 0; b < r.batches; ++b) {
        gemm_s8<float>(false, r.trans_y, m, n, k, x + b * x_step, y + b * y_step, out + b * out_step,
                       nullptr, false, unit_scale->data(), FusedActivation(), ctx);
      }
    };
  }
  const float* x = d->x.data<float>();
  const float* y = d->y.data<float>();
  return [=] {
    for (int64_t b = 0; b < r.batches; ++b) {
      sgemm(false, r.trans_y, m, n, k, 1.f, x + b * x_step, k, y + b * y_step, r.trans_y ? k : n,
            0.f, out + b * out_step, n, nullptr, false, FusedActivation(), ctx);
    }
  };
}

// Each iteration times one kernel launch and then one direct GEMM on the
// same products, so that pct_gemm compares the two under the same load.
void RunKernel(benchmark::State& state, const Row& r, bool int8, int threads) {
  PeakGflops();
  SetThreads(threads);
  RowData d(r, int8);
  auto created = KernelCreatorRegistry::Global().Create(
      "matmul_v2", TargetType::kARM, int8 ? PrecisionType::kInt8 : PrecisionType::kFloat,
      DataLayoutType::kNCHW);
  std::unique_ptr<KernelBase> kernel = std::move(created.front());
  kernel->SetParam(d.param);
  kernel->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  kernel->Launch();  // sizes the products
  RowData direct_data(r, int8);
  ARMContext ctx;
  std::vector<float> unit_scale;
  const std::function<void()> direct = DirectGemm(r, &direct_data, int8, &ctx, &unit_scale);
  direct();
  double kernel_seconds = 0.0, direct_seconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    kernel->Launch();
    const auto t1 = std::chrono::steady_clock::now();
    direct();
    const auto t2 = std::chrono::steady_clock::now();
    kernel_seconds += std::chrono::duration<double>(t1 - t0).count();
    direct_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    benchmark::ClobberMemory();
  }
  ReportGflops(state, r.flops(), kernel_seconds, threads);
  state.counters["pct_gemm"] = 100.0 * direct_seconds / kernel_seconds;
  SetThreads(1);
}

void RunDirect(benchmark::State& state, const Row& r, bool int8, int threads) {
  PeakGflops();
  SetThreads(threads);
  RowData d(r, int8);
  ARMContext ctx;
  std::vector<float> unit_scale;
  const std::function<void()> call = DirectGemm(r, &d, int8, &ctx, &unit_scale);
  call();
  const double seconds = TimeCalls(state, call);
  ReportGflops(state, r.flops(), seconds, threads);
  SetThreads(1);
}

void RegisterAll() {
  for (const Row& r : kRows) {
    for (bool int8 : {false, true}) {
      for (int threads : {1, 4}) {
        const std::string at = "/threads:" + std::to_string(threads);
        const std::string base = "MatMulV2/" + r.name + "/";
        benchmark::RegisterBenchmark(
            (base + (int8 ? "kernel_int8" : "kernel") + at).c_str(),
            [r, int8, threads](benchmark::State& s) { RunKernel(s, r, int8, threads); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (base + (int8 ? "gemm_s8" : "sgemm") + at).c_str(),
            [r, int8, threads](benchmark::State& s) { RunDirect(s, r, int8, threads); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  morvik::zent::bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

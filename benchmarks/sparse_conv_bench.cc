// The sparse 1x1 convolutions on the pointwise layers of MobileNet (224 x 224
// input) with 50, 75 and 90 % zero weights, against the dense
// conv1x1s1_gemm on the same layer.
//
//   BM_SparseConv/form/layer/zero_pct/threads
//     form   0 fp32, 1 fp32 paired, 2 int8 -> fp32, 3 int8 -> fp32 paired,
//            4 int8 -> int8, 5 int8 -> int8 paired
//     layer  index into MobileNetConv1x1() ({ic, hw, oc})
//
// The plain forms get unstructured zeros; the paired forms zeros shared by
// each channel pair, so both store the same number of weights. Counters:
// GFLOPS in dense-equivalent work (2 oc hw hw ic per image, zeros
// included), pct_peak (percent of threads x the probed one-thread peak),
// vs_dense (GFLOPS over those of the fp32 conv1x1s1_gemm on the layer, bias
// and relu fused in both, measured once per layer and thread count).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "backends/arm/math/conv/conv_gemm.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/sparse/sparse_conv.h"
#include "backends/arm/math/sparse/sparse_semi_conv.h"
#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "tools/model_writer/sparse_encoder.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

using model_writer::EncodeSparse;

// Whether weight (c, k) is kept: a fixed hash against the kept share; the
// paired pattern hashes the pair, so both channels keep the same rows.
bool Kept(int c, int k, int zero_pct, bool paired) {
  uint32_t h = static_cast<uint32_t>((paired ? c / 2 : c) * 7919 + k * 104729);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h % 100) >= zero_pct;
}

template <typename T>
std::vector<T> Filter(int oc, int ic, int zero_pct, bool paired, const std::vector<T>& values) {
  std::vector<T> f(static_cast<size_t>(oc) * ic, T(0));
  for (int c = 0; c < oc; ++c) {
    for (int k = 0; k < ic; ++k) {
      const size_t i = static_cast<size_t>(c) * ic + k;
      if (Kept(c, k, zero_pct, paired)) f[i] = values[i] == T(0) ? T(1) : values[i];
    }
  }
  return f;
}

// The dense fp32 GEMM convolution's rate on the layer, once per layer and
// thread count.
double DenseGflops(int ic, int hw, int oc, int threads) {
  static std::map<std::vector<int>, double> rates;
  const std::vector<int> key = {ic, hw, oc, threads};
  auto it = rates.find(key);
  if (it != rates.end()) return it->second;
  ARMContext ctx;
  const int n = hw * hw;
  const auto in = Values(static_cast<size_t>(ic) * n, 0.5f);
  const auto raw = Values(static_cast<size_t>(oc) * ic, 0.25f);
  const auto bias = Values(oc, 0.1f);
  std::vector<float> weights(sgemm_packed_a_size(0, oc, ic));
  prepack_a(weights.data(), raw.data(), 1.f, ic, 0, oc, 0, ic, false, &ctx);
  std::vector<float> out(static_cast<size_t>(oc) * n);
  ConvGeometry geom;
  geom.kernel_h = geom.kernel_w = 1;
  geom.stride_h = geom.stride_w = 1;
  geom.flag_bias = true;
  geom.act = Relu();
  const double rate = MedianRate(
      [&] {
        conv1x1s1_gemm(in.data(), out.data(), 1, oc, hw, hw, ic, hw, hw, weights.data(),
                       bias.data(), geom, &ctx);
      },
      2.0 * oc * n * ic);
  rates[key] = rate;
  return rate;
}

void BM_SparseConv(benchmark::State& state) {
  const int form = static_cast<int>(state.range(0));
  const std::vector<int64_t>& layer = MobileNetConv1x1()[state.range(1)];
  const int zero_pct = static_cast<int>(state.range(2));
  const int threads = static_cast<int>(state.range(3));
  const int ic = static_cast<int>(layer[0]), hw = static_cast<int>(layer[1]);
  const int oc = static_cast<int>(layer[2]), n = hw * hw;
  const bool paired = form % 2 == 1;
  PeakGflops();
  SetThreads(threads);
  const double dense = DenseGflops(ic, hw, oc, threads);
  const auto bias = Values(oc, 0.1f);
  const std::vector<float> scale(oc, 0.01f);
  const FusedActivation relu = Relu();
  double seconds = 0;
  int64_t stored = 0;
  if (form < 2) {
    const auto e = EncodeSparse(Filter(oc, ic, zero_pct, paired, Values(size_t(oc) * ic, 0.25f)),
                                oc, ic, n, paired);
    const auto in = Values(static_cast<size_t>(ic) * n, 0.5f);
    const std::vector<uint32_t> ocnz(e.oc_nonzeros.begin(), e.oc_nonzeros.end());
    std::vector<float> out(static_cast<size_t>(oc) * n);
    const float* x = in.data() + static_cast<int64_t>(e.first_ic) * n;
    stored = static_cast<int64_t>(e.nonzero_weights.size());
    seconds = TimeCalls(state, [&] {
      (paired ? zent::arm::math::sparse_semi_conv_fp32 : zent::arm::math::sparse_conv_fp32)(
          e.nonzero_weights.data(), x, e.diffs.data(), ocnz.data(), bias.data(), out.data(), oc,
          ic, n, relu);
    });
  } else {
    const auto e = EncodeSparse(
        Filter(oc, ic, zero_pct, paired, Int8Values(size_t(oc) * ic, 3)), oc, ic, n, paired);
    const auto in = Int8Values(static_cast<size_t>(ic) * n, 5);
    const std::vector<uint32_t> ocnz(e.oc_nonzeros.begin(), e.oc_nonzeros.end());
    const int8_t* x = in.data() + static_cast<int64_t>(e.first_ic) * n;
    stored = static_cast<int64_t>(e.nonzero_weights.size());
    if (form < 4) {
      std::vector<float> out(static_cast<size_t>(oc) * n);
      seconds = TimeCalls(state, [&] {
        (paired ? zent::arm::math::sparse_semi_conv_int8_fp32
                : zent::arm::math::sparse_conv_int8_fp32)(e.nonzero_weights.data(), x,
                                                          e.diffs.data(), ocnz.data(),
                                                          bias.data(), scale.data(), out.data(),
                                                          oc, ic, n, relu);
      });
    } else {
      std::vector<int8_t> out(static_cast<size_t>(oc) * n);
      seconds = TimeCalls(state, [&] {
        (paired ? zent::arm::math::sparse_semi_conv_int8_int8
                : zent::arm::math::sparse_conv_int8_int8)(e.nonzero_weights.data(), x,
                                                          e.diffs.data(), ocnz.data(),
                                                          bias.data(), scale.data(), out.data(),
                                                          oc, ic, n, relu);
      });
    }
  }
  ReportGflops(state, 2.0 * oc * n * ic, seconds, threads);
  state.counters["vs_dense"] = state.counters["GFLOPS"] / dense;
  state.counters["stored"] = static_cast<double>(stored);
  SetThreads(1);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int form = 0; form < 6; ++form)
    for (int layer : {0, 2, 4, 6, 8})
      for (int zero_pct : {50, 75, 90}) b->Args({form, layer, zero_pct, 1});
  for (int form : {0, 1, 2, 3})
    for (int zero_pct : {50, 75, 90}) b->Args({form, 4, zero_pct, 4});
}

BENCHMARK(BM_SparseConv)->Apply(Args)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();

// The two-stage detection tails on the host: roi_align with its sample
// table built once per ROI against a plain loop that rebuilds it for every
// channel, generate_proposals_v2 on one image, and retinanet_detection_output
// on one image of a five-level head. See benchmarks/README.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "backends/host/math/roi_align.h"
#include "benchmarks/bench_common.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

namespace hm = host::math;

// 600 / 16 = 37.5 is rounded up to 38 rows; 800 / 16 gives the 50 columns.
constexpr int kChannels = 256, kMapH = 38, kMapW = 50;  // a 600 x 800 image at stride 16

// The input and output of one roi_align case, built the same way for both benchmarks so that they
// differ only in how the routine is called.
struct AlignCase {
  hm::RoiAlignGeometry g;
  std::vector<float> map, rois, out;
  AlignCase(int rois_num, int ratio) {
    g.channels = kChannels;
    g.height = kMapH;
    g.width = kMapW;
    g.pooled_height = g.pooled_width = 7;
    g.spatial_scale = 1.f / 16;
    g.sampling_ratio = ratio;
    map = Values(static_cast<size_t>(kChannels) * kMapH * kMapW, 0.5f);
    // Boxes of 32 to 288 pixels over the image.
    for (int r = 0; r < rois_num; ++r) {
      // The remainders spread the boxes repeatably without a random generator. For r = 20, x = 740
      // % 560 = 180, y = 340, w = 32 + 68 = 100 and h = 32 + 124 = 156, so the box is (180, 340,
      // 280, 496). Since x stays below 560 and y below 360, clamping to 799 and 599 never empties
      // a box.
      const float x = static_cast<float>((r * 37) % 560), y = static_cast<float>((r * 53) % 360);
      const float w = 32.f + static_cast<float>((r * 29) % 256), h = 32.f + static_cast<float>((r * 41) % 232);
      rois.insert(rois.end(), {x, y, std::min(x + w, 799.f), std::min(y + h, 599.f)});
    }
    // 49 is the 7 x 7 pooled cells of one channel, so this must change together with pooled_height
    // and pooled_width.
    out.resize(static_cast<size_t>(rois_num) * kChannels * 49);
  }
};

// Asks the global registry for the host float NCHW kernel registered under the alias "def"; the
// caller owns the result.
std::unique_ptr<KernelBase> HostKernel(const std::string& op_type) {
  return KernelCreatorRegistry::Global().CreateKernel(
      {op_type, Place(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW), "def"});
}

// ROIs per second.
void BM_RoiAlign(benchmark::State& state) {
  AlignCase c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Declared outside the timed call, so one vector serves all ROIs and iterations.
  std::vector<hm::BilinearSample> table;
  const int64_t rois = state.range(0);
  const double seconds = TimeCalls(state, [&] {
    for (int64_t n = 0; n < rois; ++n) {
      // A box takes 4 floats and an output 256 * 49, so ROI 2 reads from rois[8] and writes from
      // out[25088].
      hm::RoiAlignOne(c.g, &c.rois[n * 4], c.map.data(), &c.out[n * kChannels * 49], &table);
    }
  });
  state.counters["rois_per_s"] = static_cast<double>(rois) * state.iterations() / seconds;
}

// The same output with the taps rebuilt for every channel.
void BM_RoiAlignNaive(benchmark::State& state) {
  AlignCase c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  hm::RoiAlignGeometry one = c.g;
  // With one channel in the geometry, each call handles a single plane, which is what forces the
  // table to be rebuilt per channel.
  one.channels = 1;
  std::vector<hm::BilinearSample> table;
  const int64_t rois = state.range(0);
  const double seconds = TimeCalls(state, [&] {
    for (int64_t n = 0; n < rois; ++n) {
      for (int ch = 0; ch < kChannels; ++ch) {
        // Planes are 38 * 50 = 1900 floats apart. The output offset keeps the layout of
        // BM_RoiAlign: ROI 1, channel 3 starts at (256 + 3) * 49 = 12691.
        hm::RoiAlignOne(one, &c.rois[n * 4], c.map.data() + ch * kMapH * kMapW,
                        &c.out[(n * kChannels + ch) * 49], &table);
      }
    }
  });
  state.counters["rois_per_s"] = static_cast<double>(rois) * state.iterations() / seconds;
}

// Pairs of ROI count and sampling ratio; both benchmarks take the same four, so their rows compare
// directly.
void Shapes(benchmark::internal::Benchmark* b) {
  for (int rois : {300, 1000})
    for (int ratio : {2, 0}) b->Args({rois, ratio});
}
BENCHMARK(BM_RoiAlign)->Apply(Shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoiAlignNaive)->Apply(Shapes)->Unit(benchmark::kMillisecond);

// One image: 15 anchors per cell on a 50 x 76 map, 6000 before and 1000
// after suppression.
void BM_GenerateProposalsV2(benchmark::State& state) {
  constexpr int kA = 15, kH = 50, kW = 76;
  TensorZent scores, deltas, im, anchors, vars, rois, probs;
  // Resize must precede mutable_data, and v must hold as many values as dims multiply to, because
  // the copy follows the length of v.
  auto fill = [](TensorZent* t, std::vector<int64_t> dims, const std::vector<float>& v) {
    t->Resize(dims);
    std::copy(v.begin(), v.end(), t->mutable_data<float>());
  };
  const int m = kA * kH * kW;
  std::vector<float> s(m), d(4 * m), a, var(4 * m, 1.f);
  // 7919 shares no factor with m = 57000, so the scores are a permutation of 0/m to (m - 1)/m
  // without ties. The largest product, about 451 million, still fits in an int.
  for (int i = 0; i < m; ++i) s[i] = static_cast<float>((i * 7919) % m) / m;
  for (int i = 0; i < 4 * m; ++i) d[i] = 0.1f * std::sin(0.37f * i);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < kA; ++k) {
        // Five sizes times three factors make the 15 anchors: k = 0 gives 5.6, k = 7 gives 8 * 3 =
        // 24 and k = 14 gives 8 * 5 * 1.4 = 56.
        const float half = 8.f * (1 + k % 5) * (k < 5 ? 0.7f : k < 10 ? 1.f : 1.4f);
        const float cx = x * 16.f + 7.5f, cy = y * 16.f + 7.5f;
        // The y, x, k loop order matches the {kH, kW, kA, 4} shape given to the anchors below.
        a.insert(a.end(), {cx - half, cy - half, cx + half, cy + half});
      }
  fill(&scores, {1, kA, kH, kW}, s);
  fill(&deltas, {1, 4 * kA, kH, kW}, d);
  fill(&im, {1, 2}, {800.f, 1216.f});
  fill(&anchors, {kH, kW, kA, 4}, a);
  fill(&vars, {kH, kW, kA, 4}, var);
  operators::GenerateProposalsV2Param p;
  // The parameter holds pointers to the local tensors, so they must outlive every Launch.
  p.Scores = &scores, p.BboxDeltas = &deltas, p.ImShape = &im, p.Anchors = &anchors;
  p.Variances = &vars, p.RpnRois = &rois, p.RpnRoiProbs = &probs;
  p.pre_nms_topN = 6000, p.post_nms_topN = 1000, p.nms_thresh = 0.7f, p.min_size = 0.f;
  std::unique_ptr<KernelBase> k = HostKernel("generate_proposals_v2");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  state.counters["images_per_s"] = state.iterations() / seconds;
  // Read after the timed calls, since the kernel sets the size of rois when it runs.
  state.counters["proposals"] = static_cast<double>(rois.dims()[0]);
}
BENCHMARK(BM_GenerateProposalsV2)->Unit(benchmark::kMillisecond);

// One image, five levels of 9 anchors per cell (strides 8 to 128 over
// 512 x 512) and 80 classes, 1000 candidates per level, 100 kept.
void BM_RetinanetDetectionOutput(benchmark::State& state) {
  constexpr int kClasses = 80;
  // p keeps raw pointers to these tensors. Holding each through a unique_ptr keeps its address
  // fixed while the vector grows.
  std::vector<std::unique_ptr<TensorZent>> owned;
  auto tensor = [&owned](std::vector<int64_t> dims, const std::vector<float>& v) {
    owned.push_back(std::make_unique<TensorZent>());
    owned.back()->Resize(dims);
    std::copy(v.begin(), v.end(), owned.back()->mutable_data<float>());
    return owned.back().get();
  };
  operators::RetinanetDetectionOutputParam p;
  for (int l = 0; l < 5; ++l) {
    // The side halves as the stride doubles, so every level spans 512 pixels: 64 cells at stride 8
    // down to 4 at stride 128, or 36864 down to 144 anchors.
    const int side = 64 >> l, m = side * side * 9;
    const float stride = static_cast<float>(8 << l);
    std::vector<float> a, s(static_cast<size_t>(m) * kClasses), d(4 * m);
    for (int i = 0; i < m; ++i) {
      const int cell = i / 9;
      const float cx = (cell % side) * stride, cy = (cell / side) * stride;
      // The nine anchors of a cell are three sizes, each occurring three times. At level 0, i = 30
      // is cell 3 with half = 8, giving the box (16, -8, 32, 8).
      const float half = stride * (1 + i % 3);
      a.insert(a.end(), {cx - half, cy - half, cx + half, cy + half});
    }
    // Scores lie in [0, 0.2), so about three quarters pass the 0.05 threshold and the larger
    // levels have far more candidates than nms_top_k.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>((i * 7919) % 10007) / 10007.f * 0.2f;
    for (size_t i = 0; i < d.size(); ++i) d[i] = 0.1f * std::cos(0.41f * i);
    p.anchors.push_back(tensor({m, 4}, a));
    p.scores.push_back(tensor({1, m, kClasses}, s));
    p.bboxes.push_back(tensor({1, m, 4}, d));
  }
  TensorZent im, out;
  im.Resize({1, 3});
  // The temporary vector lives until the end of the full expression, long enough for the copy.
  std::copy_n(std::vector<float>{512, 512, 1}.begin(), 3, im.mutable_data<float>());
  p.im_info = &im, p.out = &out;
  p.score_threshold = 0.05f, p.nms_top_k = 1000, p.nms_threshold = 0.5f, p.nms_eta = 1.f;
  p.keep_top_k = 100;
  std::unique_ptr<KernelBase> k = HostKernel("retinanet_detection_output");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  state.counters["images_per_s"] = state.iterations() / seconds;
}
BENCHMARK(BM_RetinanetDetectionOutput)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();

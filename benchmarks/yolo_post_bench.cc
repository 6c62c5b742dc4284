// The post-processing of a YOLO head at 416 x 416: three scales of 13, 26
// and 52 cells, three anchors each (10647 boxes), 80 classes.
//
//   BM_YoloBox/share            the yolo_box kernel on the three heads;
//                               share 0 a typical head (about 3 % of the
//                               boxes confident), 1 every box confident
//   BM_MulticlassNms/share      multiclass_nms3 on the decoded boxes and the
//                               transposed scores, score threshold 0.01,
//                               nms_top_k 400 per class, keep_top_k 100
//   BM_MatrixNms/share          matrix_nms, the same limits, linear decay
//   BM_Overlap/kind             the overlap of one pair: kind 0 two boxes
//                               (BoxOverlap), 1 two 4-point quadrilaterals
//                               (PolygonIoU, through the polygon clipper);
//                               counter ns_per_pair
// All on one thread; counters ms_per_image, candidates (scores above the
// threshold) and kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "kernels/host/multiclass_nms_compute.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

constexpr int kClasses = 80;
const int kCells[3] = {13, 26, 52};
const int kDownsample[3] = {32, 16, 8};
const std::vector<int32_t> kAnchors[3] = {
    {116, 90, 156, 198, 373, 326}, {30, 61, 62, 45, 59, 119}, {10, 13, 16, 30, 33, 23}};

std::unique_ptr<KernelBase> HostKernel(const char* op) {
  for (auto& k : KernelCreatorRegistry::Global().Create(op, TargetType::kHost,
                                                        PrecisionType::kFloat,
                                                        DataLayoutType::kNCHW)) {
    if (k->alias() != "def") continue;
    k->SetContext(KernelContextFactory::Global().NewContext(TargetType::kHost));
    return std::move(k);
  }
  return nullptr;
}

// A deterministic value in [0, 1) per index.
float Hash(uint64_t i) {
  i = (i + 0x9e3779b97f4a7c15ull) * 0xbf58476d1ce4e5b9ull;
  i ^= i >> 31;
  return static_cast<float>(i % 1000003) / 1000003.0f;
}

// The three heads [1, 3 * 85, S, S]: offsets and sizes near zero; class
// logits low but for one class per slot; objectness confident for about
// 3 % of the slots (share 0) or all of them (share 1).
struct Heads {
  TensorZent x[3], img, boxes[3], scores[3];
  operators::YoloBoxParam param[3];

  explicit Heads(bool all) {
    img.Resize({1, 2});
    img.mutable_data<int32_t>()[0] = 416;
    img.mutable_data<int32_t>()[1] = 416;
    for (int h = 0; h < 3; ++h) {
      const int s = kCells[h];
      x[h].Resize({1, 3 * (5 + kClasses), s, s});
      float* d = x[h].mutable_data<float>();
      const int64_t plane = static_cast<int64_t>(s) * s;
      for (int a = 0; a < 3; ++a) {
        for (int64_t p = 0; p < plane; ++p) {
          const uint64_t slot = (static_cast<uint64_t>(h) * 3 + a) * 100000 + p;
          float* ch = d + a * (5 + kClasses) * plane + p;
          for (int k = 0; k < 4; ++k) ch[k * plane] = Hash(slot * 7 + k) - 0.5f;
          const bool on = all || Hash(slot * 7 + 5) < 0.03f;
          ch[4 * plane] = on ? 1.f + 2.f * Hash(slot * 7 + 6) : -9.f + 4.f * Hash(slot * 7 + 6);
          const int likely = static_cast<int>(Hash(slot * 13) * kClasses);
          for (int c = 0; c < kClasses; ++c) {
            ch[(5 + c) * plane] = c == likely ? 2.f : -6.f + 2.f * Hash(slot * 131 + c);
          }
        }
      }
      boxes[h].Resize({1, 3 * plane, 4});
      scores[h].Resize({1, 3 * plane, kClasses});
      operators::YoloBoxParam& p = param[h];
      p.X = &x[h];
      p.ImgSize = &img;
      p.Boxes = &boxes[h];
      p.Scores = &scores[h];
      p.anchors = kAnchors[h];
      p.class_num = kClasses;
      p.conf_thresh = 0.01f;
      p.downsample_ratio = kDownsample[h];
    }
  }
};

void BM_YoloBox(benchmark::State& state) {
  SetThreads(1);
  Heads heads(state.range(0) == 1);
  std::unique_ptr<KernelBase> k[3];
  for (int h = 0; h < 3; ++h) {
    k[h] = HostKernel("yolo_box");
    k[h]->SetParam(heads.param[h]);
  }
  const double seconds = TimeCalls(state, [&] {
    for (auto& kh : k) kh->Launch();
  });
  state.counters["ms_per_image"] = seconds * 1e3 / state.iterations();
}

// Boxes [1, 10647, 4] and scores [1, 80, 10647] decoded from the heads.
struct NmsInput {
  TensorZent boxes, scores, out, index, count;
  int64_t candidates = 0;

  explicit NmsInput(bool all) {
    Heads heads(all);
    int64_t total = 0;
    for (int h = 0; h < 3; ++h) {
      auto k = HostKernel("yolo_box");
      k->SetParam(heads.param[h]);
      k->Launch();
      total += heads.boxes[h].dims()[1];
    }
    boxes.Resize({1, total, 4});
    scores.Resize({1, kClasses, total});
    float* b = boxes.mutable_data<float>();
    float* s = scores.mutable_data<float>();
    int64_t at = 0;
    for (int h = 0; h < 3; ++h) {
      const int64_t n = heads.boxes[h].dims()[1];
      std::copy(heads.boxes[h].data<float>(), heads.boxes[h].data<float>() + n * 4, b + at * 4);
      const float* hs = heads.scores[h].data<float>();
      for (int64_t i = 0; i < n; ++i) {
        for (int c = 0; c < kClasses; ++c) s[c * total + at + i] = hs[i * kClasses + c];
      }
      at += n;
    }
    for (int64_t i = 0; i < scores.numel(); ++i) candidates += s[i] > 0.01f;
  }
};

void BM_MulticlassNms(benchmark::State& state) {
  SetThreads(1);
  NmsInput in(state.range(0) == 1);
  operators::MulticlassNmsParam p;
  p.bboxes = &in.boxes;
  p.scores = &in.scores;
  p.out = &in.out;
  p.index = &in.index;
  p.nms_rois_num = &in.count;
  p.background_label = -1;
  p.score_threshold = 0.01f;
  p.nms_top_k = 400;
  p.nms_threshold = 0.45f;
  p.keep_top_k = 100;
  p.normalized = false;
  auto k = HostKernel("multiclass_nms3");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  state.counters["ms_per_image"] = seconds * 1e3 / state.iterations();
  state.counters["candidates"] = static_cast<double>(in.candidates);
  state.counters["kept"] = static_cast<double>(in.out.dims()[0]);
}

void BM_MatrixNms(benchmark::State& state) {
  SetThreads(1);
  NmsInput in(state.range(0) == 1);
  operators::MatrixNmsParam p;
  p.bboxes = &in.boxes;
  p.scores = &in.scores;
  p.out = &in.out;
  p.index = &in.index;
  p.rois_num = &in.count;
  p.background_label = -1;
  p.score_threshold = 0.01f;
  p.post_threshold = 0.01f;
  p.nms_top_k = 400;
  p.keep_top_k = 100;
  p.normalized = false;
  auto k = HostKernel("matrix_nms");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  state.counters["ms_per_image"] = seconds * 1e3 / state.iterations();
  state.counters["candidates"] = static_cast<double>(in.candidates);
  state.counters["kept"] = static_cast<double>(in.out.dims()[0]);
}

void BM_Overlap(benchmark::State& state) {
  SetThreads(1);
  const bool polygon = state.range(0) == 1;
  // Overlapping pairs: a quadrilateral and the same one shifted.
  constexpr int kPairs = 64;
  std::vector<float> a, b;
  for (int i = 0; i < kPairs; ++i) {
    const float x = 10.f * Hash(i), y = 10.f * Hash(i + 100), w = 4.f + Hash(i + 200);
    if (polygon) {
      const float q[8] = {x, y, x + w, y + 0.3f, x + w + 0.2f, y + w, x - 0.1f, y + w - 0.2f};
      a.insert(a.end(), q, q + 8);
      for (int k = 0; k < 8; ++k) b.push_back(q[k] + (k % 2 == 0 ? 1.3f : 0.7f));
    } else {
      const float r[4] = {x, y, x + w, y + w};
      a.insert(a.end(), r, r + 4);
      for (int k = 0; k < 4; ++k) b.push_back(r[k] + (k % 2 == 0 ? 1.3f : 0.7f));
    }
  }
  const int d = polygon ? 8 : 4;
  float sum = 0.f;
  const double seconds = TimeCalls(state, [&] {
    for (int i = 0; i < kPairs; ++i) {
      sum += polygon ? kernels::host::PolygonIoU(&a[i * d], &b[i * d], d)
                     : kernels::host::BoxOverlap(&a[i * d], &b[i * d], false);
    }
    benchmark::DoNotOptimize(sum);
  });
  state.counters["ns_per_pair"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * kPairs);
}

BENCHMARK(BM_YoloBox)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MulticlassNms)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixNms)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Overlap)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();

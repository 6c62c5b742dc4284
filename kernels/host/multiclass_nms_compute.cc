/*
 * Reduces both input layouts to one table of box offsets per image, then works in two passes: the
 * first suppresses and counts, the second writes rows at the offsets those counts give. ImageView
 * hides the layout from both passes, and a ClassMap per image (class to kept box indices) carries
 * the result between them. NmsOneClass does the greedy step and picks the rectangle or polygon
 * overlap by box width. Out cannot be sized before the first pass has finished with the last
 * image.
 */
#include "kernels/host/multiclass_nms_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "backends/host/math/gpc.h"
#include "core/lod_check.h"
#include "core/target_wrapper.h"
#include "kernels/operand_checks.h"
#include "utils/data_storage.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

using ClassMap = std::map<int, std::vector<int>>;

// One image's scores and boxes. Batched: scores [C, M], boxes [M, D] shared
// by the classes; level-of-detail: scores [M, C], boxes [M, C, 4].
struct ImageView {
  const float* scores;
  const float* boxes;
  int num_boxes;
  int num_classes;
  // Selects the layout in Score and Box, so callers index by class and box alone.
  bool lod;
  int box_size;  // D

  float Score(int c, int b) const {
    return lod ? scores[static_cast<int64_t>(b) * num_classes + c]
               : scores[static_cast<int64_t>(c) * num_boxes + b];
  }
  const float* Box(int c, int b) const {
    return lod ? boxes + (static_cast<int64_t>(b) * num_classes + c) * 4
               : boxes + static_cast<int64_t>(b) * box_size;
  }
};

// An inverted box has area 0. Without normalized, (0, 0, 9, 9) covers 10 x 10 = 100 pixels; with
// it the area is 81.
float BoxArea(const float* b, bool normalized) {
  if (b[2] < b[0] || b[3] < b[1]) return 0.0f;
  const float w = b[2] - b[0], h = b[3] - b[1];
  return normalized ? w * h : (w + 1.0f) * (h + 1.0f);
}

// The class map and the detection count of one image.
int NmsOneImage(const ImageView& im, const operators::MulticlassNmsParam& p, ClassMap* map) {
  int count = 0;
  std::vector<float> column(im.num_boxes);
  for (int c = 0; c < im.num_classes; ++c) {
    // The background class gets no map entry at all, so it yields no rows and does not count
    // towards keep_top_k.
    if (c == p.background_label) continue;
    // Scores are copied into a contiguous column because in the level-of-detail layout the scores
    // of one class lie num_classes floats apart.
    for (int b = 0; b < im.num_boxes; ++b) column[b] = im.Score(c, b);
    // Level-of-detail rows hold one box per class, so the next box of the same class is
    // num_classes boxes further on: 12 floats for 3 classes.
    const int stride = im.lod ? 4 * im.num_classes : im.box_size;
    std::vector<int>& kept = (*map)[c];
    // An image without boxes passes null, which is never read because the count is then 0.
    kept = NmsOneClass(im.num_boxes > 0 ? im.Box(c, 0) : nullptr, stride, column.data(),
                       im.num_boxes, p.score_threshold, p.nms_threshold, p.nms_eta, p.nms_top_k,
                       p.normalized, im.box_size);
    // Level-of-detail output lists the boxes of a class by index, while batched output keeps the
    // descending score order of NmsOneClass.
    if (im.lod) std::stable_sort(kept.begin(), kept.end());
    count += static_cast<int>(kept.size());
  }
  // A negative keep_top_k means no cap, while 0 goes on to the cap below and drops everything.
  if (p.keep_top_k < 0 || count <= p.keep_top_k) return count;
  struct Detection {
    float score;
    int cls, box;
  };
  std::vector<Detection> all;
  for (const auto& entry : *map) {
    for (int b : entry.second) all.push_back({im.Score(entry.first, b), entry.first, b});
  }
  // The sort is stable and the map iterates by class, so equal scores favour the lower class
  // label, then the earlier place in that class's list.
  std::stable_sort(all.begin(), all.end(),
                   [](const Detection& a, const Detection& b) { return a.score > b.score; });
  all.resize(p.keep_top_k);
  // The map is rebuilt from the survivors, so a class that lost all its detections disappears.
  // Boxes are appended in descending score, which is already the batched order.
  map->clear();
  for (const Detection& d : all) (*map)[d.cls].push_back(d.box);
  if (im.lod) {
    // The cap left the lists in score order, so the index order has to be restored.
    for (auto& entry : *map) std::stable_sort(entry.second.begin(), entry.second.end());
  }
  return p.keep_top_k;
}

// Rows [label, score, box] of one image from `out`, and their Index
// entries from `index` (when bound), `index_offset` being the image's first
// flat position.
void WriteDetections(const ImageView& im, const ClassMap& map, float* out, int32_t* index,
                     int64_t index_offset) {
  // The map is ordered, so the rows of an image ascend by class label. NmsOneImage's count must
  // equal the boxes visited here, as the caller sized out and index from it.
  for (const auto& entry : map) {
    const int c = entry.first;
    for (int b : entry.second) {
      out[0] = static_cast<float>(c);
      out[1] = im.Score(c, b);
      std::copy(im.Box(c, b), im.Box(c, b) + im.box_size, out + 2);
      out += im.box_size + 2;
      if (index != nullptr) {
        // With per-class boxes the position names box and class: box 2, class 1 of 3 classes is 2
        // * 3 + 1 = 7. Batched boxes are shared by the classes, so there the position is that of
        // the box alone.
        const int64_t at = im.lod ? static_cast<int64_t>(b) * im.num_classes + c : b;
        *index++ = static_cast<int32_t>(index_offset + at);
      }
    }
  }
}

}  // namespace

// Disjoint boxes leave early, which keeps w and h from both being negative and giving a positive
// product. Normalized (0, 0, 2, 2) and (1, 1, 3, 3) share 1 of 4 + 4 - 1 = 7, so the result is
// 1/7. Two coincident boxes of zero area give 0 / 0, a NaN.
float BoxOverlap(const float* a, const float* b, bool normalized) {
  if (b[0] > a[2] || b[2] < a[0] || b[1] > a[3] || b[3] < a[1]) return 0.0f;
  const float norm = normalized ? 0.0f : 1.0f;
  const float w = std::min(a[2], b[2]) - std::max(a[0], b[0]) + norm;
  const float h = std::min(a[3], b[3]) - std::max(a[1], b[1]) + norm;
  const float inter = w * h;
  return inter / (BoxArea(a, normalized) + BoxArea(b, normalized) - inter);
}

// The modulo closes the polygon by pairing the last point with the first. For the unit square the
// cross terms sum to 2, halved to 1, and the absolute value makes the winding direction
// irrelevant. Fewer than three points enclose nothing.
float PolygonArea(const float* box, int box_size) {
  const int n = box_size / 2;
  if (n < 3) return 0.0f;
  float sum = 0.0f;
  for (int j = 0; j < n; ++j) {
    const int k = (j + 1) % n;
    sum += box[2 * j] * box[2 * k + 1] - box[2 * k] * box[2 * j + 1];
  }
  return std::fabs(0.5f * sum);
}

float PolygonOverlapArea(const float* a, const float* b, int box_size) {
  namespace gpc = zent::host::math;
  const int n = box_size / 2;
  auto make = [n](const float* box) {
    gpc::gpc_polygon p;
    p.num_contours = 1;
    // The arrays are heap blocks because gpc_release_polygon frees them at the end of the
    // function; stack storage would not do here.
    p.hole = static_cast<int*>(zent::host::malloc(sizeof(int)));
    p.hole[0] = 0;
    p.contour = static_cast<gpc::gpc_contour*>(zent::host::malloc(sizeof(gpc::gpc_contour)));
    p.contour[0].num_vertices = n;
    p.contour[0].vertex =
        static_cast<gpc::gpc_vertex*>(zent::host::malloc(sizeof(gpc::gpc_vertex) * n));
    for (int j = 0; j < n; ++j) p.contour[0].vertex[j] = {box[2 * j], box[2 * j + 1]};
    return p;
  };
  gpc::gpc_polygon subject = make(b), clip = make(a), result;
  gpc::gpc_polygon_clip(gpc::GPC_INT, &subject, &clip, &result);
  float area = 0.0f;
  std::vector<float> coords;
  for (int c = 0; c < result.num_contours; ++c) {
    const gpc::gpc_contour& contour = result.contour[c];
    coords.resize(static_cast<size_t>(contour.num_vertices) * 2);
    for (int v = 0; v < contour.num_vertices; ++v) {
      coords[2 * v] = static_cast<float>(contour.vertex[v].x);
      coords[2 * v + 1] = static_cast<float>(contour.vertex[v].y);
    }
    const float contour_area = PolygonArea(coords.data(), contour.num_vertices * 2);
    // PolygonArea drops the sign, so the hole flag has to decide it: an outer contour of 10 with a
    // hole of 3 adds up to 7.
    area += result.hole[c] ? -contour_area : contour_area;
  }
  gpc::gpc_release_polygon(&subject);
  gpc::gpc_release_polygon(&clip);
  gpc::gpc_release_polygon(&result);
  return area;
}

float PolygonIoU(const float* a, const float* b, int box_size) {
  // A NaN or infinite coordinate (a network's output) never reaches the
  // clipper: the pair's overlap is NaN, which suppresses.
  for (int k = 0; k < box_size; ++k) {
    if (!std::isfinite(a[k]) || !std::isfinite(b[k])) return std::nanf("");
  }
  const float area_a = PolygonArea(a, box_size);
  const float area_b = PolygonArea(b, box_size);
  const float inter = PolygonOverlapArea(a, b, box_size);
  // Returning here also keeps degenerate polygons away from a division by zero.
  if (area_a == 0.0f || area_b == 0.0f || inter == 0.0f) return 0.0f;
  return inter / (area_b + area_a - inter);
}

// Walks the candidates from best to worst and keeps one unless it overlaps an already kept box too
// much. The result holds indices into boxes, not copies.
std::vector<int> NmsOneClass(const float* boxes, int stride, const float* scores, int count,
                             float score_threshold, float nms_threshold, float nms_eta,
                             int nms_top_k, bool normalized, int box_size) {
  std::vector<std::pair<float, int>> candidates;
  for (int i = 0; i < count; ++i) {
    // The comparison is strict, so a score equal to the threshold is dropped. A NaN score fails it
    // too and never reaches the sort, whose ordering it would break.
    if (scores[i] > score_threshold) candidates.emplace_back(scores[i], i);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
                     return a.first > b.first;
                   });
  // The sign is tested before the cast, since -1 as size_t would be a huge number; a negative
  // nms_top_k sets no limit. The cut comes after the sort so that it drops the lowest scores.
  if (nms_top_k >= 0 && static_cast<size_t>(nms_top_k) < candidates.size()) {
    candidates.resize(nms_top_k);
  }
  std::vector<int> kept;
  float threshold = nms_threshold;
  for (const auto& cand : candidates) {
    const float* box = boxes + static_cast<int64_t>(cand.second) * stride;
    bool keep = true;
    // Candidates are compared with kept boxes alone, so a suppressed box suppresses nothing in
    // turn.
    for (int k : kept) {
      const float* other = boxes + static_cast<int64_t>(k) * stride;
      float overlap = 0.0f;
      if (box_size == 4) {
        overlap = BoxOverlap(box, other, normalized);
      } else if (box_size == 8 || box_size == 16 || box_size == 24 || box_size == 32) {
        overlap = PolygonIoU(box, other, box_size);
      }
      if (!(overlap <= threshold)) {  // a NaN overlap suppresses
        keep = false;
        break;
      }
    }
    if (!keep) continue;
    kept.push_back(cand.second);
    // The threshold tightens after each kept box until it is 0.5 or less. From 0.7 with nms_eta
    // 0.9 it goes 0.63, 0.567, 0.5103, 0.459 and then stays.
    if (nms_eta < 1.0f && threshold > 0.5f) threshold *= nms_eta;
  }
  return kept;
}

// Validates shapes and offsets before forming any data pointer, since the image views below trust
// starts completely.
template <typename T, TargetType TType, PrecisionType PType>
void MulticlassNmsCompute<T, TType, PType>::Run() {
  operators::MulticlassNmsParam& p = this->Param();
  const DDim& score_dims = p.scores->dims();
  const DDim& box_dims = p.bboxes->dims();
  // A rank other than 3 is taken as level-of-detail here; that branch then insists on rank 2.
  const bool lod = score_dims.size() != 3;
  CHECK_EQ(box_dims.size(), 3u) << "multiclass_nms: BBoxes is " << box_dims;
  const int64_t D = box_dims[2];
  CHECK(D >= 4 && D <= 32) << "multiclass_nms: boxes of " << D << " coordinates";

  // Image i owns box rows [starts[i], starts[i + 1]).
  std::vector<int64_t> starts = {0};
  int64_t num_classes = 0, boxes_per_image = 0;
  if (!lod) {
    CHECK(box_dims[0] == score_dims[0] && box_dims[1] == score_dims[2])
        << "multiclass_nms: BBoxes " << box_dims << " do not match Scores " << score_dims;
    num_classes = score_dims[1];
    boxes_per_image = score_dims[2];
    // Images without boxes hold no data: their count is checked as a size.
    CheckedReserve(&starts, static_cast<uint64_t>(score_dims[0]) + 1, "multiclass_nms images");
    // Batched images all have the same number of boxes: three images of 4 give starts {0, 4, 8,
    // 12}.
    for (int64_t i = 0; i < score_dims[0]; ++i) starts.push_back(starts.back() + boxes_per_image);
  } else {
    CHECK_EQ(score_dims.size(), 2u) << "multiclass_nms: Scores is " << score_dims;
    CHECK_EQ(D, 4) << "multiclass_nms: per-class boxes have 4 coordinates";
    CHECK(box_dims[0] == score_dims[0] && box_dims[1] == score_dims[1])
        << "multiclass_nms: BBoxes " << box_dims << " do not match Scores " << score_dims;
    num_classes = score_dims[1];
    const int64_t rows = box_dims[0];
    if (p.rois_num != nullptr) {
      kernels::CheckHolds<int32_t>(p.rois_num, "RoisNum");
      const int32_t* counts = p.rois_num->data<int32_t>();
      for (int64_t i = 0; i < p.rois_num->numel(); ++i) {
        CHECK_GE(counts[i], 0) << "multiclass_nms: RoisNum " << i << " is negative";
        starts.push_back(starts.back() + counts[i]);
      }
      // Counts may leave trailing rows unused, but must not reach past the tensor.
      CHECK_LE(starts.back(), rows) << "multiclass_nms: RoisNum counts more boxes than BBoxes has";
    } else {
      const LoD& box_lod = p.bboxes->lod();
      CHECK(!box_lod.empty()) << "multiclass_nms: BBoxes has no LoD and RoisNum is not given";
      CheckLoD(box_lod, rows, LoDRows::kAtMost, "BBoxes");
      // The last level is the finest and already holds row offsets, so it replaces the initial
      // {0}.
      starts.assign(box_lod.back().begin(), box_lod.back().end());
    }
  }
  // These two bounds make the casts to int in the image lambda lossless.
  CHECK_LE(num_classes, INT32_MAX);
  CHECK_LE(starts.back(), INT32_MAX);
  const int64_t N = static_cast<int64_t>(starts.size()) - 1;
  kernels::CheckHolds<float>(p.scores, "Scores");
  kernels::CheckHolds<float>(p.bboxes, "BBoxes");
  const float* scores = p.scores->data<float>();
  const float* boxes = p.bboxes->data<float>();
  auto image = [&](int64_t i) {
    ImageView im;
    im.lod = lod;
    im.num_classes = static_cast<int>(num_classes);
    im.num_boxes = static_cast<int>(starts[i + 1] - starts[i]);
    // One formula fits both layouts: a batched image starts at i * M, and i * M * C is where its
    // [C, M] block begins.
    im.scores = scores + starts[i] * num_classes;
    im.box_size = static_cast<int>(D);
    im.boxes = boxes + starts[i] * (lod ? num_classes * 4 : D);
    return im;
  };

  std::vector<ClassMap> maps(N);
  // Running totals of kept detections: image i owns the output rows from offsets[i] up to
  // offsets[i + 1]. They later serve as the LoD.
  std::vector<uint64_t> offsets = {0};
  for (int64_t i = 0; i < N; ++i) {
    offsets.push_back(offsets.back() + NmsOneImage(image(i), p, &maps[i]));
  }
  const int64_t K = static_cast<int64_t>(offsets.back());
  // With Index bound, an empty result is a tensor of zero rows. Without it, Out becomes a single
  // -1 and offsets is replaced to describe that one row.
  if (K == 0) {
    if (p.index != nullptr) {
      p.out->Resize({0, D + 2});
      p.index->Resize({0, 1});
    } else {
      p.out->Resize({1, 1});
      p.out->mutable_data<float>()[0] = -1.0f;
      offsets = {0, 1};
    }
  } else {
    p.out->Resize({K, D + 2});
    float* out = p.out->mutable_data<float>();
    int32_t* index = nullptr;
    if (p.index != nullptr) {
      p.index->Resize({K, 1});
      index = p.index->mutable_data<int32_t>();
    }
    for (int64_t i = 0; i < N; ++i) {
      if (offsets[i + 1] == offsets[i]) continue;
      // Must use the same unit as the position in WriteDetections: box times class for
      // level-of-detail, box alone for batched.
      const int64_t index_offset = lod ? starts[i] * num_classes : starts[i];
      WriteDetections(image(i), maps[i], out + offsets[i] * (D + 2),
                      index != nullptr ? index + offsets[i] : nullptr, index_offset);
    }
  }
  if (p.nms_rois_num != nullptr) {
    p.nms_rois_num->Resize({N});
    int32_t* counts = p.nms_rois_num->mutable_data<int32_t>();
    for (int64_t i = 0; i < N; ++i) {
      // After the placeholder row offsets has just two entries, so the bound is tested first and
      // later images report 0.
      counts[i] = i + 1 < static_cast<int64_t>(offsets.size())
                      ? static_cast<int32_t>(offsets[i + 1] - offsets[i])
                      : 0;
    }
  }
  if (p.index != nullptr) p.index->set_lod({offsets});
  p.out->set_lod({offsets});
}

// Matches the extern template declaration in the header, which stops other translation units from
// instantiating the class themselves.
template class MulticlassNmsCompute<float, TargetType::kHost, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(multiclass_nms_compute) {
  using kernels::host::HostTensor;
  using Nms = kernels::host::MulticlassNmsCompute<float, TargetType::kHost, PrecisionType::kFloat>;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  // The three operators share one class. Run finds out which optional tensors are in use by
  // testing their pointers, not by the operator name.
  kernels::host::RegisterHostKernel<Nms>("multiclass_nms", "def", {f, f, f});
  kernels::host::RegisterHostKernel<Nms>("multiclass_nms2", "def", {f, f, f, i});
  kernels::host::RegisterHostKernel<Nms>("multiclass_nms3", "def", {f, f, i, f, i, i});
}

}  // namespace zent
}  // namespace morvik

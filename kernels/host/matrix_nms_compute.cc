/*
 * Runs matrix NMS over a batch and writes the surviving boxes as rows, flat indices and per-image
 * counts. Run checks the shapes and calls MatrixNmsImage for each image, which calls
 * MatrixNmsClass for the classes other than the background and then ranks their survivors
 * together. HeapPartialSort does the ranking at both levels. Results gather in vectors because the
 * number of rows, and so the size of the output tensors, is known only after the last image.
 */
#include "kernels/host/matrix_nms_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/operand_checks.h"
#include "utils/data_storage.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// IoU of two (xmin, ymin, xmax, ymax) boxes; boxes that only touch overlap.
// Without `normalized` widths and heights count both end pixels.
float BoxIoU(const float* a, const float* b, bool normalized) {
  if (b[0] > a[2] || b[2] < a[0] || b[1] > a[3] || b[3] < a[1]) return 0.f;
  const float norm = normalized ? 0.f : 1.f;
  const float ixmin = std::max(a[0], b[0]), iymin = std::max(a[1], b[1]);
  const float ixmax = std::min(a[2], b[2]), iymax = std::min(a[3], b[3]);
  // Without normalized, (0, 0, 9, 9) and (5, 0, 14, 9) share 5 by 10 pixels: 50 / (100 - 50 + 100)
  // gives an IoU of 1/3.
  const float inter = (ixmax - ixmin + norm) * (iymax - iymin + norm);
  auto area = [norm](const float* x) {
    if (x[2] < x[0] || x[3] < x[1]) return 0.f;
    return (x[2] - x[0] + norm) * (x[3] - x[1] + norm);
  };
  return inter / (area(a) - inter + area(b));
}

// The heap-based partial sort written out, so that the order of equal keys
// is the same with every standard library: the first `k` entries of `order`
// become those with the greatest `key`, in descending order.
template <typename Key>
void HeapPartialSort(std::vector<int>* order, size_t k, Key key) {
  std::vector<int>& v = *order;
  // A min-heap on key over v[0, k): the top is the smallest kept.
  auto less = [&](int a, int b) { return key(a) > key(b); };  // "a before b"
  // Moves the entry at start down, swapping it with the child of smaller key, until no child has a
  // smaller key than it. Both subtrees must already be heaps.
  auto sift_down = [&](size_t start, size_t len) {
    size_t i = start;
    for (;;) {
      size_t child = 2 * i + 1;
      if (child >= len) return;
      if (child + 1 < len && less(v[child], v[child + 1])) ++child;
      if (!less(v[i], v[child])) return;
      std::swap(v[i], v[child]);
      i = child;
    }
  };
  // An empty heap has no top to compare with in the selection loop below. k must not exceed the
  // size of order; both callers clamp it.
  if (k == 0) return;
  // Builds the heap from the last parent back to the root; testing s before the decrement ends the
  // unsigned count after 0. For k = 5 it visits 1, then 0.
  for (size_t s = k / 2; s-- > 0;) sift_down(s, k);
  // Each later entry replaces the top only if its key is strictly greater. Keys 3, 1, 2, 5 with k
  // = 2: the top 1 gives way to 2, then 2 gives way to 5, leaving 3 and 5.
  for (size_t i = k; i < v.size(); ++i) {
    if (less(v[i], v[0])) {
      std::swap(v[i], v[0]);
      sift_down(0, k);
    }
  }
  // Moving the smallest remaining key to the back each time leaves the range in descending order.
  for (size_t len = k; len > 1; --len) {
    std::swap(v[0], v[len - 1]);
    sift_down(0, len - 1);
  }
}

// Two identical normalized boxes of zero area give 0 / 0 as their IoU; such a NaN leaves the
// running maximum as it was.
float NanIgnoringMax(float a, float b) { return std::isnan(b) ? a : std::max(a, b); }
// In the linear decay, a third copy of the same box meets 0 / 0 against the second copy; skipping
// that NaN keeps the decay of 0 found against the first.
float NanIgnoringMin(float a, float b) { return std::isnan(b) ? a : std::min(a, b); }

// Appends one class's survivors to kept and decayed in step, so that entry i of one belongs to
// entry i of the other. They come in order of the undecayed score.
template <bool kGaussian>
void MatrixNmsClass(const float* boxes, const float* scores, int64_t num_boxes, int nms_top_k,
                    bool normalized, float score_threshold, float post_threshold, float sigma,
                    std::vector<int>* kept, std::vector<float>* decayed) {
  std::vector<int> order;
  for (int64_t m = 0; m < num_boxes; ++m) {
    // The comparison is strict and false for NaN, so a NaN score never becomes a candidate and
    // cannot upset the sort.
    if (scores[m] > score_threshold) order.push_back(static_cast<int>(m));
  }
  if (order.empty()) return;
  size_t k = order.size();
  // An nms_top_k of -1 keeps all candidates, while 0 leaves none and ends the class below.
  if (nms_top_k > -1 && k > static_cast<size_t>(nms_top_k)) k = static_cast<size_t>(nms_top_k);
  if (k == 0) return;
  HeapPartialSort(&order, k, [scores](int i) { return scores[i]; });

  // Row i of the triangle starts at i * (i - 1) / 2: four candidates need 6 slots, and the pair
  // (3, 1) sits in slot 4. k is at least 1 here, so k - 1 does not wrap.
  std::vector<float> iou(k * (k - 1) / 2);
  std::vector<float> max_iou(k, 0.f);
  for (size_t i = 1; i < k; ++i) {
    float mx = 0.f;
    for (size_t j = 0; j < i; ++j) {
      const float v = BoxIoU(boxes + order[i] * 4, boxes + order[j] * 4, normalized);
      iou[i * (i - 1) / 2 + j] = v;
      mx = NanIgnoringMax(mx, v);
    }
    // The greatest overlap of candidate i with a better one. The decay loop uses it to weaken the
    // effect of a candidate that is itself heavily overlapped.
    max_iou[i] = mx;
  }
  // The best candidate has nothing above it, so its score is tested without decay.
  if (scores[order[0]] > post_threshold) {
    kept->push_back(order[0]);
    decayed->push_back(scores[order[0]]);
  }
  for (size_t i = 1; i < k; ++i) {
    float decay = 1.f;
    for (size_t j = 0; j < i; ++j) {
      const float v = iou[i * (i - 1) / 2 + j];
      float d;
      if (kGaussian) {
        d = std::exp((max_iou[j] * max_iou[j] - v * v) * sigma);
      } else {
        // With v = 0.6 and max_iou[j] = 0.2 this is 0.4 / 0.8 = 0.5, which turns a score of 0.8
        // into 0.4.
        d = static_cast<float>((1.0 - static_cast<double>(v)) /
                               (1.0 - static_cast<double>(max_iou[j])));
      }
      // Decay starts at 1 and only falls, so a factor above 1, where max_iou[j] exceeds v, does
      // not raise the score.
      decay = NanIgnoringMin(decay, d);
    }
    const float s = scores[order[i]] * decay;
    // A candidate dropped here still decays the ones after it, since they read the IoU table and
    // not the kept list.
    if (s > post_threshold) {
      kept->push_back(order[i]);
      decayed->push_back(s);
    }
  }
}

// Appends one image's detections to rows and indices, and returns how many. The local box_index,
// score and label run in parallel, one entry per survivor of any class.
int64_t MatrixNmsImage(const float* scores, const float* boxes, int64_t num_classes,
                       int64_t num_boxes, const operators::MatrixNmsParam& p, int32_t index_offset,
                       std::vector<float>* rows, std::vector<int32_t>* indices) {
  std::vector<int> box_index;
  std::vector<float> score;
  std::vector<float> label;
  for (int64_t c = 0; c < num_classes; ++c) {
    if (c == p.background_label) continue;
    const float* cs = scores + c * num_boxes;
    const size_t before = box_index.size();
    if (p.use_gaussian) {
      MatrixNmsClass<true>(boxes, cs, num_boxes, p.nms_top_k, p.normalized, p.score_threshold,
                           p.post_threshold, p.gaussian_sigma, &box_index, &score);
    } else {
      MatrixNmsClass<false>(boxes, cs, num_boxes, p.nms_top_k, p.normalized, p.score_threshold,
                            p.post_threshold, p.gaussian_sigma, &box_index, &score);
    }
    // The growth of box_index since before is the number of survivors of class c, which keeps
    // label as long as the other two vectors.
    label.insert(label.end(), box_index.size() - before, static_cast<float>(c));
  }
  const size_t num_det = box_index.size();
  if (num_det == 0) return 0;
  size_t num_out = num_det;
  if (p.keep_top_k > -1 && num_det > static_cast<size_t>(p.keep_top_k)) {
    num_out = static_cast<size_t>(p.keep_top_k);
  }
  std::vector<int> order(num_det);
  for (size_t i = 0; i < num_det; ++i) order[i] = static_cast<int>(i);
  // Sorts positions rather than the detections, so the three parallel vectors stay aligned and are
  // read through q.
  HeapPartialSort(&order, num_out, [&score](int i) { return score[i]; });
  for (size_t r = 0; r < num_out; ++r) {
    const int q = order[r];
    // With 100 boxes per image, box 7 of image 2 becomes 207.
    indices->push_back(box_index[q] + index_offset);
    rows->push_back(label[q]);
    rows->push_back(score[q]);
    const float* b = boxes + static_cast<int64_t>(box_index[q]) * 4;
    rows->insert(rows->end(), b, b + 4);
  }
  return static_cast<int64_t>(num_out);
}

}  // namespace

void MatrixNmsCompute::Run() {
  operators::MatrixNmsParam& p = Param();
  const DDim& score_dims = p.scores->dims();
  const DDim& box_dims = p.bboxes->dims();
  CHECK_EQ(score_dims.size(), 3u) << "matrix_nms: Scores must be [N, C, M]";
  CHECK_EQ(box_dims.size(), 3u) << "matrix_nms: BBoxes must be [N, M, 4]";
  const int64_t batch = score_dims[0], num_classes = score_dims[1], num_boxes = score_dims[2];
  CHECK_EQ(box_dims[2], 4) << "matrix_nms: BBoxes must be [N, M, 4]";
  CHECK(box_dims[0] == batch && box_dims[1] == num_boxes)
      << "matrix_nms: BBoxes " << box_dims << " do not match Scores " << score_dims;
  // Flat box indices are int32.
  CHECK_LE(batch * num_boxes, int64_t{INT32_MAX}) << "matrix_nms: too many boxes";
  CheckHolds<float>(p.scores, "Scores");
  CheckHolds<float>(p.bboxes, "BBoxes");
  const float* scores = p.scores->data<float>();
  const float* boxes = p.bboxes->data<float>();

  std::vector<float> rows;
  std::vector<int32_t> indices;
  std::vector<int32_t> counts;
  std::vector<uint64_t> offsets = {0};
  // Images without boxes hold no data: their count is checked as a size.
  CheckedReserve(&rows, static_cast<uint64_t>(batch * num_boxes * 6), "matrix_nms Out");
  // Starting capacities, not limits: a box can survive under several classes, and the vectors then
  // grow further.
  CheckedReserve(&indices, static_cast<uint64_t>(batch * num_boxes), "matrix_nms Index");
  CheckedReserve(&counts, static_cast<uint64_t>(batch), "matrix_nms RoisNum");
  CheckedReserve(&offsets, static_cast<uint64_t>(batch) + 1, "matrix_nms Out LoD");
  for (int64_t n = 0; n < batch; ++n) {
    const int64_t count = MatrixNmsImage(scores + n * num_classes * num_boxes,
                                         boxes + n * num_boxes * 4, num_classes, num_boxes, p,
                                         static_cast<int32_t>(n * num_boxes), &rows, &indices);
    // Counts of 2, 0 and 3 give the offsets 0, 2, 2, 5; an image without detections repeats its
    // offset.
    offsets.push_back(offsets.back() + static_cast<uint64_t>(count));
    counts.push_back(static_cast<int32_t>(count));
  }
  const int64_t kept = static_cast<int64_t>(offsets.back());
  // A batch without detections gives an Out of {0, 6} and an Index of {0, 1}.
  p.out->Resize({kept, 6});
  std::copy(rows.begin(), rows.end(), p.out->mutable_data<float>());
  p.index->Resize({kept, 1});
  std::copy(indices.begin(), indices.end(), p.index->mutable_data<int32_t>());
  if (p.rois_num != nullptr) {
    p.rois_num->Resize({batch});
    std::copy(counts.begin(), counts.end(), p.rois_num->mutable_data<int32_t>());
  }
  p.out->set_lod({offsets});
  p.index->set_lod({offsets});
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(matrix_nms_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::MatrixNmsCompute>("matrix_nms", "def",
                                                                     {f, f, f, i32, i32});
}

}  // namespace zent
}  // namespace morvik

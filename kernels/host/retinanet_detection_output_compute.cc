/*
 * Turns the class scores and box deltas of several levels into detection rows for each image. Run
 * checks the shapes, then points DetectImage at one image's slice of every level. DetectImage
 * picks candidates level by level, DecodeCandidates turns them into clipped boxes grouped by
 * label, and ClassNms thins each group across all levels. The rows of all images are gathered
 * before Out is sized, because their total is known only then, and a single LoD level marks where
 * each image's rows begin.
 */
#include "kernels/host/retinanet_detection_output_compute.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "backends/host/math/proposals.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

using Detection = std::array<float, 5>;  // xmin, ymin, xmax, ymax, score
using ClassBoxes = std::map<int32_t, std::vector<Detection>>;

// Borrowed pointers to one image's part of a level, so the tensors must outlive it. The anchors
// have no image dimension and are the same for every image.
struct Level {
  const float* scores;   // [M, NC]
  const float* deltas;   // [M, 4]
  const float* anchors;  // [M, 4]
  int64_t anchors_num;
};

// Appends to boxes rather than replacing them, so the levels of an image pile up under the same
// label and are later suppressed against each other.
void DecodeCandidates(const Level& level, int32_t classes,
                      const std::vector<std::pair<float, int32_t>>& candidates, const float* info,
                      ClassBoxes* boxes) {
  // The info row is height, width and scale. With {600, 800, 2}, r is 0.5, x_lim is 399 and y_lim
  // is 299: the last pixel indices of the unscaled image.
  const float r = 1.f / info[2];
  const float x_lim = std::round(info[1] * r) - 1.f;
  const float y_lim = std::round(info[0] * r) - 1.f;
  // The lower bound is applied last, so a limit of -1 from an empty image still gives 0.
  auto clip = [](float v, float lim) { return std::max(std::min(v, lim), 0.f); };
  for (const auto& c : candidates) {
    // The index runs over classes first and anchors second: with 80 classes, 165 is anchor 2,
    // label 5.
    const int32_t a = c.second / classes, label = c.second % classes;
    const float* an = level.anchors + static_cast<int64_t>(a) * 4;
    const float* d = level.deltas + static_cast<int64_t>(a) * 4;
    // Corners are inclusive pixels, hence the + 1: an anchor from 0 to 15 is 16 wide. The - 1 on
    // the far corner below undoes it, so zero deltas give the anchor back (center 8, half width 8,
    // corners 0 and 15).
    const float aw = an[2] - an[0] + 1.f, ah = an[3] - an[1] + 1.f;
    const float cx = std::fma(d[0] + 0.5f, aw, an[0]);
    const float cy = std::fma(d[1] + 0.5f, ah, an[1]);
    const float hw = aw * (0.5f * std::exp(d[2]));
    const float hh = ah * (0.5f * std::exp(d[3]));
    (*boxes)[label].push_back({clip((cx - hw) * r, x_lim), clip((cy - hh) * r, y_lim),
                               clip((cx + (hw - 1.f)) * r, x_lim),
                               clip((cy + (hh - 1.f)) * r, y_lim), c.first});
  }
}

// Greedy suppression: boxes are visited from the highest score down, and each is compared with
// those already kept. The result holds positions in dets, not boxes, in descending score order.
std::vector<int32_t> ClassNms(const std::vector<Detection>& dets, float nms_threshold,
                              float nms_eta) {
  std::vector<int32_t> order(dets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  // A stable sort makes equal scores keep the order in which they were added, so the result is
  // repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&dets](int32_t a, int32_t b) { return dets[a][4] > dets[b][4]; });
  std::vector<int32_t> kept;
  float threshold = nms_threshold;
  for (int32_t c : order) {
    bool keep = true;
    for (int32_t k : kept) {
      const float overlap = zent::host::math::BoxIoU(dets[c].data(), dets[k].data(), true);
      // Written as a negated <=, so that a NaN overlap drops the box instead of keeping it.
      if (!(overlap <= threshold)) {
        keep = false;
        break;
      }
    }
    if (!keep) continue;
    kept.push_back(c);
    // The threshold tightens after each kept box until it is no longer above 0.5. From 0.7 with an
    // eta of 0.9 it goes 0.63, 0.567, 0.5103, 0.459 and then stays.
    if (nms_eta < 1.f && threshold > 0.5f) threshold *= nms_eta;
  }
  return kept;
}

// The rows of one image.
std::vector<float> DetectImage(const std::vector<Level>& levels, int32_t classes,
                               const float* info,
                               const operators::RetinanetDetectionOutputParam& p) {
  ClassBoxes boxes;
  for (size_t l = 0; l < levels.size(); ++l) {
    const Level& level = levels[l];
    // With a single level, that level is also the last one, so score_threshold has no effect.
    const float threshold = l + 1 == levels.size() ? 0.f : p.score_threshold;
    std::vector<std::pair<float, int32_t>> candidates;
    const int64_t flat = level.anchors_num * classes;
    for (int64_t i = 0; i < flat; ++i) {
      // The strict comparison also rejects NaN scores, which would break the ordering the sort
      // below relies on.
      if (level.scores[i] > threshold) {
        candidates.emplace_back(level.scores[i], static_cast<int32_t>(i));
      }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const std::pair<float, int32_t>& a, const std::pair<float, int32_t>& b) {
                       return a.first > b.first;
                     });
    // The cap applies to each level on its own and before decoding. A negative value keeps
    // everything; 0 keeps nothing.
    if (p.nms_top_k >= 0 && candidates.size() > static_cast<size_t>(p.nms_top_k)) {
      candidates.resize(p.nms_top_k);
    }
    DecodeCandidates(level, classes, candidates, info, &boxes);
  }
  // Refers to a box by label and position, so boxes must not change until the rows are written.
  struct Selected {
    float score;
    int32_t label;
    int32_t pos;
  };
  std::vector<Selected> selected;
  // The map yields labels in ascending order, so after the stable sort below equal scores are
  // listed with the lower label first.
  for (const auto& entry : boxes) {
    for (int32_t pos : ClassNms(entry.second, p.nms_threshold, p.nms_eta)) {
      selected.push_back({entry.second[pos][4], entry.first, pos});
    }
  }
  std::stable_sort(selected.begin(), selected.end(),
                   [](const Selected& a, const Selected& b) { return a.score > b.score; });
  if (p.keep_top_k >= 0 && selected.size() > static_cast<size_t>(p.keep_top_k)) {
    selected.resize(p.keep_top_k);
  }
  std::vector<float> rows;
  for (const Selected& s : selected) {
    const Detection& d = boxes[s.label][s.pos];
    rows.insert(rows.end(), {static_cast<float>(s.label + 1), s.score, d[0], d[1], d[2], d[3]});
  }
  return rows;
}

}  // namespace

void RetinanetDetectionOutputCompute::Run() {
  operators::RetinanetDetectionOutputParam& p = Param();
  const size_t num_levels = p.bboxes.size();
  CHECK(num_levels > 0 && p.scores.size() == num_levels && p.anchors.size() == num_levels)
      << "retinanet_detection_output needs boxes, scores and anchors for every level";
  const DDim& first = p.scores[0]->dims();
  CHECK_EQ(first.size(), 3u) << "retinanet_detection_output: Scores must be [N, M, classes]";
  const int64_t n = first[0], classes = first[2];
  CHECK_LE(classes, std::numeric_limits<int32_t>::max()) << "too many classes";
  for (size_t l = 0; l < num_levels; ++l) {
    // A wrong rank becomes -1 here, so no missing extent is read and the comparison below fails
    // with the message.
    const int64_t m = p.anchors[l]->dims().size() == 2 ? p.anchors[l]->dims()[0] : -1;
    CHECK(p.anchors[l]->dims() == DDim({m, 4}) && p.bboxes[l]->dims() == DDim({n, m, 4}))
        << "retinanet_detection_output: level " << l << " anchors " << p.anchors[l]->dims()
        << " and boxes " << p.bboxes[l]->dims() << " must be [M, 4] and [N, M, 4] of N " << n;
    CHECK(p.scores[l]->dims() == DDim({n, m, classes}))
        << "retinanet_detection_output: every level must score " << classes << " classes of "
        << n << " images, level " << l << " is " << p.scores[l]->dims();
    // Candidate indices are stored as int32_t in DetectImage, so the largest flat index has to
    // fit.
    CHECK_LE(m * classes, std::numeric_limits<int32_t>::max()) << "too many candidates";
    CheckHolds<float>(p.bboxes[l], "BBoxes");
    CheckHolds<float>(p.scores[l], "Scores");
    CheckHolds<float>(p.anchors[l], "Anchors");
  }
  CHECK(p.im_info->dims() == DDim({n, 3}))
      << "retinanet_detection_output: ImInfo " << p.im_info->dims() << " must hold " << n
      << " rows of 3";
  CheckHolds<float>(p.im_info, "ImInfo");

  // Row offsets per image: 3 rows, then none, then 2 give {0, 3, 3, 5}.
  std::vector<uint64_t> offsets = {0};
  std::vector<float> rows;
  for (int64_t i = 0; i < n; ++i) {
    std::vector<Level> levels;
    for (size_t l = 0; l < num_levels; ++l) {
      const int64_t m = p.anchors[l]->dims()[0];
      levels.push_back({p.scores[l]->data<float>() + i * m * classes,
                        p.bboxes[l]->data<float>() + i * m * 4, p.anchors[l]->data<float>(), m});
    }
    const std::vector<float> image =
        DetectImage(levels, static_cast<int32_t>(classes), p.im_info->data<float>() + i * 3, p);
    rows.insert(rows.end(), image.begin(), image.end());
    offsets.push_back(offsets.back() + image.size() / 6);
  }
  // When no image has a detection, Out becomes [0, 6] and every offset is 0.
  p.out->Resize({static_cast<int64_t>(offsets.back()), 6});
  std::copy(rows.begin(), rows.end(), p.out->mutable_data<float>());
  p.out->set_lod({offsets});
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(retinanet_detection_output_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::RetinanetDetectionOutputCompute>(
      "retinanet_detection_output", "def", {f, f, f, f, f});
}

}  // namespace zent
}  // namespace morvik

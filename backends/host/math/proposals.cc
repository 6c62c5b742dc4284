/*
 * Turns scored anchors and their deltas into region proposals for one image. ProposalsForImage
 * runs the steps in a fixed order: sort and cut, gather rows, decode, clip, drop small boxes,
 * suppress, append. Clipping before the size test means a box is judged by what remains inside the
 * image. The index lists refer to different arrays: the first to the caller's rows, the next to
 * the rows left by the cut, the last to those left by the size test.
 */
#include "backends/host/math/proposals.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

// Higher first; a NaN after every number, so that the order is total.
bool ScoreBefore(float a, float b) {
  // Plain > would make a NaN equivalent to every number, which is not a valid sorting order.
  if (std::isnan(b)) return !std::isnan(a);
  return a > b;
}

}  // namespace

void DecodeAnchorDeltas(const float* anchors, const float* deltas, const float* variances,
                        int64_t rows, bool pixel_offset, float* out) {
  const float off = pixel_offset ? 1.f : 0.f;
  for (int64_t r = 0; r < rows; ++r) {
    const float* a = anchors + r * 4;
    const float* d = deltas + r * 4;
    const float w = a[2] - a[0] + off;
    const float h = a[3] - a[1] + off;
    // 0.5 is a double, so the centre is summed in double and then rounded to float; 0.5f could
    // change the last bits.
    const float cx = static_cast<float>(a[0] + 0.5 * w);
    const float cy = static_cast<float>(a[1] + 0.5 * h);
    float dx = d[0], dy = d[1], dw = d[2], dh = d[3];
    if (variances != nullptr) {
      const float* g = variances + r * 4;
      dx *= g[0], dy *= g[1], dw *= g[2], dh *= g[3];
    }
    // The bound applies after the variance and limits growth to e^4.135, about 62.5 times the
    // anchor size.
    const float sw = std::exp(std::min(dw, kBoxSizeClamp));
    const float sh = std::exp(std::min(dh, kBoxSizeClamp));
    const float pcx = cx + dx * w;
    const float pcy = cy + dy * h;
    const float half_w = 0.5f * w * sw;
    const float half_h = 0.5f * h * sh;
    float* o = out + r * 4;
    o[0] = pcx - half_w;
    o[1] = pcy - half_h;
    // Taking off away again undoes the pixel added to w: an anchor 0..15 has w = 16 and centre 8,
    // and zero deltas give 8 - 8 = 0 and 8 - 1 + 8 = 15.
    o[2] = pcx - off + half_w;
    o[3] = pcy - off + half_h;
  }
}

void ClipBoxesToImage(const float* im_row, bool is_scale, bool pixel_offset, int64_t rows,
                      float* boxes) {
  const float off = pixel_offset ? 1.f : 0.f;
  float im_w = im_row[1], im_h = im_row[0];
  if (is_scale) {
    // The third value of the row is read only with is_scale, so a two-value row is enough
    // otherwise.
    im_w = std::round(im_row[1] / im_row[2]);
    im_h = std::round(im_row[0] / im_row[2]);
  }
  const float x_limit = im_w - off, y_limit = im_h - off;
  for (int64_t p = 0; p < rows * 4; ++p) {
    const float limit = p % 2 == 0 ? x_limit : y_limit;
    // The lower bound is applied last, so a negative limit yields 0; a NaN coordinate stays NaN.
    boxes[p] = std::max(std::min(boxes[p], limit), 0.f);
  }
}

std::vector<int32_t> FilterSmallBoxes(const float* boxes, int64_t rows, const float* im_row,
                                      bool is_scale, bool pixel_offset, float min_size) {
  const float m = std::max(min_size, 1.f);
  std::vector<int32_t> keep;
  for (int64_t i = 0; i < rows; ++i) {
    const float* b = boxes + i * 4;
    if (pixel_offset) {
      const float ws = b[2] - b[0] + 1.f, hs = b[3] - b[1] + 1.f;
      // The scale divides the extent before the pixel is added: 0..31 at scale 2 gives 31 / 2 + 1
      // = 16.5.
      const float ws_o = is_scale ? (b[2] - b[0]) / im_row[2] + 1.f : ws;
      const float hs_o = is_scale ? (b[3] - b[1]) / im_row[2] + 1.f : hs;
      // The centre must also not lie beyond the right or bottom edge. The branch without pixel
      // offset has no such test and ignores im_row and is_scale. Comparisons with NaN fail, so
      // such boxes are dropped.
      if (hs_o >= m && ws_o >= m && b[0] + ws * 0.5f <= im_row[1] &&
          b[1] + hs * 0.5f <= im_row[0]) {
        keep.push_back(static_cast<int32_t>(i));
      }
    } else if (b[2] - b[0] >= m && b[3] - b[1] >= m) {
      keep.push_back(static_cast<int32_t>(i));
    }
  }
  return keep;
}

float BoxIoU(const float* a, const float* b, bool pixel_offset) {
  // Without this exit, boxes apart on both axes would multiply two negative extents into a
  // positive intersection.
  if (b[0] > a[2] || b[2] < a[0] || b[1] > a[3] || b[3] < a[1]) return 0.f;
  const float off = pixel_offset ? 1.f : 0.f;
  const float inter = (std::min(a[2], b[2]) - std::max(a[0], b[0]) + off) *
                      (std::min(a[3], b[3]) - std::max(a[1], b[1]) + off);
  auto area = [off](const float* x) {
    if (x[2] < x[0] || x[3] < x[1]) return 0.f;
    return (x[2] - x[0] + off) * (x[3] - x[1] + off);
  };
  // With pixel offset, (0, 0, 9, 9) and (5, 0, 14, 9) share 5 * 10 = 50 of 100 + 100 - 50, so 1/3.
  // Two identical zero-area boxes without it give 0 / 0, a NaN.
  return inter / (area(a) - inter + area(b));
}

std::vector<int32_t> DescendingScoreOrder(const float* scores, int64_t rows) {
  std::vector<int32_t> order(static_cast<size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [scores](int32_t a, int32_t b) { return ScoreBefore(scores[a], scores[b]); });
  return order;
}

std::vector<int32_t> AdaptiveNms(const float* boxes, const float* scores, int64_t rows,
                                 float nms_thresh, float eta, bool pixel_offset) {
  // Descending score, equal scores from the highest row down.
  std::vector<int32_t> order(static_cast<size_t>(rows));
  // Starting from descending rows lets the stable sort leave ties that way: scores {0.9, 0.5, 0.5}
  // give 0, 2, 1.
  for (int64_t i = 0; i < rows; ++i) order[i] = static_cast<int32_t>(rows - 1 - i);
  std::stable_sort(order.begin(), order.end(),
                   [scores](int32_t a, int32_t b) { return ScoreBefore(scores[a], scores[b]); });
  std::vector<int32_t> selected;
  float thr = nms_thresh;
  for (int32_t c : order) {
    const float* candidate = boxes + static_cast<int64_t>(c) * 4;
    bool keep = true;
    for (int32_t s : selected) {
      const float overlap = BoxIoU(candidate, boxes + static_cast<int64_t>(s) * 4, pixel_offset);
      // The negated <= is true for a NaN overlap, where a plain > would keep the box.
      if (!(overlap <= thr)) {
        keep = false;
        break;
      }
    }
    if (!keep) continue;
    selected.push_back(c);
    // With thr 0.7 and eta 0.8 it goes to 0.56, then 0.448, and stays there.
    if (eta < 1.f && thr > 0.5f) thr *= eta;
  }
  return selected;
}

int64_t ProposalsForImage(const float* im_row, const float* anchors, const float* variances,
                          const float* deltas, const float* scores, int64_t rows,
                          const ProposalOptions& o, std::vector<float>* boxes,
                          std::vector<float>* probs) {
  // The pre_nms_topN cut keeps the first entries of the stable order.
  std::vector<int32_t> index = DescendingScoreOrder(scores, rows);
  if (o.pre_nms_topN > 0 && o.pre_nms_topN < rows) index.resize(o.pre_nms_topN);
  const int64_t n = static_cast<int64_t>(index.size());
  std::vector<float> a(n * 4), d(n * 4), v(n * 4), s(n), proposals(n * 4);
  for (int64_t j = 0; j < n; ++j) {
    const int64_t r = index[j];
    std::copy_n(anchors + r * 4, 4, &a[j * 4]);
    std::copy_n(deltas + r * 4, 4, &d[j * 4]);
    // Unlike DecodeAnchorDeltas, this needs variances that are not null.
    std::copy_n(variances + r * 4, 4, &v[j * 4]);
    s[j] = scores[r];
  }
  DecodeAnchorDeltas(a.data(), d.data(), v.data(), n, o.pixel_offset, proposals.data());
  ClipBoxesToImage(im_row, false, o.pixel_offset, n, proposals.data());
  const std::vector<int32_t> keep =
      FilterSmallBoxes(proposals.data(), n, im_row, !o.version2, o.pixel_offset, o.min_size);
  // Version 1 goes on with empty lists and returns 0 through either path below.
  if (keep.empty() && o.version2) {
    boxes->insert(boxes->end(), 4, 0.f);
    probs->push_back(0.f);
    return 1;
  }
  std::vector<float> kept_boxes(keep.size() * 4), kept_scores(keep.size());
  for (size_t j = 0; j < keep.size(); ++j) {
    std::copy_n(&proposals[static_cast<size_t>(keep[j]) * 4], 4, &kept_boxes[j * 4]);
    kept_scores[j] = s[keep[j]];
  }
  const int64_t kept = static_cast<int64_t>(keep.size());
  // A threshold of zero or less turns suppression off, and post_nms_topN is not applied on this
  // path.
  if (o.nms_thresh <= 0.f) {
    boxes->insert(boxes->end(), kept_boxes.begin(), kept_boxes.end());
    probs->insert(probs->end(), kept_scores.begin(), kept_scores.end());
    return kept;
  }
  // The rows are already in score order, but this sorts again with ties reversed: of equal scores
  // in rows 3 and 7, row 7 is tried first.
  std::vector<int32_t> selected = AdaptiveNms(kept_boxes.data(), kept_scores.data(), kept,
                                              o.nms_thresh, o.eta, o.pixel_offset);
  if (o.post_nms_topN > 0 && static_cast<size_t>(o.post_nms_topN) < selected.size()) {
    selected.resize(o.post_nms_topN);
  }
  for (int32_t j : selected) {
    boxes->insert(boxes->end(), &kept_boxes[static_cast<size_t>(j) * 4],
                  &kept_boxes[static_cast<size_t>(j) * 4] + 4);
    probs->push_back(kept_scores[j]);
  }
  return static_cast<int64_t>(selected.size());
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik

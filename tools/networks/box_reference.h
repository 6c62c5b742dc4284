// Detection post-processing written out plainly in double precision, for
// the routine, kernel and network tests: centre-size box coding, greedy
// non-maximum suppression and prior boxes.
//
//   RefVariance v{RefVariance::kRows, var};            // one row per prior
//   std::vector<double> enc = RefBoxEncode(t, 3, p, 7, v, true);
//   std::vector<double> dec = RefBoxDecode(enc.data(), 3, 7, 4, p, v, true, false);
//
// Every overlap and score compared with a threshold is also reported as its
// distance from it (the decision margin): a margin far above float rounding
// says that the library, in single precision, must decide alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {

struct RefVariance {
  enum Kind { kNone, kList, kRows };
  Kind kind = kNone;
  std::vector<double> values;  // four values, or one row of `stride` per prior
  double At(int64_t prior, int64_t stride, int k) const {
    if (kind == kList) return values[k];
    if (kind == kRows) return values[prior * stride + k];
    return 1.0;
  }
};

// Output (t, p) at (t * cols + p) * 4.
template <typename T>
std::vector<double> RefBoxEncode(const T* target, int64_t rows, const T* prior, int64_t cols,
                                 const RefVariance& var, bool normalized) {
  const double off = normalized ? 0 : 1;
  std::vector<double> out(rows * cols * 4);
  for (int64_t i = 0; i < rows; ++i) {
    for (int64_t j = 0; j < cols; ++j) {
      const T* t = target + i * 4;
      const T* p = prior + j * 4;
      const double pw = double(p[2]) - p[0] + off, ph = double(p[3]) - p[1] + off;
      const double tw = double(t[2]) - t[0] + off, th = double(t[3]) - t[1] + off;
      const double pcx = p[0] + pw / 2, pcy = p[1] + ph / 2;
      const double e[4] = {((double(t[0]) + t[2]) / 2 - pcx) / pw,
                           ((double(t[1]) + t[3]) / 2 - pcy) / ph, std::log(std::abs(tw / pw)),
                           std::log(std::abs(th / ph))};
      for (int k = 0; k < 4; ++k) out[(i * cols + j) * 4 + k] = e[k] / var.At(j, 4, k);
    }
  }
  return out;
}

// Deltas [rows, cols, len] decoded against prior j (or, with axis1, prior
// i), priors and variance rows `len` floats apart; the floats of a box past
// the fourth are copied.
template <typename T>
std::vector<double> RefBoxDecode(const T* deltas, int64_t rows, int64_t cols, int64_t len,
                                 const T* prior, const RefVariance& var, bool normalized,
                                 bool axis1) {
  const double off = normalized ? 0 : 1;
  std::vector<double> out(deltas, deltas + rows * cols * len);
  for (int64_t i = 0; i < rows; ++i) {
    for (int64_t j = 0; j < cols; ++j) {
      const int64_t pi = axis1 ? i : j;
      const T* p = prior + pi * len;
      const T* d = deltas + (i * cols + j) * len;
      const double pw = double(p[2]) - p[0] + off, ph = double(p[3]) - p[1] + off;
      const double cx = p[0] + pw / 2 + var.At(pi, len, 0) * d[0] * pw;
      const double cy = p[1] + ph / 2 + var.At(pi, len, 1) * d[1] * ph;
      const double w = std::exp(var.At(pi, len, 2) * d[2]) * pw;
      const double h = std::exp(var.At(pi, len, 3) * d[3]) * ph;
      double* o = &out[(i * cols + j) * len];
      o[0] = cx - w / 2, o[1] = cy - h / 2, o[2] = cx + w / 2 - off, o[3] = cy + h / 2 - off;
    }
  }
  return out;
}

// The smallest distance of a compared value from its threshold, kept over
// many decisions.
struct Margin {
  double value = std::numeric_limits<double>::infinity();
  void Note(double compared, double threshold) {
    value = std::min(value, std::abs(compared - threshold));
  }
};

inline double RefBoxOverlap(const double* a, const double* b, bool normalized) {
  if (b[0] > a[2] || b[2] < a[0] || b[1] > a[3] || b[3] < a[1]) return 0;
  const double norm = normalized ? 0 : 1;
  auto area = [&](const double* x) {
    if (x[2] < x[0] || x[3] < x[1]) return 0.0;
    return (x[2] - x[0] + norm) * (x[3] - x[1] + norm);
  };
  const double inter = (std::min(a[2], b[2]) - std::max(a[0], b[0]) + norm) *
                       (std::min(a[3], b[3]) - std::max(a[1], b[1]) + norm);
  return inter / (area(a) + area(b) - inter);
}

// Greedy suppression over `n` candidates with their scores: those above the
// score threshold by descending score (ties by index), the first top_k (all
// when negative), each kept unless its overlap(candidate, kept) with a kept
// one is above the threshold (a NaN overlap counts as above), which shrinks
// by eta while above 0.5. The kept indices in keep order.
template <typename OverlapFn>
std::vector<int> RefGreedySuppression(const double* scores, int n, double score_threshold,
                                      double nms_threshold, double eta, int top_k,
                                      OverlapFn overlap, Margin* margin = nullptr) {
  std::vector<int> order;
  for (int i = 0; i < n; ++i) {
    if (margin) margin->Note(scores[i], score_threshold);
    if (scores[i] > score_threshold) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] > scores[b]; });
  if (top_k >= 0 && static_cast<size_t>(top_k) < order.size()) order.resize(top_k);
  std::vector<int> kept;
  double t = nms_threshold;
  for (int i : order) {
    bool keep = true;
    for (int k : kept) {
      const double o = overlap(i, k);
      if (margin && !std::isnan(o)) margin->Note(o, t);
      if (!(o <= t)) {
        keep = false;
        break;
      }
    }
    if (!keep) continue;
    kept.push_back(i);
    if (eta < 1 && t > 0.5) t *= eta;
  }
  return kept;
}

// Greedy suppression over `n` boxes (4 doubles `stride` apart).
inline std::vector<int> RefGreedyNms(const double* boxes, int64_t stride, const double* scores,
                                     int n, double score_threshold, double nms_threshold,
                                     double eta, int top_k, bool normalized,
                                     Margin* margin = nullptr) {
  return RefGreedySuppression(
      scores, n, score_threshold, nms_threshold, eta, top_k,
      [&](int i, int k) { return RefBoxOverlap(boxes + i * stride, boxes + k * stride, normalized); },
      margin);
}

struct RefNmsParams {
  int background_label = 0;
  int nms_top_k = -1;
  int keep_top_k = -1;
  double score_threshold = 0;
  double nms_threshold = 0.5;
  double nms_eta = 1;
  bool normalized = true;
};

// Detections of every image: rows [label, score, 4 box values] grouped by
// image (offsets[i] to offsets[i + 1]) and each row's flat input position.
struct RefNmsResult {
  std::vector<double> rows;
  std::vector<uint64_t> offsets = {0};
  std::vector<int> index;
};

// Batched layout: scores [n, classes, m], boxes [n, m, 4]. Per image and
// class (but the background) greedy suppression; then, over the classes,
// the keep_top_k best (ties in class order); rows by class, each class's
// boxes in keep order.
RefNmsResult RefMulticlassNms(const std::vector<double>& boxes, const std::vector<double>& scores,
                              int n, int classes, int m, const RefNmsParams& p,
                              Margin* margin = nullptr);
// Level-of-detail layout: scores [rows, classes], boxes [rows, classes, 4],
// image i owning rows [starts[i], starts[i + 1]); each class's boxes by
// ascending index.
RefNmsResult RefMulticlassNmsLoD(const std::vector<double>& boxes,
                                 const std::vector<double>& scores, int classes,
                                 const std::vector<uint64_t>& starts, const RefNmsParams& p,
                                 Margin* margin = nullptr);

// Prior boxes of an h x w feature map over an img_h x img_w image, [h, w,
// P, 4]: per min size (truncated) the min box, the ratio boxes (the ratios
// and, with flip, their reciprocals, each once, 1 left out) and the max
// box of side sqrt(min * max) (before the ratios when min_max_order);
// zero steps are image / map; clip clamps to [0, 1].
struct RefPriorBoxSpec {
  std::vector<double> min_sizes, max_sizes, aspect_ratios;
  bool flip = true, clip = true, min_max_order = false;
  double step_w = 0, step_h = 0, offset = 0.5;
};
std::vector<double> RefPriorBoxes(int64_t h, int64_t w, int64_t img_h, int64_t img_w,
                                  const RefPriorBoxSpec& spec);

}  // namespace networks
}  // namespace zent
}  // namespace morvik

/*
 * Computes the detections that matrix NMS should give, image by image. Within an image each class
 * yields sorted candidates whose scores are decayed by their overlaps with better ones; the
 * survivors of all classes are then ranked together and appended to the result. When a margin is
 * passed, it is told every score next to the threshold that score is compared with.
 */
#include "tools/networks/matrix_nms_reference.h"

#include <algorithm>
#include <cmath>

namespace morvik {
namespace zent {
namespace networks {

RefNmsResult RefMatrixNms(const std::vector<double>& boxes, const std::vector<double>& scores,
                          int n, int classes, int m, const RefMatrixNmsParams& p,
                          Margin* margin) {
  RefNmsResult r;
  for (int i = 0; i < n; ++i) {
    struct Det {
      int label, box;
      double score;
    };
    std::vector<Det> dets;
    const double* b = &boxes[static_cast<size_t>(i) * m * 4];
    for (int c = 0; c < classes; ++c) {
      if (c == p.background_label) continue;
      const double* s = &scores[(static_cast<size_t>(i) * classes + c) * m];
      std::vector<int> cand;
      for (int k = 0; k < m; ++k) {
        if (margin) margin->Note(s[k], p.score_threshold);
        if (s[k] > p.score_threshold) cand.push_back(k);
      }
      // Candidates were gathered in box order, so the stable sort leaves equal scores in that
      // order. From here on, positions in cand are ranks.
      std::stable_sort(cand.begin(), cand.end(), [&](int a, int q) { return s[a] > s[q]; });
      // A negative limit keeps everything; 0 keeps nothing.
      if (p.nms_top_k >= 0 && static_cast<size_t>(p.nms_top_k) < cand.size()) {
        cand.resize(p.nms_top_k);
      }
      auto iou = [&](size_t x, size_t y) {
        return RefBoxOverlap(b + cand[x] * 4, b + cand[y] * 4, p.normalized);
      };
      // For the best candidate, j = 0, there is nothing to compare with and the result is 0.
      auto max_iou = [&](size_t j) {
        double v = 0;
        for (size_t q = 0; q < j; ++q) v = std::max(v, iou(j, q));
        return v;
      };
      for (size_t k = 0; k < cand.size(); ++k) {
        double decay = 1;
        for (size_t j = 0; j < k; ++j) {
          const double o = iou(k, j), mj = max_iou(j);
          // With o = 0.5 and mj = 0.2 the linear form gives 0.5 / 0.8 = 0.625. With o = 0.2 and mj
          // = 0.5 it gives 1.6, which the minimum with the initial 1 discards, so a score is never
          // raised.
          const double d = p.use_gaussian ? std::exp((mj * mj - o * o) * p.gaussian_sigma)
                                          : (1 - o) / (1 - mj);
          decay = std::min(decay, d);
        }
        const double score = s[cand[k]] * decay;
        if (margin) margin->Note(score, p.post_threshold);
        if (score > p.post_threshold) dets.push_back({c, cand[k], score});
      }
    }
    std::stable_sort(dets.begin(), dets.end(),
                     [](const Det& a, const Det& q) { return a.score > q.score; });
    if (p.keep_top_k >= 0 && static_cast<size_t>(p.keep_top_k) < dets.size()) {
      dets.resize(p.keep_top_k);
    }
    for (const Det& d : dets) {
      r.rows.push_back(d.label);
      r.rows.push_back(d.score);
      r.rows.insert(r.rows.end(), b + d.box * 4, b + d.box * 4 + 4);
      // The index counts boxes across images: box 3 of image 1 with m = 10 is 13.
      r.index.push_back(i * m + d.box);
    }
    // Reads the last offset, so the list must already hold a starting entry; an image without
    // detections repeats the previous one.
    r.offsets.push_back(r.offsets.back() + dets.size());
  }
  return r;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

/*
 * Computes detection results in plain double precision: multiclass suppression for two input
 * layouts, and prior boxes. Both suppression entry points wrap their layout in score and box
 * accessors and pass one image at a time to a shared routine. It suppresses within each class,
 * cuts the survivors across classes and appends rows to the common result. Images must be handled
 * in order, because each one closes its range by pushing the running row count.
 */
#include "tools/networks/box_reference.h"

#include <map>

namespace morvik {
namespace zent {
namespace networks {

namespace {

// One image: `score(c, b)` and `box(c, b)` for its `m` boxes.
template <typename ScoreFn, typename BoxFn>
void OneImage(int classes, int m, bool lod, ScoreFn score, BoxFn box, int64_t index_base,
              const RefNmsParams& p, Margin* margin, RefNmsResult* r) {
  // Ordered by class on purpose: iterating it fixes the order of the output rows and, in the cut
  // below, the order of ties.
  std::map<int, std::vector<int>> kept;
  size_t count = 0;
  for (int c = 0; c < classes; ++c) {
    if (c == p.background_label) continue;
    // Gathering the class's boxes contiguously lets the greedy pass use a stride of 4 whatever
    // layout lies behind the accessors.
    std::vector<double> s(m), b(static_cast<size_t>(m) * 4);
    for (int i = 0; i < m; ++i) {
      s[i] = score(c, i);
      std::copy(box(c, i), box(c, i) + 4, &b[i * 4]);
    }
    std::vector<int> k = RefGreedyNms(b.data(), 4, s.data(), m, p.score_threshold, p.nms_threshold,
                                      p.nms_eta, p.nms_top_k, p.normalized, margin);
    count += k.size();
    kept[c] = std::move(k);
  }
  // A negative keep_top_k means no limit, while 0 drops every detection of the image.
  if (p.keep_top_k >= 0 && count > static_cast<size_t>(p.keep_top_k)) {
    struct Det {
      double score;
      int c, b;
    };
    std::vector<Det> all;
    for (const auto& e : kept) {
      for (int b : e.second) all.push_back({score(e.first, b), e.first, b});
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Det& a, const Det& b) { return a.score > b.score; });
    // The cut is decided between the last kept and the first dropped score, so their gap counts as
    // a decision too. With keep_top_k 0 there is no last kept score and the index would be -1.
    if (margin && p.keep_top_k > 0)
      margin->Note(all[p.keep_top_k - 1].score, all[p.keep_top_k].score);
    all.resize(p.keep_top_k);
    kept.clear();
    // Refilling from best to worst leaves each class in its earlier keep order, which was already
    // by descending score.
    for (const Det& d : all) kept[d.c].push_back(d.b);
  }
  for (auto& e : kept) {
    if (lod) std::sort(e.second.begin(), e.second.end());
    for (int b : e.second) {
      r->rows.push_back(e.first);
      r->rows.push_back(score(e.first, b));
      r->rows.insert(r->rows.end(), box(e.first, b), box(e.first, b) + 4);
      // Example with 3 classes and an image starting at row 2: box 1 of class 2 gives 6 + 1 * 3 +
      // 2 = 11, the flat position of row 3, class 2.
      r->index.push_back(static_cast<int>(index_base + (lod ? int64_t(b) * classes + e.first : b)));
    }
  }
  // Cumulative over images at six values a row; an image without detections repeats the previous
  // offset.
  r->offsets.push_back(r->rows.size() / 6);
}

}  // namespace

RefNmsResult RefMulticlassNms(const std::vector<double>& boxes, const std::vector<double>& scores,
                              int n, int classes, int m, const RefNmsParams& p, Margin* margin) {
  RefNmsResult r;
  for (int i = 0; i < n; ++i) {
    const double* s = scores.data() + static_cast<int64_t>(i) * classes * m;
    const double* b = boxes.data() + static_cast<int64_t>(i) * m * 4;
    // The classes share one set of boxes here, so the box accessor ignores its class and the index
    // base counts boxes only.
    OneImage(
        classes, m, false, [&](int c, int k) { return s[c * m + k]; },
        [&](int, int k) { return b + k * 4; }, static_cast<int64_t>(i) * m, p, margin, &r);
  }
  return r;
}

RefNmsResult RefMulticlassNmsLoD(const std::vector<double>& boxes,
                                 const std::vector<double>& scores, int classes,
                                 const std::vector<uint64_t>& starts, const RefNmsParams& p,
                                 Margin* margin) {
  RefNmsResult r;
  // Written as i + 1 < size so that an empty list does not wrap around; fewer than two starts mean
  // no images.
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    const int64_t first = static_cast<int64_t>(starts[i]);
    const int m = static_cast<int>(starts[i + 1] - starts[i]);
    OneImage(
        classes, m, true, [&](int c, int k) { return scores[(first + k) * classes + c]; },
        [&](int c, int k) { return &boxes[((first + k) * classes + c) * 4]; }, first * classes, p,
        margin, &r);
  }
  return r;
}

std::vector<double> RefPriorBoxes(int64_t h, int64_t w, int64_t img_h, int64_t img_w,
                                  const RefPriorBoxSpec& spec) {
  std::vector<double> ratios;
  for (double a : spec.aspect_ratios) {
    for (double r : {a, 1 / a}) {
      // Without flip the reciprocal is skipped. Ratios {2, 0.5} with flip still yield just 2 and
      // 0.5, as repeats are dropped within 1e-6.
      if (r != a && !spec.flip) continue;
      bool seen = std::abs(r - 1) < 1e-6;
      for (double o : ratios) seen = seen || std::abs(r - o) < 1e-6;
      if (!seen) ratios.push_back(r);
    }
  }
  double sw = spec.step_w, sh = spec.step_h;
  // One zero step is enough to replace both.
  if (sw == 0 || sh == 0) sw = double(img_w) / w, sh = double(img_h) / h;
  std::vector<double> out;
  auto box = [&](double cx, double cy, double hw, double hh) {
    for (double v : {(cx - hw) / img_w, (cy - hh) / img_h, (cx + hw) / img_w, (cy + hh) / img_h}) {
      out.push_back(spec.clip ? std::min(std::max(v, 0.0), 1.0) : v);
    }
  };
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const double cx = (x + spec.offset) * sw, cy = (y + spec.offset) * sh;
      for (size_t s = 0; s < spec.min_sizes.size(); ++s) {
        const double m = std::trunc(spec.min_sizes[s]);
        box(cx, cy, m / 2, m / 2);
        // Pairs max size s with min size s, so a non-empty max_sizes needs an entry for each min
        // size. Sizes 4 and 9 give side 6.
        auto max_box = [&] {
          if (spec.max_sizes.empty()) return;
          const double side = std::sqrt(m * std::trunc(spec.max_sizes[s]));
          box(cx, cy, side / 2, side / 2);
        };
        if (spec.min_max_order) max_box();
        // Keeps the area at m * m: size 4 with ratio 4 gives a box 8 wide and 2 high.
        for (double r : ratios) box(cx, cy, m * std::sqrt(r) / 2, m / std::sqrt(r) / 2);
        if (!spec.min_max_order) max_box();
      }
    }
  }
  return out;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

/*
 * Decodes a raw detection head into corner boxes in image pixels and per-class scores, one anchor
 * and cell at a time. Each slot's index follows from image, anchor, row and column alone, so
 * skipping a weak slot shifts no other.
 */
#include "tools/networks/yolo_reference.h"

#include <algorithm>
#include <cmath>

namespace morvik {
namespace zent {
namespace networks {

RefYoloResult RefYoloBox(const std::vector<double>& x, int64_t n, int64_t h, int64_t w,
                         const std::vector<int64_t>& img_hw, const RefYoloSpec& spec,
                         Margin* margin) {
  const int64_t m = static_cast<int64_t>(spec.anchors.size() / 2);
  const int64_t q = spec.class_num, stride = 5 + q, plane = h * w, count = m * plane;
  auto sigmoid = [](double v) { return 1 / (1 + std::exp(-v)); };
  RefYoloResult r;
  r.boxes.assign(static_cast<size_t>(n * count * 4), 0.0);
  r.scores.assign(static_cast<size_t>(n * count * q), 0.0);
  // Keeps the stretched sigmoid centred on the cell: scale_x_y 1.2 gives -0.1, so offsets run from
  // -0.1 to 1.1.
  const double bias = 0.5 - 0.5 * spec.scale_x_y;
  // With 13 rows and a ratio of 32 this is 416; an anchor 104 wide with a raw width of 0 then
  // spans a quarter of the image.
  const double input_size = static_cast<double>(spec.downsample_ratio) * h;
  for (int64_t i = 0; i < n; ++i) {
    const double img_h = static_cast<double>(img_hw[2 * i]);
    const double img_w = static_cast<double>(img_hw[2 * i + 1]);
    for (int64_t j = 0; j < m; ++j) {
      for (int64_t k = 0; k < h; ++k) {
        for (int64_t l = 0; l < w; ++l) {
          // Channels are whole planes: with 2 classes the stride is 7, so anchor 1 has its
          // objectness in channel 11.
          auto at = [&](int64_t ch) { return x[((i * m + j) * stride + ch) * plane + k * w + l]; };
          const double conf = sigmoid(at(4));
          // Noted before the skip, so rejected slots count towards the margin too.
          if (margin) margin->Note(conf, spec.conf_thresh);
          if (conf < spec.conf_thresh) continue;
          const int64_t b = i * count + j * plane + k * w + l;
          const double cx = (l + sigmoid(at(0)) * spec.scale_x_y + bias) * img_w / h;
          const double cy = (k + sigmoid(at(1)) * spec.scale_x_y + bias) * img_h / h;
          const double bw = std::exp(at(2)) * img_w * spec.anchors[2 * j] / input_size;
          const double bh = std::exp(at(3)) * img_h * spec.anchors[2 * j + 1] / input_size;
          double* o = &r.boxes[b * 4];
          o[0] = cx - bw / 2, o[1] = cy - bh / 2, o[2] = cx + bw / 2, o[3] = cy + bh / 2;
          if (spec.clip_bbox) {
            o[0] = std::max(o[0], 0.0), o[1] = std::max(o[1], 0.0);
            o[2] = std::min(o[2], img_w - 1), o[3] = std::min(o[3], img_h - 1);
          }
          for (int64_t c = 0; c < q; ++c) r.scores[b * q + c] = sigmoid(at(5 + c)) * conf;
        }
      }
    }
  }
  return r;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik

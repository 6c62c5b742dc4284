/*
 * Decodes raw detection feature maps into corner-form boxes in image pixels and one score per
 * class. Run checks the shapes, reads each image's height and width, zeroes both outputs, then
 * visits each anchor and grid cell and writes those whose confidence is not below the threshold. A
 * skipped cell keeps its slot, filled with zeros, so the number of boxes follows from the input
 * shape and not from its content.
 */
#include "kernels/host/yolo_box_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

inline float Sigmoid(float x) { return 1.f / (std::exp(-x) + 1.f); }

}  // namespace

template <typename T, TargetType TType, PrecisionType PType>
void YoloBoxCompute<T, TType, PType>::Run() {
  operators::YoloBoxParam& p = this->Param();
  const DDim& x_dims = p.X->dims();
  CHECK_EQ(x_dims.size(), 4u) << "yolo_box: X must be [N, C, H, W]";
  CHECK(!p.anchors.empty() && p.anchors.size() % 2 == 0) << "yolo_box: anchors come in pairs";
  CHECK_GT(p.class_num, 0) << "yolo_box: class_num";
  const int64_t n = x_dims[0], h = x_dims[2], w = x_dims[3];
  const int64_t m = static_cast<int64_t>(p.anchors.size() / 2);
  const int64_t q = p.class_num;
  // Per anchor: four box values, one confidence and q class values. With 3 anchors and class_num
  // 80, X needs 3 x 85 = 255 channels.
  const int64_t stride = 5 + q;
  CHECK_EQ(x_dims[1], m * stride) << "yolo_box: X channels must be anchors x (5 + class_num)";
  const int64_t boxes = m * h * w;
  CHECK(p.Boxes->dims() == DDim({n, boxes, 4})) << "yolo_box: Boxes must be [N, M*H*W, 4]";
  CHECK(p.Scores->dims() == DDim({n, boxes, q})) << "yolo_box: Scores must be [N, M*H*W, Q]";
  // Two values per image at every run, whatever the batch became.
  const std::vector<int32_t> img =
      operators::ReadInt32Values(p.ImgSize, static_cast<size_t>(2 * n), "ImgSize");

  // Keeps the scaled sigmoid centred on the middle of the cell: scale 1 gives bias 0, while scale
  // 1.2 gives -0.1, so the offset spans -0.1 to 1.1.
  const float bias = static_cast<float>(0.5 - 0.5 * static_cast<double>(p.scale_x_y));
  const float scale = p.scale_x_y;
  const float inv_h = 1.f / static_cast<float>(h);
  const float input_size = static_cast<float>(p.downsample_ratio) * static_cast<float>(h);
  const float inv_input = 1.f / input_size;
  p.Boxes->clear();
  p.Scores->clear();
  float* box_out = p.Boxes->template mutable_data<float>();
  float* score_out = p.Scores->template mutable_data<float>();
  std::fill(box_out, box_out + p.Boxes->numel(), 0.f);
  std::fill(score_out, score_out + p.Scores->numel(), 0.f);
  const float* x = p.X->template data<float>();
  const int64_t plane = h * w;

  for (int64_t i = 0; i < n; ++i) {
    const float img_h = static_cast<float>(img[2 * i]);
    const float img_w = static_cast<float>(img[2 * i + 1]);
    const float* xi = x + i * m * stride * plane;
    for (int64_t j = 0; j < m; ++j) {
      const float aw = static_cast<float>(p.anchors[2 * j]);
      const float ah = static_cast<float>(p.anchors[2 * j + 1]);
      const float* xj = xi + j * stride * plane;
      for (int64_t k = 0; k < h; ++k) {
        for (int64_t l = 0; l < w; ++l) {
          const int64_t cell = k * w + l;
          // Channels are stored as whole planes, so the values of one cell lie `plane` elements
          // apart: 0 and 1 hold the centre, 2 and 3 the logarithm of the size relative to the
          // anchor, 4 the confidence, 5 onwards the classes.
          const float conf = Sigmoid(xj[4 * plane + cell]);
          if (conf < p.conf_thresh) continue;
          // Slots run by image, then anchor, then grid row and column; Boxes and Scores share this
          // numbering.
          const int64_t b = i * boxes + j * plane + cell;
          const float cx = (static_cast<float>(l) + Sigmoid(xj[cell]) * scale + bias) * img_w * inv_h;
          const float cy =
              (static_cast<float>(k) + Sigmoid(xj[plane + cell]) * scale + bias) * img_h * inv_h;
          const float bw = std::exp(xj[2 * plane + cell]) * img_w * aw * inv_input;
          const float bh = std::exp(xj[3 * plane + cell]) * img_h * ah * inv_input;
          float* o = box_out + b * 4;
          o[0] = cx - 0.5f * bw;
          o[1] = cy - 0.5f * bh;
          o[2] = cx + 0.5f * bw;
          o[3] = cy + 0.5f * bh;
          // The upper limit is the last pixel, not the image size: for img_w = 416, o[2] is held
          // to at most 415.
          if (p.clip_bbox) {
            o[0] = std::max(o[0], 0.f);
            o[1] = std::max(o[1], 0.f);
            o[2] = std::min(o[2], img_w - 1.f);
            o[3] = std::min(o[3], img_h - 1.f);
          }
          float* s = score_out + b * q;
          for (int64_t c = 0; c < q; ++c) s[c] = Sigmoid(xj[(5 + c) * plane + cell]) * conf;
        }
      }
    }
  }
}

// The body of Run is defined in this .cc, so code in another translation unit can link only
// against an instantiation made here.
template class YoloBoxCompute<float, TargetType::kHost, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(yolo_box_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<
      kernels::host::YoloBoxCompute<float, TargetType::kHost, PrecisionType::kFloat>>(
      "yolo_box", "def", {f, i32, f, f});
}

}  // namespace zent
}  // namespace morvik

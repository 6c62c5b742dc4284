/*
 * Fills two tensors of shape [H, W, ratios * sizes, 4], one with anchor boxes and one with their
 * variances. Only the height and width of Input are used, never its values. The output shapes are
 * checked first, because the box loop writes through a running pointer whose order must match that
 * layout: row, column, ratio, size, corner.
 */
#include "kernels/host/anchor_generator_compute.h"

#include <cmath>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void AnchorGeneratorCompute::Run() {
  operators::AnchorGeneratorParam& p = Param();
  CHECK_GE(p.stride.size(), 2u) << "anchor_generator needs an x and a y stride";
  CHECK_GE(p.variances.size(), 4u) << "anchor_generator needs four variances";
  const DDim& in = p.Input->dims();
  CHECK_EQ(in.size(), 4u) << "anchor_generator: Input must be NCHW";
  const int64_t height = in[2], width = in[3];
  const int64_t ratios = static_cast<int64_t>(p.aspect_ratios.size());
  const int64_t sizes = static_cast<int64_t>(p.anchor_sizes.size());
  const DDim want({height, width, ratios * sizes, 4});
  CHECK(p.Anchors->dims() == want) << "Anchors " << p.Anchors->dims() << " must be " << want;
  CHECK(p.Variances->dims() == want) << "Variances " << p.Variances->dims() << " must be " << want;
  float* anchors = p.Anchors->mutable_data<float>();
  float* variances = p.Variances->mutable_data<float>();

  const float sw = p.stride[0], sh = p.stride[1];
  const float area = sh * sw;
  // The centre offset is offset * (stride - 1). With offset 0.5 and stride 16 it is 7.5, the
  // middle of pixels 0 to 15.
  const float ox = std::fma(p.offset, sw, -p.offset);
  const float oy = std::fma(p.offset, sh, -p.offset);
  const float inv_sw = 1.f / sw, inv_sh = 1.f / sh;
  float* out = anchors;
  for (int64_t h = 0; h < height; ++h) {
    for (int64_t w = 0; w < width; ++w) {
      const double x_ctr = static_cast<float>(w) * sw + ox;
      const double y_ctr = static_cast<float>(h) * sh + oy;
      for (float ratio : p.aspect_ratios) {
        // The base box has about the area of one stride cell and a height of ratio times its
        // width, both rounded to whole pixels. With strides of 16 and ratio 2, the width is
        // round(sqrt(128)) = 11 and the height 22.
        const float base_w = std::round(std::sqrt(area * (1.f / ratio)));
        const float base_h = std::round(base_w * ratio);
        for (float size : p.anchor_sizes) {
          // The base box is scaled by size / stride; the -1 makes the corners inclusive pixel
          // positions. Size 64 turns 11 x 22 into extents 43 and 87, so cell (0, 0) gets the box
          // (-14, -36, 29, 51). Boxes are not clipped to the image.
          const double aw = base_w * (size * inv_sw) - 1.f;
          const double ah = base_h * (size * inv_sh) - 1.f;
          *out++ = static_cast<float>(x_ctr - 0.5 * aw);
          *out++ = static_cast<float>(y_ctr - 0.5 * ah);
          *out++ = static_cast<float>(x_ctr + 0.5 * aw);
          *out++ = static_cast<float>(y_ctr + 0.5 * ah);
        }
      }
    }
  }
  const int64_t total = p.Variances->numel();
  // The last extent is 4, so i % 4 is the position within an anchor.
  for (int64_t i = 0; i < total; ++i) variances[i] = p.variances[i % 4];
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(anchor_generator_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::AnchorGeneratorCompute>("anchor_generator",
                                                                           "def", {f, f, f});
}

}  // namespace zent
}  // namespace morvik

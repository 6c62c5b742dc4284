/*
 * Turns a deformable convolution into plain matrix products. For each chunk of images, the sampled
 * inputs are laid out as columns, each group's filter is multiplied with its share of them, and
 * the product is reordered into the output while bias and activation are applied. The two scratch
 * buffers are reused from chunk to chunk, so a chunk must be copied out before the next one
 * starts.
 */
#include "kernels/host/deformable_conv_compute.h"

#include <cstdint>
#include <vector>

#include "backends/host/math/deformable_conv.h"
#include "kernels/deformable_conv_operands.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// As the ARM product routines apply them.
float Activated(float x, const operators::ActivationParam& act) {
  if (!act.has_active) return x;
  switch (act.active_type) {
    case ActivationType::kRelu:
      // x != x is true only for NaN, which is thus passed on instead of becoming 0; the relu6 case
      // does the same at both of its bounds.
      return x > 0.f || x != x ? x : 0.f;
    case ActivationType::kRelu6: {
      const float r = x > 0.f || x != x ? x : 0.f;
      return r < act.relu_clipped_coef || r != r ? r : act.relu_clipped_coef;
    }
    case ActivationType::kLeakyRelu:
      return x >= 0.f ? x : x * act.leaky_relu_alpha;
    // An activation type without a case here leaves the value unchanged and raises no error.
    default:
      return x;
  }
}

}  // namespace

void DeformableConvComputeHost::Run() {
  const operators::DeformableConvParam& param = Param();
  const DeformableConvDims d = CheckDeformableConvOperands(param, "deformable_conv host");
  const operators::ActivationParam& act = param.conv_param.activation_param;
  const float* bias =
      param.conv_param.bias != nullptr ? param.conv_param.bias->data<float>() : nullptr;
  const float* filter = param.conv_param.filter->data<float>();
  const int m = d.m();
  const int k = d.k();
  const int64_t plane_out = d.plane_out();
  const int64_t image_out = d.image_out();
  std::vector<float> columns(static_cast<size_t>(d.column_floats()));
  // Sized for a full chunk of step images; a shorter last chunk uses only the front.
  std::vector<float> chunk(static_cast<size_t>(image_out) * d.step);
  float* out = param.output->mutable_data<float>();
  const float* input = param.x->data<float>();
  const float* offset = param.offset->data<float>();
  const float* mask = param.mask->data<float>();

  for (int first = 0; first < d.num; first += d.step) {
    const int images = d.ChunkImages(first);
    // One column per output position of each image in the chunk, so the product's row length
    // shrinks with a short last chunk.
    const int ncol = static_cast<int>(images * plane_out);
    zent::host::math::FillDeformableColumns(
        static_cast<int64_t>(images) * d.c_in * plane_out, input + first * d.image_in(),
        offset + first * d.image_offset(), mask + first * d.image_mask(), d.height, d.width, d.kh,
        d.kw, d.pad_h, d.pad_w, d.stride_h, d.stride_w, d.dilation_h, d.dilation_w,
        d.c_in / d.deformable_groups, images, d.c_in, d.deformable_groups, d.out_h, d.out_w,
        columns.data());
    for (int g = 0; g < d.groups; ++g) {
      // Per group, an m x k filter times k x ncol columns gives m x ncol. The groups' results lie
      // one after another, so chunk ends up with one row per output channel.
      zent::host::math::MatMulNaive(filter + static_cast<int64_t>(g) * m * k,
                                    columns.data() + static_cast<int64_t>(g) * k * ncol,
                                    chunk.data() + static_cast<int64_t>(g) * m * ncol, m, ncol, k,
                                    1.f, 0.f);
    }
    // [C_out, images, oh, ow] to per-image order, with bias and activation.
    for (int row = 0; row < d.c_out; ++row) {
      const float b = bias != nullptr ? bias[row] : 0.f;
      for (int i = 0; i < images; ++i) {
        // A chunk row holds one channel for all images, while out holds all channels of one image
        // together. With 2 images and plane_out 4, row 3 of image 1 is read from (3 * 2 + 1) * 4 =
        // 28 and written 12 floats into that image.
        const float* src = chunk.data() + (static_cast<int64_t>(row) * images + i) * plane_out;
        float* dst = out + (first + i) * image_out + row * plane_out;
        for (int64_t p = 0; p < plane_out; ++p) {
          // Without a bias nothing is added, since even adding 0 would turn -0 into +0.
          dst[p] = Activated(bias != nullptr ? src[p] + b : src[p], act);
        }
      }
    }
  }
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

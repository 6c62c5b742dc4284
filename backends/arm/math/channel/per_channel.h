// Per-channel scale and bias of float tensors.
#pragma once

#include <string>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// out = fma(scale[c], x, bias[c]) over a [num, channel, height, width]
// tensor in data_layout "NCHW" or "NHWC" (channel last); any other layout
// writes nothing. Runs on the calling thread.
void affine_channel_func(const float* x, const float* scale, const float* bias,
                         const std::string& data_layout, int num, int channel, int height,
                         int width, float* out);

// out = scale[n * channel + c] * x + bias over the `size` elements of each
// channel c of image n, which start at n * stride + c * size of x, bias and
// out. For each image one parallel loop over the channels; 8 values per step
// as a product then a sum, the rest with a fused multiply-add.
void axpy_func(const float* scale, const float* x, const float* bias, float* out, int num,
               int channel, int size, int stride);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik

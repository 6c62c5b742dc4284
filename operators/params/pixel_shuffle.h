// Parameter record of pixel_shuffle.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// pixel_shuffle: [N, C * r * r, H, W] to [N, C, H * r, W * r].
struct PixelShuffleParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  int32_t upscale_factor{1};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

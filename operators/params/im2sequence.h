// Parameter record of im2sequence: every window position of an image
// becomes one row of the window's values over all channels.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

struct Im2SequenceParam : ParamBase {
  const TensorZent* X{nullptr};  // [N, C, H, W]
  const TensorZent* Y{nullptr};  // optional [N, 2]: real height and width per image
  TensorZent* Out{nullptr};
  std::vector<int32_t> kernels{3, 3};
  std::vector<int32_t> strides{1, 1};
  std::vector<int32_t> paddings{0, 0, 0, 0};  // height, height, width, width
  std::vector<int32_t> out_stride{1, 1};
};

// Window positions along one axis of `size` padded by `pad_a` and `pad_b`;
// 0 when the window does not fit in the padded size. `stride` > 0.
inline int64_t Im2SequenceSteps(int64_t size, int64_t pad_a, int64_t pad_b, int64_t kernel,
                                int64_t stride) {
  const int64_t room = size + pad_a + pad_b - kernel;
  return room < 0 ? 0 : room / stride + 1;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

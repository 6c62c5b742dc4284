// Parameter records of split_lod_tensor and merge_lod_tensor: the rows (or
// the sequences at one LoD level) of a tensor divided by a boolean mask and
// joined back by the same mask.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

struct SplitLodTensorParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* mask{nullptr};  // bool [N, 1]
  TensorZent* out_true{nullptr};
  TensorZent* out_false{nullptr};
  int32_t level{0};
};

struct MergeLodTensorParam : ParamBase {
  const TensorZent* x{nullptr};  // only its LoD is read
  const TensorZent* mask{nullptr};
  const TensorZent* in_true{nullptr};
  const TensorZent* in_false{nullptr};
  TensorZent* out{nullptr};
  int32_t level{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

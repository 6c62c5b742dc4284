// Parameter records of softmax, log_softmax and sequence_softmax.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// softmax along axis (negative counts from the end).
struct SoftmaxParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  int32_t axis{-1};
  bool eleminate_success{false};  // x viewed as its first two dimensions
};

// log_softmax along axis (negative counts from the end).
struct LogSoftmaxParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  int32_t axis{-1};
};

// sequence_softmax: a softmax inside each sequence of X's last LoD level.
struct SequenceSoftmaxParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

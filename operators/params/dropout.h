// Parameter record of dropout.
#pragma once

#include <cstdint>
#include <string>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// dropout at inference: Out = X * (1 - dropout_prob), or a copy under
// "upscale_in_train". Mask is bound only when not is_test.
struct DropoutParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* seed_tensor{nullptr};
  TensorZent* output{nullptr};
  TensorZent* mask{nullptr};
  float dropout_prob{0.5f};
  bool is_test{false};
  bool fix_seed{false};
  int32_t seed{0};
  std::string dropout_implementation{"downgrade_in_infer"};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// Parameter record of batch_norm and sync_batch_norm.
#pragma once

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// batch_norm and sync_batch_norm, NCHW. The four statistics outputs are
// bound only when not is_test.
struct BatchNormParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* bias{nullptr};
  TensorZent* scale{nullptr};
  TensorZent* mean{nullptr};
  TensorZent* variance{nullptr};
  TensorZent* y{nullptr};
  TensorZent* mean_out{nullptr};
  TensorZent* variance_out{nullptr};
  TensorZent* saved_mean{nullptr};
  TensorZent* saved_variance{nullptr};
  bool is_test{true};
  bool use_global_stats{false};
  float epsilon{0.f};   // always set by attaching
  float momentum{0.f};  // always set by attaching
  DataLayoutType data_layout{DataLayoutType::kNCHW};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

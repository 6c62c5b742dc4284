// Parameter record of cast.
#pragma once

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// cast. Element types as variable-type codes: 0 bool, 2 int32, 3 int64,
// 5 float32, 20 uint8, 21 int8.
struct CastParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  int out_dtype{2};
  int in_dtype{2};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

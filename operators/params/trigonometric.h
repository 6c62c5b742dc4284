// Parameter records of the trigonometric operators and of cos_sim.
#pragma once

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// sin, cos, tan, asin, acos, atan: Out = f(X), of X's shape.
struct TrigonometricParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

// cos_sim: the cosine similarity of each row of x with the matching row of
// y (or its single row), and the row norms.
struct CosSimParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* y{nullptr};
  TensorZent* out{nullptr};
  TensorZent* x_norm{nullptr};
  TensorZent* y_norm{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

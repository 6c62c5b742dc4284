// Parameter record of tril_triu.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// tril_triu: the lower (or upper) triangle of the last two dimensions of x
// bounded by `diagonal`, the rest zero.
struct TrilTriuParam : ParamBase {
  const TensorZent* x{nullptr};  // "X"
  TensorZent* out{nullptr};      // "Out"
  int32_t diagonal{0};
  bool lower{true};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

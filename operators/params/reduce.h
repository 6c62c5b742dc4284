// Parameter records of the reductions, mean, arg_max and cumsum.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// reduce_sum, reduce_prod, reduce_max, reduce_min, reduce_all, reduce_any,
// reduce_mean.
struct ReduceParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  // As the model states them: negative axes count from the end.
  std::vector<int> dim{0};
  bool keep_dim{false};
  bool reduce_all{false};
};

// cumsum: running sums along `axis` (negative counts from the end), or over
// the flattened tensor; `exclusive` leaves each element out of its own sum,
// `reverse` sums from the end.
struct CumsumParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  int32_t axis{-1};
  bool flatten{false};
  bool exclusive{false};
  bool reverse{false};
};

// mean: the average of every element of X into the one element of Out.
struct MeanParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

// arg_max.
struct ArgmaxParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  int Axis{0};
  // Index element type as a variable-type code: 2 int32, 3 or -1 int64.
  int dtype{-1};
  bool keepdims{false};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

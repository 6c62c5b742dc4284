// Parameter records of the operators that select or encode elements by
// their values: where_index, where, one_hot, one_hot_v2 and
// unique_with_counts.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// where_index: the coordinates of every non-zero element of input.
struct WhereIndexParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* output{nullptr};
};

// one_hot and one_hot_v2: a row of depth elements per index of X, all 0
// but a 1 at the index. depth_tensor, when bound, overrides depth in the
// kernel; dtype is the output's element type code (2 int32, 3 int64,
// 5 float).
struct OneHotParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* depth_tensor{nullptr};
  TensorZent* Out{nullptr};
  int32_t depth{-1};
  int32_t dtype{-1};
  bool allow_out_of_range{false};
};

// where: out[i] = condition[i] ? x[i] : y[i].
struct WhereParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* y{nullptr};
  TensorZent* condition{nullptr};
  TensorZent* out{nullptr};
};

// unique_with_counts: the distinct values of X in first-occurrence order,
// the position of every element among them and how often each occurs.
struct UniqueWithCountsParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* Index{nullptr};
  TensorZent* Count{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// Parameter records of the ordering operators: argsort, top_k and top_k_v2,
// flip, reverse, roll and index_select.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "core/variable.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// argsort: the sorted values along `axis` and their positions.
struct ArgsortParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* Indices{nullptr};
  int axis{-1};  // negative counts from the end
  bool descending{false};
};

// top_k (last axis, k from "k") and top_k_v2 (any axis, k from "k" or the
// one-element tensor "K").
struct TopkParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* KTensor{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* Indices{nullptr};
  bool k_is_tensor{false};
  int K{1};
  int axis{-1};  // top_k_v2: made non-negative by shape inference
};

// flip: X reversed along every listed axis.
struct FlipParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  std::vector<int> axis{};
};

// reverse: a tensor mirrored along `axis`, or a tensor array in reverse
// order; exactly one of the pairs is bound.
struct ReverseParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorArray* X_array{nullptr};
  TensorArray* Out_array{nullptr};
  std::vector<int> axis{};
};

// roll: X rotated along each listed axis by its shift (ShiftsTensor, int64
// or int32, replacing `shifts`); no axis rotates the flattened tensor.
struct RollParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* ShiftsTensor{nullptr};
  TensorZent* Out{nullptr};
  std::vector<int64_t> shifts{};
  std::vector<int64_t> axis{};
};

// index_select: the slices of X along `dim` that Index (int64) names.
struct Index_selectParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Index{nullptr};
  TensorZent* Out{nullptr};
  int dim{0};  // a negative value is normalised by shape inference
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

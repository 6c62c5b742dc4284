// Parameter records of the operators that select or write slices of a
// tensor at positions read from an index tensor: gather, gather_nd,
// gather_tree and scatter.
#pragma once

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// gather. Axis, when bound, takes precedence over axis; axis -1 without an
// Axis tensor selects the legacy rule (dimension 0, a one-column Index).
struct GatherParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Index{nullptr};
  const TensorZent* Axis{nullptr};
  TensorZent* Out{nullptr};
  int axis{-1};
};

// gather_nd: the last extent of index is the length of each coordinate.
struct GatherNdParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* index{nullptr};
  TensorZent* out{nullptr};
};

// gather_tree: ids and parents of every step, out the traced paths.
struct GatherTreeParam : ParamBase {
  const TensorZent* ids{nullptr};
  const TensorZent* parents{nullptr};
  TensorZent* out{nullptr};
};

// scatter: row ids[i] of output receives update row i, replaced
// (overwrite) or summed.
struct ScatterParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* indexs{nullptr};
  const TensorZent* updates{nullptr};
  TensorZent* output{nullptr};
  bool overwrite{true};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// Parameter records of the operators that select or write slices of a
// tensor at positions read from an index tensor: gather, gather_nd,
// gather_tree, scatter and scatter_nd_add.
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

// scatter_nd_add: a copy of x with each updates slice added at the leading
// coordinates of one index row (the last extent of indexs long).
struct ScatterNdAddParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* indexs{nullptr};
  TensorZent* updates{nullptr};
  TensorZent* output{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

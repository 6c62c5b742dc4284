// Parameter record of meshgrid.
#pragma once

#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// meshgrid: Out[i] is the grid of the one-dimensional X[i] over the shape
// made of every input's length.
struct MeshgridParam : ParamBase {
  std::vector<const TensorZent*> X;
  std::vector<TensorZent*> Out;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

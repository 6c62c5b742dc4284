// Parameter records of meshgrid and grid_sampler.
#pragma once

#include <string>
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

// grid_sampler: samples X [N, C, H, W] at the normalised (x, y) pairs of
// Grid [N, H, W, 2].
struct GridSamplerParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* grid{nullptr};
  TensorZent* out{nullptr};     // "Output"
  bool align_corners{true};
  std::string padding_mode{"zeros"};  // "zeros", "border" or "reflection"
  std::string mode{"bilinear"};       // "bilinear" or "nearest"
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

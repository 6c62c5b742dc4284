// Parameter records of the operators that draw random numbers:
// uniform_random, gaussian_random and sampling_id.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// uniform_random: Out shaped by shape_tensor, else shape_tensor_list (one
// extent each), else `shape`; values in [min, max]; dtype 5 float, 6 double;
// seed 0 draws a seed per run.
struct UniformRandomParam : ParamBase {
  TensorZent* shape_tensor{nullptr};             // optional "ShapeTensor"
  std::vector<TensorZent*> shape_tensor_list{};  // optional "ShapeTensorList"
  std::vector<int64_t> shape{};
  float min{-1.f};
  float max{1.f};
  int32_t seed{0};
  int32_t dtype{5};
  TensorZent* Out{nullptr};
};

// gaussian_random: normal values of `mean` and `std`, shaped as for
// uniform_random (ShapeTensor first); seed 0 draws a 53-bit seed per run.
struct GaussRandomParam : ParamBase {
  TensorZent* ShapeTensor{nullptr};
  std::vector<TensorZent*> ShapeTensorList{};
  std::vector<int64_t> shape{};
  TensorZent* Out{nullptr};
  int32_t seed{0};
  int32_t dtype{5};
  float mean{0.f};
  float std{0.f};
};

// sampling_id: one class index per row of the [rows, classes]
// probabilities, drawn with one uniform value in [min, max] per row.
struct SamplingIdParam : ParamBase {
  const TensorZent* x{nullptr};  // "X"
  TensorZent* out{nullptr};      // "Out", int64
  float min{0.f};
  float max{1.f};
  int32_t seed{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

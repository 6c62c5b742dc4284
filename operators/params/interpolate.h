// Parameter record of the interpolation operators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// nearest_interp, bilinear_interp and their _v2 forms. The output size comes
// from SizeTensor, else OutSize, else a scale, else out_h/out_w.
struct InterpolateParam : ParamBase {
  TensorZent* X{nullptr};        // "X", NCHW
  TensorZent* OutSize{nullptr};  // optional "OutSize": height, width
  TensorZent* Out{nullptr};      // "Out"
  std::vector<TensorZent*> SizeTensor;  // optional: first value of each is height, width
  TensorZent* Scale{nullptr};           // optional "Scale", float
  float scale{0.f};                     // v2: the first entry of scale_values
  std::vector<float> scale_values;      // v2 only: height factor, width factor
  int32_t out_h{-1};
  int32_t out_w{-1};
  bool align_corners{true};
  int32_t align_mode{1};
  std::string interp_method{"Nearest"};  // as stored; kernels go by op type
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

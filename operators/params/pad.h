// Parameter record of pad2d.
#pragma once

#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// pad2d (also filled by pad3d).
struct Pad2dParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  // Before and after the height axis, then before and after the width axis.
  std::vector<int> paddings{0, 0, 0, 0};
  std::string mode{"constant"};
  float pad_value{0.f};
  std::string data_format{"NCHW"};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

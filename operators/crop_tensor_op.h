// crop_tensor: as crop, with the shape from the Shape tensor, a tensor
// array of one-element tensors or the "shape" attribute, and the offsets
// also from a tensor array; a -1 extent is left for the kernel to take
// from X.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace operators {

class CropTensorOpZent : public OpWithParam<CropTensorParam> {
 public:
  explicit CropTensorOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "crop_tensor"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// tensor_array_to_tensor: the elements of a tensor array stacked at a new
// axis or concatenated along one; OutIndex gets each element's extent.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace operators {

class TensorArrayToTensorOpZent : public OpWithParam<TensorArrayToTensorParam> {
 public:
  explicit TensorArrayToTensorOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "tensorArrayToTensor"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

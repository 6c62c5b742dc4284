// "shape": Out holds the extents of X ("Input"), as a one-dimensional tensor.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_info.h"

namespace morvik {
namespace zent {
namespace operators {

class ShapeOpZent : public OpWithParam<ShapeParam> {
 public:
  explicit ShapeOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "Shape"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

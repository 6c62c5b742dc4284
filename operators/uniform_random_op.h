// "uniform_random": Out shaped by ShapeTensor, ShapeTensorList or the
// attribute "shape" (the first present); the values are the kernel's.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/random.h"

namespace morvik {
namespace zent {
namespace operators {

class UniformRandomOpZent : public OpWithParam<UniformRandomParam> {
 public:
  explicit UniformRandomOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "uniform_random"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

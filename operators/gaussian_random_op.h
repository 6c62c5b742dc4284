// "gaussian_random": normal values in Out; the shape comes from the
// attribute "shape", else the kernel reads it from ShapeTensor or
// ShapeTensorList (shape inference gives a placeholder of the right rank).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/random.h"

namespace morvik {
namespace zent {
namespace operators {

class GaussRandomOp : public OpWithParam<GaussRandomParam> {
 public:
  explicit GaussRandomOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "gaussian_random"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

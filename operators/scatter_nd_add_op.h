// scatter_nd_add: a copy of X with the slices of Updates added at the leading
// coordinates listed in the last dimension of Index.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace operators {

class ScatterNdAddOp : public OpWithParam<ScatterNdAddParam> {
 public:
  explicit ScatterNdAddOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "scatter_nd_add"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

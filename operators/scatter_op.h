// scatter: the rows of Updates written into a tensor of X's shape at the
// rows named by Ids, replacing or adding.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace operators {

class ScatterOp : public OpWithParam<ScatterParam> {
 public:
  explicit ScatterOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "Scatter"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

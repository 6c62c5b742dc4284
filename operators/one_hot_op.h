// one_hot: the last extent of X, which holds 1, becomes depth; every index
// turns into a row of depth elements. one_hot_v2 (one_hot_v2_op.h) shares
// the binding and the checks and appends depth instead.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace operators {

class OneHotOp : public OpWithParam<OneHotParam> {
 public:
  explicit OneHotOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "one_hot"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

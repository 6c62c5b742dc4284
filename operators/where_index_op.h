// where_index: the coordinates of the non-zero elements of Condition, one
// row per element; shape inference sizes Out for every element.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace operators {

class WhereIndexdOp : public OpWithParam<WhereIndexParam> {
 public:
  explicit WhereIndexdOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "where_index_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

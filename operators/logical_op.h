// The logical operators: "logical_and", "logical_or", "logical_xor"
// (BinaryLogicalOp) and "logical_not" (UnaryLogicalOp). Out takes X's dims;
// the operands are not broadcast.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/logical.h"

namespace morvik {
namespace zent {
namespace operators {

class BinaryLogicalOp : public OpWithParam<LogicalParam> {
 public:
  explicit BinaryLogicalOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "binary logical"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

class UnaryLogicalOp : public OpWithParam<LogicalParam> {
 public:
  explicit UnaryLogicalOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "binary logical"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

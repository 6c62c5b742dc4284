// "conditional_block": binds the condition, the "Input" variables, the
// sub-block, program description and scope; the host kernel runs the block
// once per launch when it is due.
#pragma once

#include <string>

#include "operators/params/control_flow.h"
#include "operators/sub_block_op.h"

namespace morvik {
namespace zent {
namespace operators {

class ConditionalBlockOp : public SubBlockOp<ConditionalBlockParam> {
 public:
  explicit ConditionalBlockOp(const std::string& type) : SubBlockOp(type) {}

  std::string OpDebugName() const override { return "conditional_block"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

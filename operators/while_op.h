// "while": binds the loop's condition, body block, program description and
// scope; the host kernel runs the body while the condition holds.
#pragma once

#include <string>

#include "operators/params/control_flow.h"
#include "operators/sub_block_op.h"

namespace morvik {
namespace zent {
namespace operators {

class WhileOp : public SubBlockOp<WhileParam> {
 public:
  explicit WhileOp(const std::string& type) : SubBlockOp(type) {}

  std::string OpDebugName() const override { return "while"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// "while": binds the loop's condition, body block, program description and
// scope; the host kernel runs the body while the condition holds.
#pragma once

#include <memory>
#include <string>

#include "operators/op_with_param.h"
#include "operators/params/control_flow.h"

namespace morvik {
namespace zent {
namespace operators {

class WhileOp : public OpWithParam<WhileParam> {
 public:
  explicit WhileOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  bool InferType() override { return true; }
  std::string OpDebugName() const override { return "while"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  void SetProgramDesc(std::shared_ptr<const fbs::ProgramDescView> program_desc) override {
    param_.program_desc = std::move(program_desc);
  }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

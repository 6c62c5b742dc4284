// print: passes "In" through to "Out" (dims, LoD and precision follow In)
// while its host kernel writes In's description to standard output.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/print.h"

namespace morvik {
namespace zent {
namespace operators {

class PrintOp : public OpWithParam<PrintParam> {
 public:
  explicit PrintOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "print"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

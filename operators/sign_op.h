// sign: Out = the sign of every element of X (0 for zeros and NaN).
#pragma once

#include <string>

#include "operators/params/activation.h"
#include "operators/x_to_out_op.h"

namespace morvik {
namespace zent {
namespace operators {

class SignOp : public XToOutOp<SignParam> {
 public:
  explicit SignOp(const std::string& type) : XToOutOp(type) {}
  std::string OpDebugName() const override { return "sign"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

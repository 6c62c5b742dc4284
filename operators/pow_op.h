// pow: Out = X ^ "factor", element by element.
#pragma once

#include <string>

#include "operators/params/activation.h"
#include "operators/x_to_out_op.h"

namespace morvik {
namespace zent {
namespace operators {

class PowOp : public XToOutOp<PowParam> {
 public:
  explicit PowOp(const std::string& type) : XToOutOp(type) {}
  std::string OpDebugName() const override { return "pow"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

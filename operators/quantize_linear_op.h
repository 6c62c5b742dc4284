// "quantize_linear": a marker of linear quantisation ("Scale" and
// "ZeroPoint" optional).
// No kernel computes it here: the operator binds its arguments, accepts any
// shapes and infers nothing, so that a model carrying it loads.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/quantize.h"

namespace morvik {
namespace zent {
namespace operators {

class QuantizeLinearOpZent : public OpWithParam<QuantizeLinearParam> {
 public:
  explicit QuantizeLinearOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override { return true; }
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "quantize_linear"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

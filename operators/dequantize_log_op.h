// "dequantize_log": 8-bit codes to floats through the dictionary "Dict".
// Shape inference is its own: Out takes the dims of X before every run,
// without the shape cache and without touching the LoD.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/quantize.h"

namespace morvik {
namespace zent {
namespace operators {

class DequantizeLogOpZent : public OpWithParam<QuantizeLogParam> {
 public:
  explicit DequantizeLogOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "dequantize_log"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
  bool InferShapeCached() override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// The trigonometric operators sin, cos, tan, asin, acos and atan (one input
// "X", one output "Out" of its shape; host kernels exist for sin and cos
// only) and cos_sim. The trigonometric shape inference runs before every
// run: nothing is cached.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/trigonometric.h"

namespace morvik {
namespace zent {
namespace operators {

class TrigonometricOp : public OpWithParam<TrigonometricParam> {
 public:
  explicit TrigonometricOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeCached() override;
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

#define MORVIK_TRIGONOMETRIC_OP(Name, type)                   \
  class Name : public TrigonometricOp {                       \
   public:                                                    \
    using TrigonometricOp::TrigonometricOp;                   \
    std::string OpDebugName() const override { return type; } \
  };
MORVIK_TRIGONOMETRIC_OP(SinOpZent, "sin")
MORVIK_TRIGONOMETRIC_OP(CosOpZent, "cos")
MORVIK_TRIGONOMETRIC_OP(TanOpZent, "tan")
MORVIK_TRIGONOMETRIC_OP(AsinOpZent, "asin")
MORVIK_TRIGONOMETRIC_OP(AcosOpZent, "acos")
MORVIK_TRIGONOMETRIC_OP(AtanOpZent, "atan")
#undef MORVIK_TRIGONOMETRIC_OP

class CosSimOp : public OpWithParam<CosSimParam> {
 public:
  explicit CosSimOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "cos_sim"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik

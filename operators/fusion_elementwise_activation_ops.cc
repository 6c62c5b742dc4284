/*
 * Serves six fused operators with one class, leaning on the shared element-wise helpers for
 * binding operands and inferring the output shape. AttachImpl adds the activation name to the
 * bound operands, and the other steps work from param_.
 */
#include "operators/fusion_elementwise_activation_ops.h"

#include "core/op_registry.h"
#include "operators/elementwise_ops.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool FusionElementwiseActivationOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindElementwiseOperands(op_desc, scope, &param_);
  param_.act_type = Attr<std::string>(op_desc, "act_type");
  return true;
}

bool FusionElementwiseActivationOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool FusionElementwiseActivationOp::InferShapeImpl() const {
  // The shape depends on the operands and the axis alone; act_type has no part in it.
  InferElementwiseOutput(param_.X, param_.Y, param_.axis, param_.Out);
  return true;
}

MORVIK_REGISTER_OPERATORS(fusion_elementwise_activation_ops) {
  // The class is the same each time, so the type string is what tells the operations apart;
  // another fused operation needs its name in this list.
  for (const char* type :
       {"fusion_elementwise_sub_activation", "fusion_elementwise_add_activation",
        "fusion_elementwise_mul_activation", "fusion_elementwise_max_activation",
        "fusion_elementwise_min_activation", "fusion_elementwise_div_activation"}) {
    RegisterOperator<FusionElementwiseActivationOp>(type);
  }
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

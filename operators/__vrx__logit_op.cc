/*
 * Binds one input, one output and eps for the logit operator, whose output takes the input's
 * shape. AttachImpl tests that both arguments exist before it looks them up, then checks the bound
 * values; CheckShape repeats those checks but reports a failure through its return value.
 */
#include "operators/__vrx__logit_op.h"

#include "core/op_registry.h"
#include "operators/op_checks.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// This operator's existence checks name the description "opdesc".
constexpr char kLogitDescText[] = "opdesc";

bool VRXLogitOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.output);
  CHECK_OR_FALSE(param_.eps);
  return true;
}

bool VRXLogitOp::InferShapeImpl() const {
  param_.output->Resize(param_.input->dims());
  if (param_.output != param_.input) param_.output->set_lod(param_.input->lod());
  return true;
}

bool VRXLogitOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  VrxMustExist(op_desc, scope, ArgSide::kInput, "X", kLogitDescText);
  VrxMustExist(op_desc, scope, ArgSide::kOutput, "Out", kLogitDescText);
  param_.input = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.output = VrxWritable(op_desc, scope, ArgSide::kOutput, "Out", kLogitDescText);
  param_.eps = Attr<float>(op_desc, "eps");
  CHECK(param_.input);
  CHECK(param_.output);
  // A float converts to false only when it is zero, so an eps of 0 is refused here and again in
  // CheckShape.
  CHECK(param_.eps);
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__logit_op) { RegisterOperator<VRXLogitOp>("__vrx__logit"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

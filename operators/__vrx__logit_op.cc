// "__vrx__logit": the accelerator's logit, log(p / (1 - p)) with p kept eps
// away from 0 and 1. No kernel of this library runs it.
#include <string>

#include "core/op_registry.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "operators/params/vrx_sequence.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// This operator's existence checks name the description "opdesc".
constexpr char kLogitDescText[] = "opdesc";

class VRXLogitOp : public OpWithParam<VRXLogitParam> {
 public:
  explicit VRXLogitOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.input);
    CHECK_OR_FALSE(param_.output);
    CHECK_OR_FALSE(param_.eps);
    return true;
  }

  bool InferShapeImpl() const override {
    param_.output->Resize(param_.input->dims());
    if (param_.output != param_.input) param_.output->set_lod(param_.input->lod());
    return true;
  }

  std::string OpDebugName() const override { return "VRXLogit"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    VrxMustExist(op_desc, scope, ArgSide::kInput, "X", kLogitDescText);
    VrxMustExist(op_desc, scope, ArgSide::kOutput, "Out", kLogitDescText);
    param_.input = scope->FindTensor(FirstInputName(op_desc, "X"));
    param_.output = VrxWritable(op_desc, scope, ArgSide::kOutput, "Out", kLogitDescText);
    param_.eps = Attr<float>(op_desc, "eps");
    CHECK(param_.input);
    CHECK(param_.output);
    CHECK(param_.eps);
    return true;
  }
};

MORVIK_REGISTER_OPERATORS(__vrx__logit_op) { RegisterOperator<VRXLogitOp>("__vrx__logit"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

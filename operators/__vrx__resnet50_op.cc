// "__vrx__resnet50": the accelerator's whole image backbone with its weight
// lists. No kernel of this library runs it.
#include <string>

#include "core/op_registry.h"
#include "operators/op_with_param.h"
#include "operators/params/vrx.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXResNet50Op : public OpWithParam<VRXResNet50Param> {
 public:
  explicit VRXResNet50Op(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override { return true; }

  bool InferShapeImpl() const override {
    DDim out = param_.input->dims();
    CHECK_GE(out.size(), 4UL) << "__vrx__resnet50 input should be at least 4-D";
    out[1] = 2048;
    out[2] = 1;
    out[3] = 1;
    param_.output->Resize(out);
    return true;
  }

  std::string OpDebugName() const override { return "ResNet50"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.input = VrxReadOnly(op_desc, scope, "Input");
    param_.output = VrxWritable(op_desc, scope, ArgSide::kOutput, "Output");
    param_.filter = VrxReadOnlyList(op_desc, scope, "Filter");
    param_.bias = VrxReadOnlyList(op_desc, scope, "Bias");
    param_.max_filter = VrxReadOnlyList(op_desc, scope, "MaxFilter");
    return true;
  }
};

MORVIK_REGISTER_OPERATORS(__vrx__resnet50_op) {
  RegisterOperator<VRXResNet50Op>("__vrx__resnet50");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

/*
 * Binds the backbone's image, output and weight lists, then derives a fixed feature shape from the
 * input. CheckShape accepts everything, so the rank test sits in InferShapeImpl.
 */
#include "operators/__vrx__resnet50_op.h"

#include "core/op_registry.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool VRXResNet50Op::CheckShape() const { return true; }

bool VRXResNet50Op::InferShapeImpl() const {
  DDim out = param_.input->dims();
  // Indices 1 to 3 are overwritten below and must exist. The batch size is kept: {8, 3, 224, 224}
  // becomes {8, 2048, 1, 1}.
  CHECK_GE(out.size(), 4UL) << "__vrx__resnet50 input should be at least 4-D";
  out[1] = 2048;
  out[2] = 1;
  out[3] = 1;
  param_.output->Resize(out);
  return true;
}

bool VRXResNet50Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = VrxReadOnly(op_desc, scope, "Input");
  param_.output = VrxWritable(op_desc, scope, ArgSide::kOutput, "Output");
  param_.filter = VrxReadOnlyList(op_desc, scope, "Filter");
  param_.bias = VrxReadOnlyList(op_desc, scope, "Bias");
  param_.max_filter = VrxReadOnlyList(op_desc, scope, "MaxFilter");
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__resnet50_op) {
  RegisterOperator<VRXResNet50Op>("__vrx__resnet50");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

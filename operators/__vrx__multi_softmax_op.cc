/*
 * Splits a 2-D input's columns into pieces whose bounds come from the lod attribute, and sizes one
 * output per piece. AttachImpl binds the output list and the optional concatenated output, which
 * takes the full input shape when present.
 */
#include "operators/__vrx__multi_softmax_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/op_checks.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool VRXMultiSoftmaxOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  return true;
}

bool VRXMultiSoftmaxOp::InferShapeImpl() const {
  const DDim& in_dims = param_.input->dims();
  const size_t dim_size = in_dims.size();
  CHECK_EQ(dim_size, 2);
  if (param_.concat_output != nullptr) param_.concat_output->Resize(in_dims);
  // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge piece count.
  CHECK(!param_.lod.empty()) << "__vrx__multi_softmax: the lod attribute holds no entry";
  const size_t pieces = param_.lod.size() - 1;
  // Outputs beyond the piece count are accepted and left untouched.
  CHECK_GE(param_.output.size(), pieces) << "__vrx__multi_softmax: " << param_.lod.size()
                                         << " lod entries need " << pieces << " outputs";
  for (size_t i = 0; i < pieces; ++i) {
    DDim dims = in_dims;
    // Neighbouring entries bound a piece: lod {0, 3, 8} gives widths 3 and 5.
    dims[1] = int64_t{param_.lod[i + 1]} - param_.lod[i];
    param_.output[i]->Resize(dims);
    if (param_.output[i] != param_.input) param_.output[i]->set_lod(param_.input->lod());
  }
  return true;
}

bool VRXMultiSoftmaxOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = scope->FindTensor(FirstInputName(op_desc, "Input"));
  param_.output = VrxWritableList(op_desc, scope, ArgSide::kOutput, "Output");
  param_.lod = Attr<std::vector<int>>(op_desc, "lod");
  param_.concat_output = VrxOptional(op_desc, scope, ArgSide::kOutput, "ConcatOut");
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__multi_softmax_op) {
  RegisterOperator<VRXMultiSoftmaxOp>("__vrx__multi_softmax");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

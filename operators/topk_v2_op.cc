#include "operators/topk_v2_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool TopkV2Op::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  CHECK_OR_FALSE(param_.Indices);
  return true;
}

bool TopkV2Op::InferShapeImpl() const {
  // The axis normalised for this input; the record (and the kernel's copy)
  // keeps the attribute. The copy keeps the name the check texts show.
  TopkParam param_ = this->param_;
  DDim out_dims = param_.X->dims();
  const int r = static_cast<int>(out_dims.size());
  const bool axis_valid = param_.axis >= -r && param_.axis < r;
  CHECK_EQ(axis_valid, true) << "the axis of topk_v2 must be [" << -r << ", " << r
                             << "but you set axis is" << param_.axis;
  if (param_.axis < 0) param_.axis += r;
  // k may come from a tensor and change between runs: checked every time.
  const int k =
      param_.k_is_tensor ? ReadFirstInt32(param_.KTensor, "K of top_k_v2") : param_.K;
  CHECK_GE(k, 0) << "k of topk_v2 must not be negative";
  CHECK_GE(out_dims[param_.axis], k)
      << "input of topk_v2 op must have >=" << k << " columns in axis of " << out_dims[param_.axis];
  out_dims[param_.axis] = k;
  for (TensorZent* out : {param_.Out, param_.Indices}) {
    out->Resize(out_dims);
    if (out != param_.X) out->set_lod(param_.X->lod());
  }
  return true;
}

bool TopkV2Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.Indices = BindOutput(op_desc, scope, "Indices");
  if (ListsInput(op_desc, "K")) {
    param_.KTensor = BindInput(op_desc, scope, "K");
    param_.k_is_tensor = true;
  } else {
    param_.K = Attr<int32_t>(op_desc, "k");
    param_.k_is_tensor = false;
  }
  param_.axis = Attr<int32_t>(op_desc, "axis");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(topk_v2_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::TopkV2Op>("top_k_v2");
}

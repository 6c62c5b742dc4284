#include "operators/unstack_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool UnstackOp::CheckShape() const {
  CHECK(param_.X);
  for (const TensorZent* out : param_.Out) CHECK(out);
  return true;
}

bool UnstackOp::InferShapeImpl() const {
  const DDim& x_shape = param_.X->dims();
  const int rank = static_cast<int>(x_shape.size());
  // The dims are indexed at the axis below.
  CHECK(param_.axis >= -rank && param_.axis < rank) << "The axis of unstack must lie in [" << -rank
                                                    << ", " << rank << "), but is " << param_.axis;
  const int axis = param_.axis < 0 ? param_.axis + rank : param_.axis;
  const int num = param_.num;
  const std::vector<TensorZent*>& outs = param_.Out;
  CHECK((num == static_cast<int>(x_shape[axis])) && (num == static_cast<int>(outs.size())))
      << "num(attr) should be equal to x_dims[axis], and equal to outs' size. But received num: "
      << num << ", x_dims: " << x_shape << ", axis: " << param_.axis
      << ", outs.size: " << outs.size();
  std::vector<int64_t> out_shape = x_shape.data();
  out_shape.erase(out_shape.begin() + axis);
  for (TensorZent* out : outs) out->Resize(out_shape);
  return true;
}

bool UnstackOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutputList(op_desc, scope, "Y");
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.num = Attr<int32_t>(op_desc, "num");
  return true;
}

MORVIK_REGISTER_OPERATORS(unstack_op) { RegisterOperator<UnstackOp>("unstack"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

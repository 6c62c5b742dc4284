#include "operators/unbind_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool UnbindOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_GT_OR_FALSE(param_.output.size(), 1UL);
  const size_t x_rank = param_.x->dims().size();
  CHECK_OR_FALSE(param_.axis >= -static_cast<int>(x_rank) &&
                 param_.axis < static_cast<int>(x_rank));
  return true;
}

bool UnbindOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const int rank = static_cast<int>(x_dims.size());
  const int axis = param_.axis < 0 ? param_.axis + rank : param_.axis;
  const int64_t extent = x_dims[axis];
  CHECK(static_cast<int64_t>(param_.output.size()) <= extent)
      << "unbind: " << param_.output.size() << " outputs for an axis extent of " << extent;
  std::vector<int64_t> out_dims = x_dims.data();
  out_dims.erase(out_dims.begin() + axis);
  for (TensorZent* out : param_.output) out->Resize(out_dims);
  return true;
}

bool UnbindOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.output = BindOutputList(op_desc, scope, "Out", kVarLabel);
  return true;
}

MORVIK_REGISTER_OPERATORS(unbind_op) { RegisterOperator<UnbindOp>("unbind"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

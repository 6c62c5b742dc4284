#include "operators/stack_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool StackOp::CheckShape() const {
  for (const TensorZent* x : param_.X) {
    CHECK_OR_FALSE(x);
  }
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool StackOp::InferShapeImpl() const {
  const DDim& first = param_.X.front()->dims();
  // The kernel copies every input as one of the first's shape.
  for (const TensorZent* x : param_.X) {
    CHECK(x->dims() == first) << "All inputs of stack must have the same shape, but "
                              << x->dims() << " differs from " << first;
  }
  const int rank = static_cast<int>(first.size());
  const int axis = param_.axis < 0 ? param_.axis + rank + 1 : param_.axis;
  CHECK(axis >= 0 && axis <= rank) << "The axis " << param_.axis
                                   << " of stack is outside the range [" << -(rank + 1) << ", "
                                   << rank << "]";
  std::vector<int64_t> out = first.data();
  out.insert(out.begin() + axis, static_cast<int64_t>(param_.X.size()));
  param_.Out->Resize(DDim(std::move(out)));
  return true;
}

bool StackOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const std::vector<TensorZent*> inputs = BindInputList(op_desc, scope, "X");
  param_.X.assign(inputs.begin(), inputs.end());
  param_.Out = BindOutput(op_desc, scope, "Y");
  param_.axis = Attr<int>(op_desc, "axis");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(stack_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::StackOp>("stack");
}

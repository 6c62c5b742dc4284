#include "operators/increment_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool IncrementOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  CHECK(param_.X);
  CHECK(param_.Out);
  param_.step = Attr<float>(op_desc, "step");
  return true;
}

bool IncrementOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool IncrementOp::InferShapeImpl() const {
  CHECK_OR_FALSE(param_.Out);
  param_.Out->Resize(param_.X->dims());
  return true;
}

bool IncrementOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(increment_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::IncrementOp>("increment");
}

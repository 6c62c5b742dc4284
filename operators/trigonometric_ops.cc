/*
 * Binds tensors and infers shapes for two operator classes, then registers seven operator names.
 * TrigonometricOp gives Out the dims of X, while CosSimOp produces one value for each row of X
 * along with the norms of both inputs. In both, AttachImpl stores the tensor pointers and
 * CheckShape tests them, so inference uses them without a further test.
 */
#include "operators/trigonometric_ops.h"

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool TrigonometricOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool TrigonometricOp::InferShapeCached() {
  param_.Out->Resize(param_.X->dims());
  return true;
}

bool TrigonometricOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  return true;
}

// An unbound tensor is fatal here, whereas the check of TrigonometricOp returns false.
bool CosSimOp::CheckShape() const {
  CHECK(param_.x);
  CHECK(param_.y);
  CHECK(param_.out);
  CHECK(param_.x_norm);
  CHECK(param_.y_norm);
  return true;
}

bool CosSimOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const DDim& y_dims = param_.y->dims();
  CHECK_EQ(x_dims.size(), y_dims.size())
      << "ShapeError: Ranks of Input(X) and Input(Y) must be equal. But received x_dims: " << x_dims
      << ", y_dims: " << y_dims;
  // Guarantees at least one axis after the first, so the slices compared next are not empty.
  CHECK_GE(x_dims.size(), 2UL)
      << "ShapeError: Rank of Input(X) must be greater than or equal to 2.";
  CHECK_EQ(x_dims.Slice(1, x_dims.size()), y_dims.Slice(1, y_dims.size()))
      << "All dimensions except the 1st of Input(X) and Input(Y) must be equal.";
  // X of [8, 32] takes a Y of [8, 32], or a Y of [1, 32] whose single row serves every row of X.
  CHECK(x_dims[0] == y_dims[0] || y_dims[0] == 1)
      << "The 1st dimension of Input(Y) must be equal to Input(X) or just 1 (which will be "
         "broadcasted to match Input(X)). But received x_dims: "
      << x_dims << ", y_dims: " << y_dims;
  // For X of [8, 32] and Y of [1, 32], out and x_norm become [8, 1] and y_norm [1, 1].
  param_.out->Resize({x_dims[0], 1});
  param_.x_norm->Resize({x_dims[0], 1});
  param_.y_norm->Resize({y_dims[0], 1});
  if (param_.out != param_.x) param_.out->set_lod(param_.x->lod());
  return true;
}

bool CosSimOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.y = scope->FindTensor(FirstInputName(op_desc, "Y"));
  param_.out = BindOutput(op_desc, scope, "Out");
  param_.x_norm = BindOutput(op_desc, scope, "XNorm");
  param_.y_norm = BindOutput(op_desc, scope, "YNorm");
  return true;
}

MORVIK_REGISTER_OPERATORS(trigonometric_ops) {
  RegisterOperator<SinOpZent>("sin");
  RegisterOperator<CosOpZent>("cos");
  RegisterOperator<TanOpZent>("tan");
  RegisterOperator<AsinOpZent>("asin");
  RegisterOperator<AcosOpZent>("acos");
  RegisterOperator<AtanOpZent>("atan");
  RegisterOperator<CosSimOp>("cos_sim");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

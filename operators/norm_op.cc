/*
 * Binds and shapes two operators that work along an axis: one keeps the shape of X, the other
 * reduces it. Both pass their axis through CheckAxis during shape inference, since the valid range
 * depends on the rank of X. The axis stays in param_ as it was given, possibly negative; only a
 * local copy is made non-negative where the reduced shape is built.
 */
#include "operators/norm_op.h"

#include <string>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {
namespace {

// Fatal unless -rank <= axis < rank.
void CheckAxis(int axis, const DDim& x_dims) {
  // The signed copy matters: negating the unsigned size would wrap around. For rank 3 the valid
  // axes are -3 to 2; for rank 0 no axis satisfies both checks, so a scalar X is always fatal.
  const int x_rank = static_cast<int>(x_dims.size());
  CHECK_GE(axis, -x_rank) << "Attr(axis) value should be in range [-R, R-1], R is "
                          << "the rank of Input(X). But received axis: " << axis
                          << ", R: " << x_rank << ". "
                          << "Current Input(X)'s shape is=[" << x_dims.ToString() << "].";
  CHECK_LT(axis, x_rank) << "Attr(axis) value should be in range [-R, R-1], R is "
                         << "the rank of Input(X). But received axis: " << axis << ", R: " << x_rank
                         << ". "
                         << "Current Input(X)'s shape is=[" << x_dims.ToString() << "].";
}

}  // namespace

bool NormOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.epsilon = Attr<float>(op_desc, "epsilon");
  return true;
}

bool NormOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool NormOp::InferShapeImpl() const {
  CHECK_OR_FALSE(param_.Out);
  CheckAxis(param_.axis, param_.X->dims());
  param_.Out->Resize(param_.X->dims());
  return true;
}

bool PNormOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Raw lookups keep the family's messages "x_var != nullptr" and
  // "out_var != nullptr".
  Variable* x_var = scope->FindVar(FirstInputName(op_desc, "X"));
  // The expression is the text of the message, so renaming the variable would change it.
  CHECK(x_var != nullptr);
  param_.X = &x_var->Get<TensorZent>();
  Variable* out_var = scope->FindVar(FirstOutputName(op_desc, "Out"));
  CHECK(out_var != nullptr);
  param_.Out = out_var->GetMutable<TensorZent>();
  OptionalAttr(op_desc, "keepdim", &param_.keepdim);
  OptionalAttr(op_desc, "axis", &param_.axis);
  OptionalAttr(op_desc, "epsilon", &param_.epsilon);
  OptionalAttr(op_desc, "asvector", &param_.asvector);
  OptionalAttr(op_desc, "porder", &param_.porder);
  return true;
}

bool PNormOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool PNormOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  const int x_rank = static_cast<int>(x_dims.size());
  // Runs before the branch below, so the axis has to be valid even when asvector makes the shape
  // independent of it.
  CheckAxis(param_.axis, x_dims);
  std::vector<int64_t> out_dims;
  if (param_.asvector) {
    // The whole tensor becomes one value: a rank 3 X gives {1,1,1} with keepdim and {1} without.
    out_dims = param_.keepdim ? std::vector<int64_t>(x_rank, 1) : std::vector<int64_t>{1};
  } else {
    // For X {2,3,4} an axis of -1 becomes 2; the result is {2,3,1} with keepdim and {2,3} without.
    const int axis = param_.axis < 0 ? param_.axis + x_rank : param_.axis;
    if (param_.keepdim) {
      out_dims = x_dims.Vectorize();
      out_dims[axis] = 1;
    } else {
      for (int i = 0; i < x_rank; ++i) {
        if (i != axis) out_dims.push_back(x_dims[i]);
      }
      // A rank 1 X loses its only extent, and the single value is then given shape {1} instead of
      // an empty one.
      if (out_dims.empty()) out_dims.push_back(1);
    }
  }
  param_.Out->Resize(out_dims);
  return true;
}

MORVIK_REGISTER_OPERATORS(norm_op) {
  RegisterOperator<NormOp>("norm");
  RegisterOperator<PNormOpZent>("p_norm");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

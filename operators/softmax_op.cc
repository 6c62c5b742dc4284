/*
 * Binds X and Out with the softmax axis, checks the axis against X's rank, and gives Out the shape
 * and LoD of X. When eleminate_success is set, shape inference also changes the dims of X itself,
 * so X is bound as a mutable tensor.
 */
#include "operators/softmax_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SoftmaxOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Raw lookups: an absent X or Out ends in "Check failed: param_.x" / "param_.output".
  const std::vector<std::string> x = op_desc.Input("X");
  if (!x.empty()) param_.x = scope->FindMutableTensor(x.front());
  const std::vector<std::string> out = op_desc.Output("Out");
  if (!out.empty()) {
    Variable* var = scope->FindVar(out.front());
    if (var != nullptr) param_.output = var->GetMutable<TensorZent>();
  }
  // Both attributes are optional; the checks below concern only the tensors.
  OptionalAttr(op_desc, "axis", &param_.axis);
  OptionalAttr(op_desc, "eleminate_success", &param_.eleminate_success);
  CHECK(param_.x);
  CHECK(param_.output);
  return true;
}

bool SoftmaxOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  const size_t x_rank = param_.x->dims().size();
  // A negative axis counts from the end: for rank 4 the accepted values are -4 to 3. The casts
  // keep the comparison signed.
  CHECK_OR_FALSE(param_.axis >= -static_cast<int>(x_rank) &&
                 param_.axis < static_cast<int>(x_rank));
  return true;
}

bool SoftmaxOp::InferShapeImpl() const {
  if (param_.eleminate_success) {
    // The input is viewed as its first two dimensions.
    const DDim& x_dims = param_.x->dims();
    CHECK_GE(x_dims.size(), 2) << "softmax views its input as 2-D, which needs rank 2 or more";
    // This must precede the copy to the output, which then takes the reduced shape: X [2, 10, 1,
    // 1] becomes [2, 10].
    param_.x->Resize({x_dims[0], x_dims[1]});
  }
  if (param_.output != param_.x) {
    param_.output->Resize(param_.x->dims());
    param_.output->set_lod(param_.x->lod());
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(softmax_op) { RegisterOperator<SoftmaxOp>("softmax"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

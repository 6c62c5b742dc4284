/*
 * Binds two tensors and their column boundaries, then builds the product's shape from X's leading
 * extents and Y's trailing ones. AttachImpl also records the bound tensors in the inherited
 * watched lists. CheckShape must pass before InferShapeImpl runs, because it keeps the boundaries
 * within the ranks that the shape loops index.
 */
#include "operators/mul_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool MulOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const std::string x = FirstInputName(op_desc, "X");
  const std::string y = FirstInputName(op_desc, "Y");
  const std::string out = FirstOutputName(op_desc, "Out");

  // Raw lookups for the messages "Check failed: var: no var called <name>".
  Variable* var = scope->FindVar(x);
  CHECK(var);
  param_.x = &var->Get<TensorZent>();
  var = scope->FindVar(y);
  CHECK(var) << "no var called " << y;
  param_.y = &var->Get<TensorZent>();
  var = scope->FindVar(out);
  CHECK(var) << "no var called " << out;
  param_.output = var->GetMutable<TensorZent>();

  param_.x_num_col_dims = Attr<int32_t>(op_desc, "x_num_col_dims");
  param_.y_num_col_dims = Attr<int32_t>(op_desc, "y_num_col_dims");
  ReadInt8Block(op_desc, {"X0_scale", "Y0_scale", "Out0_scale"}, &param_);
  watched_inputs_.push_back(param_.x);
  watched_inputs_.push_back(param_.y);
  watched_outputs_.push_back(param_.output);
  return true;
}

bool MulOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.y);
  CHECK_OR_FALSE(param_.output);
  const DDim& x_dims = param_.x->dims();
  const DDim& y_dims = param_.y->dims();
  // The rank must strictly exceed the boundary, leaving at least one extent for the columns. The
  // cast also turns a negative boundary into a huge unsigned value, which fails here.
  CHECK_GT_OR_FALSE(x_dims.size(), static_cast<size_t>(param_.x_num_col_dims));
  CHECK_GT_OR_FALSE(y_dims.size(), static_cast<size_t>(param_.y_num_col_dims));
  return true;
}

bool MulOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const DDim& y_dims = param_.y->dims();
  std::vector<int64_t> out_dims;
  // X {2,3,4} with boundary 2 contributes 2 and 3; Y {4,5} with boundary 1 contributes 5, so Out
  // is {2,3,5}.
  for (int i = 0; i < param_.x_num_col_dims; ++i) out_dims.push_back(x_dims[i]);
  for (size_t i = static_cast<size_t>(param_.y_num_col_dims); i < y_dims.size(); ++i) {
    out_dims.push_back(y_dims[i]);
  }
  // The list is complete before this call, so an Out that is also X has its old extents read
  // first.
  param_.output->Resize(DDim(out_dims));
  // Out takes over X's LoD; when both are the same tensor there is nothing to copy.
  if (param_.output != param_.x) param_.output->set_lod(param_.x->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(mul_op) { RegisterOperator<MulOpZent>("mul"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

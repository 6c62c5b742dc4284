/*
 * Turns a description's Condition and Out into bound pointers, then checks them and sizes the
 * output from the rank and element count of Condition.
 */
#include "operators/where_index_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool WhereIndexdOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = BindInput(op_desc, scope, "Condition", "scope->FindVar(input)");
  param_.output = BindOutput(op_desc, scope, "Out", "scope->FindVar(output)");
  return true;
}

bool WhereIndexdOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.output);
  // Rank zero fails here, so Out has at least one coordinate column.
  CHECK_GE(param_.input->dims().size(), 1) << "";
  return true;
}

bool WhereIndexdOp::InferShapeImpl() const {
  const DDim& dims = param_.input->dims();
  // A [2, 3] Condition gives [6, 2]: room for six rows of two coordinates each.
  param_.output->Resize({dims.Product(), static_cast<int64_t>(dims.size())});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(where_index_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::WhereIndexdOp>("where_index");
}

/*
 * Checks the inputs of a fully connected layer and sets the width of its output. CheckShape
 * returns false for a missing tensor but stops on a wrong rank or width. AttachImpl must come
 * first, as the other methods use the tensors and the out_size it stores.
 */
#include "operators/search_fc_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SearchFcOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.W);
  CHECK_OR_FALSE(param_.b);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  const DDim& w_dims = param_.W->dims();
  const DDim& b_dims = param_.b->dims();
  CHECK_EQ(x_dims.size(), 2u) << "The rank of X(Input) should be 2.";
  CHECK_EQ(w_dims.size(), 2u) << "W should be 2-D tensor.";
  CHECK_EQ(b_dims.size(), 1u) << "b should be 1-D tensor.";
  // The second dimensions must agree: X of [5, 16] needs W of [n, 16].
  CHECK_EQ(w_dims[1], x_dims[1]) << "wrong shape: w_dims[1] != x_dims[1]";
  return true;
}

bool SearchFcOpZent::InferShapeImpl() const {
  // Only the width is settled here; the row dimension is set to -1 and not taken from X.
  param_.Out->Resize({-1, param_.out_size});
  return true;
}

bool SearchFcOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.W = BindInput(op_desc, scope, "W", kVarLabel);
  param_.b = BindInput(op_desc, scope, "b", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.out_size = Attr<int32_t>(op_desc, "out_size");
  OptionalAttr(op_desc, "fuse_relu", &param_.fuse_relu);
  return true;
}

MORVIK_REGISTER_OPERATORS(search_fc_op) { RegisterOperator<SearchFcOpZent>("search_fc"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

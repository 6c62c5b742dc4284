/*
 * Binds the operands of the comparison operators and infers the shape of their result; no elements
 * are compared here. AttachImpl fills param_ from the description, and CheckShape and
 * InferShapeImpl then read it, so attaching comes first. Equal dims go straight to Out, while
 * differing ones pass through GetBroadcastDimsArrays, which ends the process on extents that
 * cannot be broadcast.
 */
#include "operators/compare_op.h"

#include <algorithm>
#include <cstdlib>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// The lower-rank operand is written from index `axis` into arrays prefilled with 1, so `axis` plus
// its rank must not exceed max_dim. With x {2, 3, 4}, y {3, 1} and axis 1, y becomes {1, 3, 1} and
// out {2, 3, 4}.
BroadcastDimsArrays GetBroadcastDimsArrays(const DDim& x_dims, const DDim& y_dims, int max_dim,
                                           int axis) {
  CHECK_LT(axis, max_dim);
  BroadcastDimsArrays a;
  a.x.assign(static_cast<size_t>(max_dim), 1);
  a.y.assign(static_cast<size_t>(max_dim), 1);
  a.out.assign(static_cast<size_t>(max_dim), 1);
  const bool x_longer = x_dims.size() > y_dims.size();
  const DDim& full = x_longer ? x_dims : y_dims;
  const DDim& padded = x_longer ? y_dims : x_dims;
  std::vector<int64_t>& full_array = x_longer ? a.x : a.y;
  std::vector<int64_t>& padded_array = x_longer ? a.y : a.x;
  for (size_t i = 0; i < full.size(); ++i) full_array[i] = full[i];
  for (size_t i = 0; i < padded.size(); ++i)
    padded_array[static_cast<size_t>(axis) + i] = padded[i];
  const std::vector<int64_t>& x_dims_array = a.x;
  const std::vector<int64_t>& y_dims_array = a.y;
  for (size_t i = 0; i < static_cast<size_t>(max_dim); ++i) {
    // An extent of 1 or less pairs with any other: 5 against -1 passes and gives 5.
    CHECK(x_dims_array[i] == y_dims_array[i] || x_dims_array[i] <= 1 || y_dims_array[i] <= 1);
    const int64_t x = x_dims_array[i], y = y_dims_array[i];
    a.out[i] = (x > 1 || y > 1 || (x == 1 && y == 1)) ? std::max(x, y) : -1;
  }
  return a;
}

bool CompareOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Y = BindInput(op_desc, scope, "Y");
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.force_cpu = Attr<bool>(op_desc, "force_cpu");
  OptionalAttr(op_desc, "fuse_greater_than", &param_.fuse_greater_than);
  param_.Out = BindOutput(op_desc, scope, "Out");
  CHECK(param_.X);
  CHECK(param_.Y);
  CHECK(param_.Out);
  return true;
}

bool CompareOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool CompareOp::InferShapeImpl() const {
  CHECK_OR_FALSE(param_.Out);
  const DDim x = param_.X->dims();
  const DDim y = param_.Y->dims();
  if (x == y) {
    param_.Out->Resize(x);
  } else {
    const int x_rank = static_cast<int>(x.size()), y_rank = static_cast<int>(y.size());
    const int max_dim = std::max(x_rank, y_rank);
    // The rank difference is the number of leading ones, which lines up the trailing dims: ranks 4
    // and 2 give 2, equal ranks give 0.
    const int axis = std::abs(x_rank - y_rank);
    param_.Out->Resize(DDim(GetBroadcastDimsArrays(x, y, max_dim, axis).out));
  }
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(compare_op) {
  using morvik::zent::RegisterOperator;
  using morvik::zent::operators::CompareOp;
  for (const char* type :
       {"equal", "not_equal", "less_than", "less_equal", "greater_than", "greater_equal"}) {
    RegisterOperator<CompareOp>(type);
  }
}

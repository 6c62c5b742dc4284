/*
 * Binds the tensors of an N-d scatter-add and makes sure Updates matches X and Index before sizing
 * Out like X. CheckShape accepts everything; the shape rules sit in InferShapeImpl, which relies
 * on the pointers AttachImpl has checked.
 */
#include "operators/scatter_nd_add_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ScatterNdAddOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.indexs = BindInput(op_desc, scope, "Index");
  param_.updates = BindInput(op_desc, scope, "Updates");
  param_.output = BindOutput(op_desc, scope, "Out");
  CHECK(param_.x);
  CHECK(param_.indexs);
  CHECK(param_.updates);
  CHECK(param_.output);
  return true;
}

bool ScatterNdAddOp::CheckShape() const { return true; }

bool ScatterNdAddOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const DDim& index_dims = param_.indexs->dims();
  const DDim& update_dims = param_.updates->dims();
  // Unsigned, as the extent is compared: a negative one fails too.
  const uint64_t input_dims_size = x_dims.size();
  const size_t index_dims_size = index_dims.size();
  const size_t update_dims_size = update_dims.size();
  // Comes first because the last dimension is read at index_dims_size - 1, which would wrap around
  // for rank 0.
  CHECK_GE(index_dims_size, 1u) << "scatter_nd_add needs an Index of rank 1 or more";
  CHECK_LE(index_dims[index_dims_size - 1], input_dims_size)
      << "Input(Index).shape[-1] should be no greater than Input(X).rank";
  CHECK_GE(input_dims_size, 2L) << "The rank of Input(Index) should be greater than 1";
  // Updates must have the shape of Index without its last dimension, followed by the axes of X
  // that the coordinates leave open. For X of [4, 5, 6], Index [7, 2] expects [7, 6], while Index
  // [7, 3] addresses every axis and expects [7].
  std::vector<int64_t> r_updates_dims(index_dims.Vectorize());
  r_updates_dims.pop_back();
  for (size_t i = static_cast<size_t>(index_dims[index_dims_size - 1]); i < x_dims.size(); ++i) {
    r_updates_dims.push_back(x_dims[i]);
  }
  // Ranks are compared first so that the loop can index both shapes with one counter.
  CHECK_EQ(r_updates_dims.size(), update_dims_size) << "Updates has wrong shape";
  for (size_t i = 0; i < update_dims_size; ++i) {
    CHECK_EQ(r_updates_dims[i], update_dims[i]) << "Updates has wrong shape";
  }
  param_.output->Resize(x_dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(scatter_nd_add_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ScatterNdAddOp>("scatter_nd_add");
}

/*
 * Applies the shape rules of a fully connected layer to sequence data: each row of X becomes a row
 * of out_size values and the LoD carries over. CheckShape tests only that the required tensors are
 * there; ranks, widths and LoD are checked in InferShapeImpl, which needs the state AttachImpl
 * stored.
 */
#include "operators/search_seq_fc_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SearchSeqFcOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.w);
  CHECK_OR_FALSE(param_.out);
  return true;
}

bool SearchSeqFcOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  CHECK_EQ(x_dims.size(), 2) << "The Input(X) should be 2-D tensor.";
  const LoD& x_lod = param_.x->lod();
  CHECK(!x_lod.empty()) << "The Input(X) must hold lod info.";
  const std::vector<uint64_t>& x_lod_0 = x_lod[0];
  CHECK_GE(x_lod_0.size(), 2) << "The Input(X)'s lod info is corrupted.";
  CHECK_EQ(x_dims[0], static_cast<int64_t>(x_lod_0.back()))
      << "The Input(X)'s lod info mismatches the actual tensor shape.";
  const DDim& w_dims = param_.w->dims();
  const int32_t out_size = param_.out_size;
  CHECK_EQ(w_dims.size(), 2) << "W should be 2-D tensor.";
  CHECK_EQ(x_dims[1], w_dims[1]) << "Wrong shape: x_dims[1] != w_dims[1]";
  // The first dimension of W is the output width: X of [5, 16] with out_size 32 needs W of [32,
  // 16] and gives Out of [5, 32].
  CHECK_EQ(w_dims[0], out_size) << "Wrong shape: w_dims[0] != out_size";
  if (param_.b != nullptr) {
    const DDim& b_dims = param_.b->dims();
    CHECK_EQ(b_dims.size(), 1) << "b should be 1-D tensor.";
    CHECK_EQ(b_dims[0], w_dims[0]) << "Wrong shape: b_dims[0] != w_dims[0]";
  }
  // Rows map one to one, so the offsets of X hold for Out unchanged.
  if (param_.out != param_.x) param_.out->set_lod(x_lod);
  param_.out->Resize({x_dims[0], w_dims[0]});
  return true;
}

bool SearchSeqFcOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  FirstInputName(op_desc, "X");
  FirstInputName(op_desc, "W");
  FirstOutputName(op_desc, "Out");
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.w = BindInput(op_desc, scope, "W", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.out_size = Attr<int32_t>(op_desc, "out_size");
  // Bound only when has_bias is true; InferShapeImpl skips the checks on b when the pointer is
  // null.
  if (Attr<bool>(op_desc, "has_bias")) param_.b = BindInput(op_desc, scope, "b", kVarLabel);
  return true;
}

MORVIK_REGISTER_OPERATORS(search_seq_fc_op) {
  RegisterOperator<SearchSeqFcOpZent>("search_seq_fc");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

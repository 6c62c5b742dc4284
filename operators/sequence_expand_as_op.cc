/*
 * Sizes Out for repeating the rows of X over the sequences of Y. The shape depends on X's
 * dimensions and on Y's LoD, not on the width of Y. CheckShape reports a bad pairing by returning
 * false, while InferShapeImpl treats it as fatal.
 */
#include "operators/sequence_expand_as_op.h"

#include "core/lod_check.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceExpandAsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool SequenceExpandAsOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.y);
  CHECK_OR_FALSE(param_.out);
  const DDim& x_dims = param_.x->dims();
  CHECK_EQ_OR_FALSE(x_dims.size(), 2);
  const LoD& y_lod = param_.y->lod();
  CHECK_EQ_OR_FALSE(y_lod.size(), 1);
  // An offset list holds one entry more than it has sequences, so three offsets need two rows in
  // X.
  CHECK_EQ_OR_FALSE(static_cast<size_t>(x_dims[0]), y_lod[0].size() - 1);
  return true;
}

bool SequenceExpandAsOpZent::InferShapeImpl() const {
  // Y's LoD sizes Out and pairs row i of X with sequence i: both are
  // checked here where they are read.
  const DDim& x_dims = param_.x->dims();
  const LoD& y_lod = param_.y->lod();
  CHECK_EQ(x_dims.size(), 2u) << "sequence_expand_as: X must have rank 2";
  CHECK_EQ(y_lod.size(), 1u) << "sequence_expand_as: Y must have one LoD level";
  const int64_t y_rows = param_.y->dims().empty() ? 0 : param_.y->dims()[0];
  // Y may have rows past the last offset, since Out is sized from the offsets and not from Y's row
  // count.
  CheckLoD(y_lod, y_rows, LoDRows::kAtMost, "Y");
  CHECK_EQ(static_cast<uint64_t>(x_dims[0]), y_lod[0].size() - 1)
      << "sequence_expand_as: X rows differ from Y's sequences";
  DDim out_dims = x_dims;
  if (y_lod[0].size() >= 2) {
    // For X of [2, 4] and Y offsets {0, 3, 5}, row 0 is repeated three times and row 1 twice, so
    // Out is [5, 4]. With a single offset X must have 0 rows, and its dimensions are already
    // right.
    out_dims[0] = static_cast<int64_t>(y_lod[0].back() - y_lod[0].front());
  }
  param_.out->Resize(out_dims);
  param_.out->set_lod(y_lod);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_expand_as_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceExpandAsOpZent>(
      "sequence_expand_as");
}

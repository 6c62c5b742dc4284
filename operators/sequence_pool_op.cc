/*
 * Sizes the result of pooling each sequence of X down to one row. AttachImpl binds the tensors and
 * pooling attributes; CheckShape and InferShapeImpl both require a LoD of one or two levels, and
 * the second also validates its offsets before using them.
 */
#include "operators/sequence_pool_op.h"

#include "core/lod_check.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequencePoolOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  // Written only when the model names it; the kernel keeps its own indices
  // otherwise.
  param_.MaxIndex = BindOptionalOutput(op_desc, scope, "MaxIndex");
  param_.pool_type = Attr<std::string>(op_desc, "pooltype");
  OptionalAttr(op_desc, "pad_value", &param_.pad_value);
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool SequencePoolOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  const LoD& lod = param_.X->lod();
  CHECK(!lod.empty()) << "sequence_pool: X has no LoD";
  // Reads as at most two levels, since the limit is the first operand.
  CHECK_GE_OR_FALSE(2UL, lod.size());
  const DDim& dims = param_.X->dims();
  CHECK(!dims.empty()) << "sequence_pool: X has rank 0";
  CHECK_GE_OR_FALSE(dims[0], (static_cast<int64_t>(lod[0].size()) - 1));
  return true;
}

bool SequencePoolOp::InferShapeImpl() const {
  const TensorZent& x = *param_.X;
  const LoD& lod = x.lod();
  CHECK(!lod.empty()) << "sequence_pool: X has no LoD";
  CHECK_LE(lod.size(), 2u) << "sequence_pool: X has more than two LoD levels";
  CHECK(!x.dims().empty()) << "sequence_pool: X has rank 0";
  // Rows of X past the last offset are allowed, because Out is sized by the number of sequences.
  CheckLoD(lod, x.dims()[0], LoDRows::kAtMost, "X");
  DDim out_dims = x.dims();
  // The last level decides: levels {0, 1, 3} and {0, 2, 4, 5} over X of [5, 4] give three
  // sequences and Out [3, 4].
  out_dims[0] = static_cast<int64_t>(lod.back().size()) - 1;
  param_.Out->Resize(out_dims);
  // MaxIndex is null unless the model names it; when present it has the same shape as Out.
  if (param_.MaxIndex != nullptr) param_.MaxIndex->Resize(out_dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_pool_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequencePoolOp>("sequence_pool");
}

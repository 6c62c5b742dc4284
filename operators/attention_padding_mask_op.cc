// No kernel of this library runs them.
#include "operators/attention_padding_mask_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool AttentionPaddingMaskOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  CHECK_OR_FALSE(param_.pad_begin);
  return true;
}

bool AttentionPaddingMaskOp::InferShapeImpl() const {
  const LoD& x_lod = param_.X->lod();
  const LoD& y_lod = param_.Y->lod();
  // An LoD level holds offsets, one more than its sequences, so two entries mean at least one
  // sequence. This also covers the read of x_lod[0][1] below and keeps src_batch from being zero
  // in the modulo.
  CHECK(!x_lod.empty() && x_lod[0].size() >= 2)
      << "attention_padding_mask: X holds no sequence in its LoD";
  CHECK(!y_lod.empty() && y_lod[0].size() >= 2)
      << "attention_padding_mask: Y holds no sequence in its LoD";
  // Offsets start at 0, so the second one is the length of the first sequence; it must equal X's
  // dimension 1.
  const int64_t src_len = static_cast<int64_t>(x_lod[0][1]);
  CHECK_EQ(src_len, param_.X->dims()[1])
      << "Mismatch source length, expect: " << src_len << ", get: " << param_.X->dims()[1];
  const int64_t att_batch = static_cast<int64_t>(x_lod[0].size()) - 1;
  const int64_t src_batch = static_cast<int64_t>(y_lod[0].size()) - 1;
  // X's sequences must divide evenly over Y's. With X offsets {0, 5, 10, 15, 20} and Y offsets {0,
  // 3, 7}, that is 4 over 2, and X's dimension 1 must be 5.
  CHECK_EQ(att_batch % src_batch, 0)
      << "Mismatch batch size, bottom0: " << att_batch << ", bottom1: " << src_batch;
  // One entry for each sequence of Y, so {2} in that example.
  param_.pad_begin->Resize({src_batch});
  // In place, X already has this shape and LoD.
  if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
    param_.Out->set_lod(x_lod);
  }
  return true;
}

bool AttentionPaddingMaskOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.Y = scope->FindTensor(FirstInputName(op_desc, "Y"));
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.pad_begin = BindOutput(op_desc, scope, "pad_begin");
  param_.pad_id = Attr<int32_t>(op_desc, "pad_id");
  param_.mask = Attr<float>(op_desc, "mask");
  return true;
}

// Both names create the same class, so a change to its checks or slots affects both.
MORVIK_REGISTER_OPERATORS(attention_padding_mask_op) {
  RegisterOperator<AttentionPaddingMaskOp>("attention_padding_mask");
  RegisterOperator<AttentionPaddingMaskOp>("search_attention_padding_mask");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

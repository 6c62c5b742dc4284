/*
 * Binds X and three outputs and derives from X what it can of their shapes. CheckShape requires
 * LoD offsets that end at the row count of X; it uses X directly, so AttachImpl must have bound
 * it.
 */
#include "operators/search_group_padding_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SearchGroupPaddingOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.out_emb_padding = BindOutput(op_desc, scope, "Out_emb_padding", kVarLabel);
  param_.out_new = BindOutput(op_desc, scope, "Out_new", kVarLabel);
  param_.out_padding = BindOutput(op_desc, scope, "Out_padding", kVarLabel);
  param_.pad_id = Attr<int32_t>(op_desc, "pad_id");
  return true;
}

bool SearchGroupPaddingOp::CheckShape() const {
  CHECK_EQ(param_.x->dims().size(), 2) << "The rank of X(Input) should be 2.";
  CHECK_EQ(param_.x->lod().empty(), false) << "Input Tensor of X does not contain LoD information.";
  // The level must exist before it is indexed, hence the order. Offsets 0, 2, 5 describe two
  // sequences and require 5 rows.
  CHECK_GE(param_.x->lod()[0].size(), 2) << "The Input(X)'s lod info is corrupted.";
  CHECK_EQ(param_.x->dims()[0], static_cast<int64_t>(param_.x->lod()[0].back()))
      << "The Input(X)'s lod info mismatches the actual tensor shape.";
  return true;
}

bool SearchGroupPaddingOp::InferShapeImpl() const {
  // X of [5, 16] gives Out_emb_padding [-1, 16], Out_new [5, 1] and Out_padding [-1, 1]; the -1
  // fills row counts that are not computed here.
  param_.out_emb_padding->Resize(DDim(std::vector<int64_t>{-1, param_.x->dims()[1]}));
  param_.out_new->Resize(DDim(std::vector<int64_t>{param_.x->dims()[0], 1}));
  param_.out_padding->Resize(DDim(std::vector<int64_t>{-1, 1}));
  return true;
}

MORVIK_REGISTER_OPERATORS(search_group_padding_op) {
  RegisterOperator<SearchGroupPaddingOp>("search_group_padding");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

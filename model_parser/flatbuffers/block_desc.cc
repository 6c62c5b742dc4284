/*
 * Builds a view for each variable and operator of a stored block when the block view is
 * constructed, then hands them out by index. The block view keeps ownership of what GetVar and
 * GetOp return, so those pointers die with it. It holds a bare pointer into the message, which
 * must stay alive as long.
 */
#include "model_parser/flatbuffers/block_desc.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

BlockDescView::BlockDescView(const proto::BlockDesc* desc) : desc_(desc) {
  CHECK(desc_);
  // An absent variable list gives size 0, so the loop below never dereferences the null vars
  // pointer.
  vars_.resize(VarsSize());
  ops_.resize(OpsSize());
  for (size_t i = 0; i < vars_.size(); ++i) {
    vars_[i].reset(new VarDescView(desc_->vars()->Get(static_cast<flatbuffers::uoffset_t>(i))));
  }
  for (size_t i = 0; i < ops_.size(); ++i) {
    ops_[i].reset(new OpDescView(desc_->ops()->Get(static_cast<flatbuffers::uoffset_t>(i))));
  }
}

size_t BlockDescView::OpsSize() const {
  CHECK(desc_);
  CHECK(desc_->ops());
  return desc_->ops()->size();
}

VarDescView* BlockDescView::GetVar(int32_t idx) const {
  CHECK_GE(idx, 0) << "The index value should be greater than or equal to zero.";
  CHECK_LT(idx, static_cast<int32_t>(VarsSize())) << "idx >= vars.size()";
  return vars_[idx].get();
}

OpDescView* BlockDescView::GetOp(int32_t idx) const {
  CHECK_GE(idx, 0) << "The index value should be greater than or equal to zero.";
  CHECK_LT(idx, static_cast<int32_t>(OpsSize())) << "idx >= ops.size()";
  return ops_[idx].get();
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik

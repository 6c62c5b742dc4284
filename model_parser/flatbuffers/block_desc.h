// BlockDescView: one block of the program, with one view per variable and
// per operator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/base/block_desc.h"
#include "model_parser/flatbuffers/framework_generated.h"
#include "model_parser/flatbuffers/op_desc.h"
#include "model_parser/flatbuffers/var_desc.h"

namespace morvik {
namespace zent {
namespace fbs {

class BlockDescView : public BlockDescAPI {
 public:
  explicit BlockDescView(const proto::BlockDesc* desc);
  BlockDescView(const BlockDescView&) = delete;
  BlockDescView& operator=(const BlockDescView&) = delete;

  int32_t Idx() const override { return desc_->idx(); }
  int32_t ParentIdx() const override { return desc_->parent_idx(); }
  // An absent variable list is an empty one.
  size_t VarsSize() const override { return desc_->vars() == nullptr ? 0 : desc_->vars()->size(); }
  // A block must carry an operator list.
  size_t OpsSize() const override;
  int32_t ForwardBlockIdx() const override { return desc_->forward_block_idx(); }

  VarDescView* GetVar(int32_t idx) const;
  OpDescView* GetOp(int32_t idx) const;
  const proto::BlockDesc* raw_desc() const { return desc_; }

 private:
  const proto::BlockDesc* desc_;
  std::vector<std::unique_ptr<VarDescView>> vars_;
  std::vector<std::unique_ptr<OpDescView>> ops_;
};

}  // namespace fbs
}  // namespace zent
}  // namespace morvik

// ProgramDescView: the verified program message, read in place, with one
// block view per block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/base/io.h"
#include "core/model/base/program_desc.h"
#include "model_parser/flatbuffers/block_desc.h"
#include "model_parser/flatbuffers/framework_generated.h"

namespace morvik {
namespace zent {
namespace fbs {

class ProgramDescView : public ProgramDescAPI {
 public:
  ProgramDescView() = default;
  ProgramDescView(const ProgramDescView&) = delete;
  ProgramDescView& operator=(const ProgramDescView&) = delete;

  // Takes the message, verifies it and builds the block views.
  void Init(model_parser::ParserBuffer&& buf);

  size_t BlocksSize() const override { return blocks_.size(); }
  bool HasVersion() const override { return desc_ != nullptr && desc_->version() != nullptr; }
  int64_t Version() const override;
  // Only an empty view can be cleared: the description is read-only.
  void ClearBlocks() override;

  BlockDescView* GetBlock(int32_t idx) const;
  const proto::ProgramDesc* raw_desc() const { return desc_; }

 private:
  void InitProgramDesc();

  const proto::ProgramDesc* desc_{nullptr};
  model_parser::ParserBuffer buf_;
  std::vector<std::unique_ptr<BlockDescView>> blocks_;
};

}  // namespace fbs
}  // namespace zent
}  // namespace morvik

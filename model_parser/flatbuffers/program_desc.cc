/*
 * Takes over a serialized program, verifies it and builds a view for each stored block, which
 * callers fetch by index. Init has to run first: until then there are no blocks and no version to
 * read. The block views belong to this object and point into its buffer, so neither they nor the
 * raw description may be used after it is gone.
 */
#include "model_parser/flatbuffers/program_desc.h"

#include <utility>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

void ProgramDescView::Init(model_parser::ParserBuffer&& buf) {
  CHECK(buf.data());
  buf_ = std::move(buf);
  InitProgramDesc();
}

void ProgramDescView::InitProgramDesc() {
  flatbuffers::Verifier verifier(static_cast<const uint8_t*>(buf_.data()), buf_.size());
  CHECK(verifier.VerifyBuffer<morvik::zent::fbs::proto::ProgramDesc>(nullptr))
      << "Program verification failed.";
  desc_ = proto::GetProgramDesc(buf_.data());
  // An absent block list is an empty one.
  const auto* blocks = desc_->blocks();
  const size_t n = blocks == nullptr ? 0 : blocks->size();
  blocks_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    blocks_[i].reset(new BlockDescView(blocks->Get(static_cast<flatbuffers::uoffset_t>(i))));
  }
}

int64_t ProgramDescView::Version() const {
  // Fatal both before Init and when the message carries no version; HasVersion tells beforehand.
  CHECK(HasVersion());
  return desc_->version()->version();
}

void ProgramDescView::ClearBlocks() {
  CHECK_EQ(BlocksSize(), 0u) << "For backward compatibility, in the read-only flatbuffers "
                                "version, this interface degenerates to force the number of "
                                "blocks to be zero.";
}

BlockDescView* ProgramDescView::GetBlock(int32_t idx) const {
  CHECK_GE(idx, 0) << "The index value should be greater than or equal to zero.";
  // With 3 blocks, idx 0 to 2 pass; an empty program rejects every index.
  CHECK_LT(idx, static_cast<int32_t>(BlocksSize())) << "idx >= blocks.size()";
  return blocks_[idx].get();
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik

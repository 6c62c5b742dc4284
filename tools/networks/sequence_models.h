// Models over LoD sequences written with the model writer, for the
// end-to-end tests and the fuzz seeds; the application sets the LoD of the
// fed sequences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {

// x [T, width] (one LoD level) split by a fed row mask at level 1 and by a
// fed sequence mask at level 0, each side processed and merged back.
// Feeds x, row_mask, seq_mask (bool [rows or sequences, 1]); fetches rows,
// seqs.
std::string SplitMergeModel(int64_t width);
// crf_decoding of fed emissions [T, tags] (one LoD level) under the
// transition parameter [tags + 2, tags].
std::string CrfDecodingModel(int64_t tags, const std::vector<float>& transition);
// ctc_align of fed int64 LoD tokens, and of padded rows with lengths.
std::string CtcAlignModel();
// sequence_pad, sequence_unpad, sequence_mask, sequence_expand_as.
std::string SequencePadMaskModel();
// sequence_softmax, shape, assign_value, sequence_expand.
std::string SequenceGlueModel();

}  // namespace networks
}  // namespace zent
}  // namespace morvik

// The sentences of a beam search, rebuilt from the tensor arrays of its
// steps. Step t's ids element holds one int64 id per item (its scores
// element one float score) with a two-level LoD: level 0 delimits each
// source's prefixes, level 1 each prefix's items; the prefix index of step
// t + 1 is an item index of step t.
//
// Walking back from the last step, a source's beam_size sentences start at
// the latest step in which it has items (exactly beam_size of them) and
// each is followed to its prefix step by step; an end id is kept only as a
// sentence's chronologically last word. Per source the sentences are ranked
// by their final score (stable, descending) and written in time order:
// ids (int64) and scores (float) [words] with the LoD
// {source -> sentences (beam_size each), sentence -> words}.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "core/variable.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// One hypothesis, its words from the last step backwards.
struct Sentence {
  std::vector<int64_t> word_ids;
  std::vector<float> scores;
};

using SentenceVector = std::vector<Sentence>;

class BeamSearchDecoder {
 public:
  BeamSearchDecoder(int64_t beam_size, int32_t end_id);

  // Fatal on arrays of different lengths, no steps, or steps whose LoD or
  // items do not fit the rules above.
  void Backtrace(const TensorArray& step_ids, const TensorArray& step_scores,
                 TensorZent* id_tensor, TensorZent* score_tensor) const;

  // Writes the sentences of every source; with `reverse` in time order,
  // with `sort_by_score` ranked by final score.
  void ConvertSentenceVectorToLodTensor(std::vector<SentenceVector> sentence_vector_list,
                                        TensorZent* id_tensor, TensorZent* score_tensor,
                                        bool reverse, bool sort_by_score) const;

 private:
  int64_t beam_size_;
  int32_t end_id_;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

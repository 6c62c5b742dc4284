/*
 * Turns the per-step arrays of a finished beam search into sentences. Run shortens both arrays,
 * checks the LoD facts it reads itself, lets BeamSearchDecoder write the outputs, and then clears
 * the arrays.
 */
#include "kernels/host/beam_search_decode_compute.h"

#include "kernels/host/beam_search_decoder.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Keeps the elements up to and including the first one without values.
void TrimAfterFirstEmpty(TensorArray* steps) {
  // The empty element itself stays: steps of 4, 4, 0 and 0 values become 4, 4, 0. An array without
  // an empty step is left as it is.
  for (size_t k = 0; k < steps->size(); ++k) {
    if ((*steps)[k].numel() == 0) {
      steps->resize(k + 1);
      return;
    }
  }
}

}  // namespace

void BeamSearchDecodeCompute::Run() {
  operators::BeamSearchDecodeParam& p = Param();
  TensorArray* ids = p.ids;
  TensorArray* scores = p.scores;
  TrimAfterFirstEmpty(ids);
  TrimAfterFirstEmpty(scores);
  const size_t step_num = ids->size();
  CHECK_GT(step_num, 0UL) << "beam search steps should be larger than 0";
  // Every step's level count is checked before step 0's level 0 is read.
  for (size_t i = 0; i < step_num; ++i) {
    CHECK_EQ((*ids)[i].lod().size(), 2UL) << "Level of LodTensor should be 2";
  }
  const size_t offsets = (*ids)[0].lod()[0].size();
  // Offsets {0, 4, 8} mean two sources. An empty level is handled apart because 0 - 1 would wrap
  // to a huge size_t.
  const size_t source_num = offsets == 0 ? 0 : offsets - 1;
  CHECK_GT(source_num, 0UL) << "source num should be larger than 0";
  BeamSearchDecoder decoder(p.beam_size, p.end_id);
  decoder.Backtrace(*ids, *scores, p.sentence_ids, p.sentence_scores);
  // The decoder reads the arrays by reference, so they can be emptied no earlier than here.
  ids->clear();
  scores->clear();
}

MORVIK_REGISTER_KERNELS(beam_search_decode_compute) {
  const KernelBindingType id_list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kInt64, DataLayoutType::kNCHW);
  const KernelBindingType score_list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<BeamSearchDecodeCompute>(
      "beam_search_decode", "def",
      {id_list, score_list, HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW),
       HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW)});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

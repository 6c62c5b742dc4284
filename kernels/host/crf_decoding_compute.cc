/*
 * Finds the highest-scoring tag sequence for each input sequence by dynamic programming. Run
 * checks the tensors, splits Emission into sequences either by padded rows with lengths or by LoD
 * offsets, and hands each non-empty one to ViterbiDecodeOne. With a Label, the decoded tags are
 * then overwritten in place by match marks, so decoding has to finish first.
 */
#include "kernels/host/crf_decoding_compute.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// A forward pass stores in alpha[k * d + i] the best score of a path ending at position k with tag
// i, and in track the tag before it; a backward pass then follows track from the best final tag.
void ViterbiDecodeOne(const float* emission, const float* transition, int64_t n, int64_t d,
                      int64_t* path) {
  const float* start = transition;
  const float* end = transition + d;
  const float* step = transition + 2 * d;
  std::vector<float> alpha(static_cast<size_t>(n * d));
  std::vector<int32_t> track(static_cast<size_t>(n * d), 0);
  for (int64_t i = 0; i < d; ++i) alpha[i] = start[i] + emission[i];
  for (int64_t k = 1; k < n; ++k) {
    for (int64_t i = 0; i < d; ++i) {
      // If no score exceeds this floor, the predecessor stays tag 0.
      float best = std::numeric_limits<float>::lowest();
      int32_t best_j = 0;
      for (int64_t j = 0; j < d; ++j) {
        // step[j * d + i] is the weight from tag j to tag i. With two tags, alpha {1, 0} and step
        // rows {1, 0} and {0, 1}, tag 0 gets max(2, 0) from tag 0, and tag 1 ties at 1 and also
        // keeps tag 0.
        const float score = alpha[(k - 1) * d + j] + step[j * d + i];
        if (score > best) {
          best = score;
          best_j = static_cast<int32_t>(j);
        }
      }
      alpha[k * d + i] = best + emission[k * d + i];
      track[k * d + i] = best_j;
    }
  }
  float best = std::numeric_limits<float>::lowest();
  int64_t last = 0;
  for (int64_t i = 0; i < d; ++i) {
    // End weights count only in the choice of the last tag and are not stored in alpha.
    const float score = alpha[(n - 1) * d + i] + end[i];
    if (score > best) {
      best = score;
      last = i;
    }
  }
  path[n - 1] = last;
  // Each step reads the tag just written at k, so the walk must run from the end to the front. Row
  // 0 of track is never read.
  for (int64_t k = n - 1; k > 0; --k) path[k - 1] = track[k * d + path[k]];
}

void CrfDecodingCompute::Run() {
  operators::CrfDecodingParam& p = Param();
  const TensorZent* emission = p.emission;
  const DDim& e_dims = emission->dims();
  const bool padded = p.length != nullptr;
  CHECK_EQ(e_dims.size(), padded ? 3u : 2u) << "crf_decoding: Emission " << e_dims;
  CheckHolds<float>(emission, "crf_decoding Emission");
  CheckHolds<float>(p.transition, "crf_decoding Transition");
  const int64_t d = e_dims[e_dims.size() - 1];
  CHECK_GT(d, 0) << "crf_decoding: Emission " << e_dims << " has no tags";
  // The two extra rows are the start and end weights, which the decoder reads ahead of the d x d
  // transitions.
  CHECK(p.transition->dims() == DDim({d + 2, d}))
      << "crf_decoding: Transition " << p.transition->dims() << " must be [" << d + 2 << ", " << d
      << "]";
  const float* e = emission->data<float>();
  const float* w = p.transition->data<float>();
  TensorZent* path_t = p.viterbi_path;
  if (p.label != nullptr) {
    CheckHolds<int64_t>(p.label, "crf_decoding Label");
    CHECK_EQ(p.label->numel(), e_dims[0] * (padded ? e_dims[1] : 1))
        << "crf_decoding: Label " << p.label->dims() << " must hold one tag per position";
  }

  if (padded) {
    const int64_t s = e_dims[0];
    const int64_t l = e_dims[1];
    CheckHolds<int64_t>(p.length, "crf_decoding Length");
    CHECK_EQ(p.length->numel(), s) << "crf_decoding: Length " << p.length->dims()
                                   << " must hold one length per sequence of Emission " << e_dims;
    const int64_t* length = p.length->data<int64_t>();
    path_t->Resize({s, l});
    int64_t* path = path_t->mutable_data<int64_t>();
    // Positions past a sequence's length are not touched by the decoder and keep this 0.
    std::fill(path, path + s * l, int64_t{0});
    for (int64_t i = 0; i < s; ++i) {
      const int64_t n = length[i];
      // The bound keeps the decoder inside its own row of l positions; a longer length would run
      // into the next sequence.
      CHECK(n >= 0 && n <= l) << "crf_decoding: Length[" << i << "] is " << n << ", outside [0, "
                              << l << "]";
      // The decoder writes path[n - 1], so an empty sequence must not reach it.
      if (n != 0) ViterbiDecodeOne(e + i * l * d, w, n, d, path + i * l);
    }
    if (p.label != nullptr) {
      const int64_t* label = p.label->data<int64_t>();
      for (int64_t i = 0; i < s; ++i) {
        for (int64_t j = 0; j < l; ++j) {
          const int64_t k = i * l + j;
          // Without the length test, padding would be marked 1 wherever its label is 0, because
          // the path holds 0 there.
          path[k] = (j < length[i] && label[k] == path[k]) ? 1 : 0;
        }
      }
    }
    return;
  }

  const LoD& lod = emission->lod();
  CHECK_EQ(lod.size(), 1UL);
  const int64_t rows = e_dims[0];
  CheckLoD(lod, rows, LoDRows::kAtMost, "crf_decoding Emission");
  path_t->Resize({rows, 1});
  int64_t* path = path_t->mutable_data<int64_t>();
  std::fill(path, path + rows, int64_t{0});
  const std::vector<uint64_t>& offsets = lod[0];
  // Neighbouring offsets bound one sequence: {0, 3, 5} gives rows 0 to 2 and rows 3 to 4. Equal
  // neighbours are an empty sequence and are skipped.
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    const int64_t begin = static_cast<int64_t>(offsets[i]);
    const int64_t n = static_cast<int64_t>(offsets[i + 1]) - begin;
    if (n != 0) ViterbiDecodeOne(e + begin * d, w, n, d, path + begin);
  }
  if (p.label != nullptr) {
    const LoD& label_lod = p.label->lod();
    CHECK_EQ(label_lod.size(), 1);
    const int64_t* label = p.label->data<int64_t>();
    for (int64_t k = 0; k < rows; ++k) path[k] = label[k] == path[k] ? 1 : 0;
  }
}

MORVIK_REGISTER_KERNELS(crf_decoding_compute) {
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  RegisterHostKernel<CrfDecodingCompute>("crf_decoding", "def", {f, f, i64, i64, i64});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

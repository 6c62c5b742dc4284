/*
 * Rebuilds finished sentences from the per-step output of a beam search. Backtrace first checks
 * the steps, then walks them from last to first, keeping for each source its partial sentences
 * and, in parallel, the item each of them continues at one step earlier. The sentences therefore
 * grow backwards, and ConvertSentenceVectorToLodTensor ranks them, turns them round and flattens
 * them into two tensors that share one LoD.
 */
#include "kernels/host/beam_search_decoder.h"

#include <algorithm>
#include <string>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Step t's ids and scores as the walk reads them: a two-level LoD whose
// level 0 names every source and whose level 1 delimits exactly the items.
void CheckStep(const TensorZent& ids, const TensorZent& scores, size_t src_num, size_t t) {
  const std::string name = "Ids step " + std::to_string(t);
  CheckHolds<int64_t>(&ids, name.c_str());
  CheckHolds<float>(&scores, "beam_search_decode Scores step");
  CHECK_EQ(scores.numel(), ids.numel())
      << "beam_search_decode: step " << t << " has another number of scores than of ids";
  CHECK_EQ(ids.lod().size(), 2UL) << "Level of LodTensor should be 2";
  CheckLoD(ids.lod(), ids.numel(), LoDRows::kExact, name);
  // The walk reads lod0[s + 1] up to s = src_num - 1, which takes src_num + 1 offsets. A step may
  // name more sources than step 0; the extra ones are not visited.
  CHECK_GE(ids.lod()[0].size(), src_num + 1)
      << "beam_search_decode: level 0 of step " << t << " does not name all " << src_num
      << " sources";
}

}  // namespace

BeamSearchDecoder::BeamSearchDecoder(int64_t beam_size, int32_t end_id)
    : beam_size_(beam_size), end_id_(end_id) {
  CHECK_GE(beam_size_, 1) << "beam_search_decode: beam_size must be at least 1";
}

void BeamSearchDecoder::Backtrace(const TensorArray& step_ids, const TensorArray& step_scores,
                                  TensorZent* id_tensor, TensorZent* score_tensor) const {
  CHECK(!step_ids.empty()) << "step num should be larger than 0";
  CHECK_EQ(step_ids.size(), step_scores.size()) << "step_ids and step_scores should be the same";
  CHECK(!step_ids[0].lod().empty()) << "beam_search_decode: step 0 carries no LoD";
  const size_t src_num = step_ids[0].lod()[0].empty() ? 0 : step_ids[0].lod()[0].size() - 1;
  // This has to finish before the walk, which indexes the LoD levels and the data without further
  // size checks.
  for (size_t t = 0; t < step_ids.size(); ++t) CheckStep(step_ids[t], step_scores[t], src_num, t);

  std::vector<SentenceVector> sentences(src_num);
  // prefixes[s][j] belongs to sentences[s][j]. Between steps it holds the item index in the next
  // earlier step where that sentence goes on.
  std::vector<std::vector<int64_t>> prefixes(src_num);
  // The counter is signed so that the loop can end at -1.
  for (int32_t t = static_cast<int32_t>(step_ids.size()) - 1; t >= 0; --t) {
    const TensorZent& ids = step_ids[static_cast<size_t>(t)];
    const int64_t* id_data = ids.data<int64_t>();
    const float* score_data = step_scores[static_cast<size_t>(t)].data<float>();
    const std::vector<uint64_t>& lod0 = ids.lod()[0];
    const std::vector<uint64_t>& lod1 = ids.lod()[1];
    for (size_t s = 0; s < src_num; ++s) {
      const uint64_t source_start = lod0[s];
      const uint64_t source_end = lod0[s + 1];
      std::vector<int64_t>& prefix_list = prefixes[s];
      SentenceVector& sentence_list = sentences[s];
      // An empty list means that no later step had items for this source, so its sentences have
      // not begun.
      if (prefix_list.empty()) {
        // The latest step in which the source has items starts its sentences.
        const uint64_t items = lod1[source_end] - lod1[source_start];
        if (items == 0) continue;
        // The sentence list is sized to the beam and filled by item position, so another count
        // would overrun it or leave sentences without words.
        CHECK_EQ(static_cast<int64_t>(items), beam_size_)
            << "beam_search_decode: source " << s << " has " << items << " items in step " << t
            << ", its latest with items, for a beam of " << beam_size_;
        sentence_list.resize(static_cast<size_t>(beam_size_));
        for (uint64_t p = source_start; p < source_end; ++p) {
          for (uint64_t c = lod1[p]; c < lod1[p + 1]; ++c) {
            // What is stored is the prefix p, not the item c, because p is the item's index in
            // step t - 1. Two items of one prefix store the same p and later share their earlier
            // words.
            prefix_list.push_back(static_cast<int64_t>(p));
            Sentence& sentence = sentence_list[prefix_list.size() - 1];
            sentence.word_ids.push_back(id_data[c]);
            sentence.scores.push_back(score_data[c]);
          }
        }
        continue;
      }
      // Each live sentence continues at its prefix, an item of this step
      // within the source's items.
      const uint64_t src_candidate_start = lod1[source_start];
      const uint64_t src_candidate_end = lod1[source_end];
      // This also guarantees that the source has at least one prefix, so that lod1[source_start +
      // 1] below is still one of its own offsets.
      CHECK_GT(src_candidate_end, src_candidate_start)
          << "beam_search_decode: source " << s << " has no items in step " << t
          << " for the sentences of step " << t + 1;
      // candidate_num counts the source's items up to the end of the current prefix. Neither it
      // nor prefix is reset between sentences: the list starts in ascending order and each step
      // maps it to ascending prefixes again, so one forward pass serves the whole beam. Anything
      // that reorders prefix_list would break this.
      uint64_t candidate_num = lod1[source_start + 1] - lod1[source_start];
      uint64_t prefix = source_start;
      for (size_t j = 0; j < prefix_list.size(); ++j) {
        const int64_t index = prefix_list[j];
        CHECK(index >= 0 && static_cast<uint64_t>(index) >= src_candidate_start &&
              static_cast<uint64_t>(index) < src_candidate_end)
            << "beam_search_decode: step " << t + 1 << " names prefix " << index << " of source "
            << s << ", outside its items [" << src_candidate_start << ", " << src_candidate_end
            << ") of step " << t;
        const uint64_t c = static_cast<uint64_t>(index);
        Sentence& sentence = sentence_list[j];
        // A finished hypothesis can repeat the end id in later steps. With words 5, 7, end, end in
        // time order, the walk keeps the last end with its score, drops the one before it and then
        // adds 7 and 5.
        if (id_data[c] != end_id_ || sentence.word_ids.empty()) {
          sentence.word_ids.push_back(id_data[c]);
          sentence.scores.push_back(score_data[c]);
        }
        // Finds the prefix whose items include c. With source_start 0, lod1 {0, 2, 3, 6} and c =
        // 4, candidate_num goes 2, 3, 6 and prefix 0, 1, 2, and prefix 2 does hold items 3 to 5.
        // The check on index above keeps c below the source's end, which stops the loop inside the
        // source.
        while (src_candidate_start + candidate_num <= c) {
          candidate_num += lod1[prefix + 2] - lod1[prefix + 1];
          ++prefix;
        }
        prefix_list[j] = static_cast<int64_t>(prefix);
      }
    }
  }
  for (size_t s = 0; s < src_num; ++s) {
    // A source without items in every step would otherwise come out with no sentences instead of
    // beam_size.
    CHECK(!prefixes[s].empty()) << "beam_search_decode: source " << s << " has no items";
  }
  ConvertSentenceVectorToLodTensor(sentences, id_tensor, score_tensor, true, true);
}

void BeamSearchDecoder::ConvertSentenceVectorToLodTensor(
    std::vector<SentenceVector> sentence_vector_list, TensorZent* id_tensor,
    TensorZent* score_tensor, bool reverse, bool sort_by_score) const {
  const size_t src_num = sentence_vector_list.size();
  CHECK_GT(src_num, 0) << "src_num should not be 0";
  std::vector<uint64_t> source_level_lod = {0};
  std::vector<uint64_t> sentence_level_lod = {0};
  std::vector<int64_t> id_data;
  std::vector<float> score_data;
  for (SentenceVector& source : sentence_vector_list) {
    if (sort_by_score) {
      for (const Sentence& sentence : source) {
        // The comparison calls front() or back() on the scores, which is undefined for an empty
        // vector, so this check comes before the sort.
        CHECK(!sentence.scores.empty()) << "beam_search_decode: a sentence without words";
      }
      std::stable_sort(source.begin(), source.end(), [reverse](const Sentence& a, const Sentence& b) {
        // The final score sits at the front when the words were collected backwards and at the
        // back when they are in time order.
        const float ka = reverse ? a.scores.front() : a.scores.back();
        const float kb = reverse ? b.scores.front() : b.scores.back();
        return ka > kb;
      });
    }
    for (const Sentence& sentence : source) {
      if (reverse) {
        id_data.insert(id_data.end(), sentence.word_ids.rbegin(), sentence.word_ids.rend());
        score_data.insert(score_data.end(), sentence.scores.rbegin(), sentence.scores.rend());
      } else {
        id_data.insert(id_data.end(), sentence.word_ids.begin(), sentence.word_ids.end());
        score_data.insert(score_data.end(), sentence.scores.begin(), sentence.scores.end());
      }
      // Both levels are running sums: one source with sentences of 3 and 2 words gives the
      // sentence level {0, 3, 5} and the source level {0, 2}, which counts sentences, not words.
      sentence_level_lod.push_back(sentence_level_lod.back() + sentence.word_ids.size());
    }
    source_level_lod.push_back(source_level_lod.back() + source.size());
  }
  const LoD lod = {source_level_lod, sentence_level_lod};
  id_tensor->set_lod(lod);
  id_tensor->Resize({static_cast<int64_t>(id_data.size())});
  std::copy(id_data.begin(), id_data.end(), id_tensor->mutable_data<int64_t>());
  score_tensor->set_lod(lod);
  score_tensor->Resize({static_cast<int64_t>(score_data.size())});
  std::copy(score_data.begin(), score_data.end(), score_tensor->mutable_data<float>());
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

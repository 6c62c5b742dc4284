// A decoding model: a while loop of three steps reads the previous ids and
// scores from two tensor arrays (the fed start ids and scores, with their
// two-level LoD, written at index 0 before the loop), looks up the
// candidates' probabilities and ids in bigram tables (the ids through a
// float table and a cast to int64), runs beam_search and writes the
// selections into the arrays; after the loop beam_search_decode turns the
// arrays into sentences. Checked against a plain beam search written here,
// on random tie-free tables and on one where a beam ends on the end id;
// a second run gives the same output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/decoding_models.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using namespace networks::beam_decoding_model;  // NOLINT

// A hypothesis: its words and the score after each.
struct Hyp {
  std::vector<int64_t> words;
  std::vector<float> scores;
  bool ended() const { return words.back() == kEnd; }
};

// The plain search: every live hypothesis of a source extends by every
// candidate (an ended one stays as it is), the best kBeam are kept, and a
// source whose kept hypotheses have all ended stops; its sentences are its
// last hypotheses ranked by final score.
std::vector<std::vector<Hyp>> PlainBeamSearch(const Tables& t, const std::vector<int64_t>& start,
                                              const std::vector<float>& start_scores) {
  std::vector<std::vector<Hyp>> beams;
  std::vector<bool> done(start.size(), false);
  for (size_t s = 0; s < start.size(); ++s) beams.push_back({Hyp{{start[s]}, {start_scores[s]}}});
  for (int step = 0; step < kSteps; ++step) {
    for (size_t s = 0; s < beams.size(); ++s) {
      if (done[s]) continue;
      std::vector<Hyp> next;
      std::vector<bool> carried;
      for (const Hyp& h : beams[s]) {
        if (h.ended()) {
          next.push_back(h);
          carried.push_back(true);
          continue;
        }
        const int64_t u = h.words.back();
        for (int64_t d = 0; d < kVocab; ++d) {
          Hyp e = h;
          e.words.push_back(static_cast<int64_t>(t.ids[u * kVocab + d]));
          e.scores.push_back(std::log(t.probs[u * kVocab + d]) + h.scores.back());
          next.push_back(e);
          carried.push_back(false);
        }
      }
      std::vector<size_t> order(next.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(), [&next](size_t x, size_t y) {
        return next[x].scores.back() > next[y].scores.back();
      });
      order.resize(std::min(order.size(), static_cast<size_t>(kBeam)));
      bool finished = true;
      std::vector<Hyp> kept;
      for (size_t k : order) {
        finished = finished && carried[k];
        kept.push_back(next[k]);
      }
      if (finished) {
        done[s] = true;
        continue;
      }
      beams[s] = kept;
    }
  }
  for (std::vector<Hyp>& b : beams) {
    std::stable_sort(b.begin(), b.end(), [](const Hyp& x, const Hyp& y) {
      return x.scores.back() > y.scores.back();
    });
  }
  return beams;
}

void ExpectDecoded(const Tables& t, const std::vector<int64_t>& start, int runs) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(t), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const int64_t sources = static_cast<int64_t>(start.size());
  std::vector<float> start_scores(start.size(), 0.f);
  std::vector<uint64_t> lod0;
  for (int64_t s = 0; s <= sources; ++s) lod0.push_back(static_cast<uint64_t>(s));
  const std::vector<std::vector<Hyp>> want = PlainBeamSearch(t, start, start_scores);
  std::vector<int64_t> want_ids;
  std::vector<float> want_scores;
  LoD want_lod = {{0}, {0}};
  for (const std::vector<Hyp>& source : want) {
    for (const Hyp& h : source) {
      want_ids.insert(want_ids.end(), h.words.begin(), h.words.end());
      want_scores.insert(want_scores.end(), h.scores.begin(), h.scores.end());
      want_lod[1].push_back(want_lod[1].back() + h.words.size());
    }
    want_lod[0].push_back(want_lod[0].back() + source.size());
  }
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(run);
    test::FeedInput(predictor, 0, start, {sources, 1});
    test::FeedInput(predictor, 1, start_scores, {sources, 1});
    predictor.GetInput(0)->set_lod({lod0, lod0});
    predictor.GetInput(1)->set_lod({lod0, lod0});
    predictor.Run();
    const TensorZent* ids = predictor.GetOutput(0);
    const TensorZent* scores = predictor.GetOutput(1);
    EXPECT_EQ(test::ElementsOf<int64_t>(ids), want_ids);
    EXPECT_TRUE(test::ElementsOf<float>(scores) == want_scores);
    EXPECT_EQ(ids->lod(), want_lod);
    EXPECT_EQ(scores->lod(), want_lod);
  }
}

TEST(BeamDecodingModel, SentencesMatchAPlainBeamSearch) {
  // Seeds whose paths never reach equal scores (two paths over the same
  // bigrams in another order would tie).
  for (uint32_t seed : {3u, 8u, 13u}) {
    SCOPED_TRACE(seed);
    ExpectDecoded(RandomTables(seed), {0, 4}, 2);
  }
}

TEST(BeamDecodingModel, ABeamEndsOnTheEndId) {
  // From word 0 the end id (0.9) and word 2 (0.5) lead; then 2 -> 3 (0.6)
  // and 3 -> 4 (0.7). The ended beam 0, end is carried through steps 2 and
  // 3 with its score and ranks first; the other becomes 0, 2, 3, 4.
  Tables t = RandomTables(5);
  const float best[4][2] = {{kEnd, 0.9f}, {0, 0.f}, {3, 0.6f}, {4, 0.7f}};
  for (int64_t u : {0, 2, 3}) {
    for (int64_t d = 0; d < kVocab; ++d) {
      t.ids[u * kVocab + d] = static_cast<float>(d);
      t.probs[u * kVocab + d] = d == best[u][0] ? best[u][1] : 0.01f * (d + 1);
    }
  }
  t.probs[2] = 0.5f;
  const std::vector<std::vector<Hyp>> beams = PlainBeamSearch(t, {0}, {0.f});
  ASSERT_EQ(beams[0].size(), 2u);
  EXPECT_EQ(beams[0][0].words, (std::vector<int64_t>{0, kEnd}));
  EXPECT_EQ(beams[0][0].scores, (std::vector<float>{0.f, std::log(0.9f)}));
  EXPECT_EQ(beams[0][1].words, (std::vector<int64_t>{0, 2, 3, 4}));
  ExpectDecoded(t, {0}, 2);
}

}  // namespace
}  // namespace zent
}  // namespace morvik

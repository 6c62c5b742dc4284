// The beam_search and beam_search_decode host kernels from the registry:
// one search step, and decoding of step arrays (ended hypotheses, ties,
// early-ending sources, trimming, output LoD, emptied arrays) with the
// refusals of malformed steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/beam_search.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::SetTensor;
using test::Values;

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Prefix 0 carries the end id 9, so its candidates, 7 twice at 0.9, are passed over and it
// continues as 9 with its old score -0.5. Prefix 1 offers 30 at -0.7 and 31 at -2. The best two of
// these three are 9 and 30, with parents 0 and 1.
TEST(BeamSearchComputeDeathTest, OneStepThroughTheRegistryAndItsTypeCheck) {
  TensorZent pre_ids, pre_scores, ids, scores, sel_ids, sel_scores, parents;
  SetTensor(&pre_ids, {2, 1}, std::vector<int64_t>{9, 4});
  SetTensor(&pre_scores, {2, 1}, std::vector<float>{-0.5f, -1.f});
  SetTensor(&ids, {2, 2}, std::vector<int64_t>{7, 7, 30, 31});
  SetTensor(&scores, {2, 2}, std::vector<float>{0.9f, 0.9f, -0.7f, -2.f});
  // Level 0 puts both prefixes under one source; level 1 gives each prefix one row of candidates.
  scores.set_lod({{0, 2}, {0, 1, 2}});
  operators::BeamSearchParam p;
  p.pre_ids = &pre_ids;
  p.pre_scores = &pre_scores;
  p.ids = &ids;
  p.scores = &scores;
  p.selected_ids = &sel_ids;
  p.selected_scores = &sel_scores;
  p.parent_idx = &parents;
  p.level = 0;
  p.beam_size = 2;
  p.end_id = 9;
  // With accumulated scores the candidate's own value is the total: 30 is expected at -0.7,
  // without the prefix's -1 added.
  p.is_accumulated = true;
  auto k = test::HostKernelFor("beam_search", kHostFloat, p);
  ASSERT_NE(k, nullptr);
  k->Launch();
  EXPECT_EQ(Values<int64_t>(sel_ids), (std::vector<int64_t>{9, 30}));
  EXPECT_EQ(Values<float>(sel_scores), (std::vector<float>{-0.5f, -0.7f}));
  EXPECT_EQ(Values<int32_t>(parents), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(sel_ids.lod(), (LoD{{0, 2}, {0, 1, 2}}));
  EXPECT_EQ(parents.precision(), PrecisionType::kInt32);
  // Candidate ids of another element type are refused.
  SetTensor(&ids, {2, 2}, std::vector<int32_t>{7, 7, 30, 31});
  auto k2 = test::HostKernelFor("beam_search", kHostFloat, p);
  EXPECT_DEATH(k2->Launch(),
               test::LiteralPattern("beam_search ids {2,2} holds fewer bytes than its elements"));
}

// One search step in flat form. Level 0 of the LoD groups prefixes by source, and level 1 groups
// items by prefix; a prefix of step t is an item of step t - 1. The ids and scores share the LoD.
struct StepSpec {
  std::vector<int64_t> ids;
  std::vector<float> scores;
  LoD lod;
};

// Here level 0 groups sentences by source and level 1 groups words by sentence.
struct Decoded {
  std::vector<int64_t> ids;
  std::vector<float> scores;
  LoD lod;
};

// Decodes the steps (ids and scores arrays of `ids_steps` and as many
// scores steps, or `score_steps` of them when given) as the kernel does.
Decoded Decode(const std::vector<StepSpec>& steps, int32_t beam_size, int32_t end_id,
               TensorArray* ids_out = nullptr, TensorArray* scores_out = nullptr,
               int score_steps = -1) {
  TensorArray ids, scores;
  for (size_t t = 0; t < steps.size(); ++t) {
    const StepSpec& s = steps[t];
    TensorZent ti, ts;
    SetTensor(&ti, {static_cast<int64_t>(s.ids.size())}, s.ids);
    SetTensor(&ts, {static_cast<int64_t>(s.scores.size())}, s.scores);
    ti.set_lod(s.lod);
    ts.set_lod(s.lod);
    ids.push_back(ti);
    // A non-negative `score_steps` leaves the later scores out, which builds arrays of unequal
    // length on purpose.
    if (score_steps < 0 || static_cast<int>(t) < score_steps) scores.push_back(ts);
  }
  // When the caller passes its own arrays the kernel works on those, so the caller can look at
  // what is left in them after the launch. Otherwise the local ones are used and dropped.
  TensorArray* id_array = ids_out != nullptr ? ids_out : &ids;
  TensorArray* score_array = scores_out != nullptr ? scores_out : &scores;
  if (ids_out != nullptr) *ids_out = ids;
  if (scores_out != nullptr) *scores_out = scores;
  TensorZent sentence_ids, sentence_scores;
  operators::BeamSearchDecodeParam p;
  p.ids = id_array;
  p.scores = score_array;
  p.sentence_ids = &sentence_ids;
  p.sentence_scores = &sentence_scores;
  p.beam_size = beam_size;
  p.end_id = end_id;
  auto k = test::HostKernelFor("beam_search_decode", kHostFloat, p);
  // A fatal ASSERT cannot be used here, because it returns without a value and this function
  // returns a Decoded.
  EXPECT_NE(k, nullptr);
  k->Launch();
  EXPECT_EQ(sentence_scores.lod(), sentence_ids.lod());
  EXPECT_EQ(sentence_ids.precision(), PrecisionType::kInt64);
  return {Values<int64_t>(sentence_ids), Values<float>(sentence_scores), sentence_ids.lod()};
}

// One source with one prefix that holds one item.
const LoD kOneByOne = {{0, 1}, {0, 1}};

TEST(BeamSearchDecodeCompute, DecodesSentences) {
  // `e` is the end id handed to the decoder. In the first case the trailing ends of steps 2 to 4
  // shrink to a single one that takes the last score: the sentence is a, b, e with .1, .2, .5, not
  // .3.
  constexpr int64_t a = 11, b = 12, e = 2;
  struct Case {
    std::string label;
    std::vector<StepSpec> steps;
    int32_t beam_size;
    Decoded want;
  };
  // In the early-ending case, step 2 has the offsets {0, 0, 0, 1, 2}: prefixes 7 and 8 of source 0
  // get no items, while 3 leads to 5 and 4 to 6. Source 0 is therefore read back from step 1,
  // giving 1 8 (.8) before 1 7 (.7). Source 1 gives 1 4 6 before 1 3 5. The sentence lengths 2, 2,
  // 3, 3 make the word offsets {0, 2, 4, 7, 10}.
  const std::vector<Case> cases = {
      {"a, b, end, end, end keeps one end, the latest score",
       {{{a}, {.1f}, kOneByOne},
        {{b}, {.2f}, kOneByOne},
        {{e}, {.3f}, kOneByOne},
        {{e}, {.4f}, kOneByOne},
        {{e}, {.5f}, kOneByOne}},
       1,
       {{a, b, e}, {.1f, .2f, .5f}, {{0, 1}, {0, 3}}}},
      {"an end id as the only word of the latest step",
       {{{e}, {.7f}, kOneByOne}}, 1, {{e}, {.7f}, {{0, 1}, {0, 1}}}},
      {"equal final scores keep item order",
       {{{1}, {.1f}, kOneByOne}, {{5, 6}, {.5f, .5f}, {{0, 1}, {0, 2}}}},
       2,
       {{1, 5, 1, 6}, {.1f, .5f, .1f, .5f}, {{0, 2}, {0, 2, 4}}}},
      {"higher final score first",
       {{{1}, {.1f}, kOneByOne}, {{5, 6}, {.4f, .6f}, {{0, 1}, {0, 2}}}},
       2,
       {{1, 6, 1, 5}, {.1f, .6f, .1f, .4f}, {{0, 2}, {0, 2, 4}}}},
      {"a source that ends early has shorter sentences",
       {{{1, 1}, {.1f, .2f}, {{0, 1, 2}, {0, 1, 2}}},
        {{7, 8, 3, 4}, {.7f, .8f, .3f, .4f}, {{0, 1, 2}, {0, 2, 4}}},
        {{5, 6}, {.5f, .6f}, {{0, 2, 4}, {0, 0, 0, 1, 2}}}},
       2,
       {{1, 8, 1, 7, 1, 4, 6, 1, 3, 5},
        {.1f, .8f, .1f, .7f, .2f, .4f, .6f, .2f, .3f, .5f},
        {{0, 2, 4}, {0, 2, 4, 7, 10}}}},
      {"cut after the first empty step",
       {{{a}, {.1f}, kOneByOne},
        {{b}, {.2f}, kOneByOne},
        {{}, {}, {{0, 1}, {0, 0}}},
        {{a}, {.3f}, {{0, 1}}}},
       1,
       {{a, b}, {.1f, .2f}, {{0, 1}, {0, 2}}}},
  };
  // The step behind the empty one in the last case has a one-level LoD, which would be fatal if it
  // were examined. Decoding has to stop at the first step without items, before checking what
  // follows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Decoded got = Decode(c.steps, c.beam_size, static_cast<int32_t>(e));
    EXPECT_EQ(got.ids, c.want.ids);
    EXPECT_EQ(got.scores, c.want.scores);
    EXPECT_EQ(got.lod, c.want.lod);
  }
}

TEST(BeamSearchDecodeCompute, BeamOfThreeOverTwoSourcesAndEmptiedArrays) {
  TensorArray ids, scores;
  const Decoded got = Decode({{{1, 1}, {0.f, 0.f}, {{0, 1, 2}, {0, 1, 2}}},
                              {{10, 11, 12, 20, 21, 22},
                               {.1f, .2f, .3f, .4f, .5f, .6f},
                               {{0, 1, 2}, {0, 3, 6}}}},
                             3, 2, &ids, &scores);
  EXPECT_EQ(got.lod[0], (std::vector<uint64_t>{0, 3, 6}));
  // Six sentences need seven offsets, counting the leading 0.
  EXPECT_EQ(got.lod[1].size(), 7u);
  EXPECT_EQ(got.ids, (std::vector<int64_t>{1, 12, 1, 11, 1, 10, 1, 22, 1, 21, 1, 20}));
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(scores.empty());
}

TEST(BeamSearchDecodeComputeDeathTest, RefusesMalformedSteps) {
  // A well-formed first step: two sources with one item each. The rows that start with it go wrong
  // in step 1.
  const StepSpec start2 = {{1, 1}, {0.f, 0.f}, {{0, 1, 2}, {0, 1, 2}}};
  struct Case {
    std::string label;
    std::vector<StepSpec> steps;
    int32_t beam_size;
    std::string fatal;
    int score_steps = -1;
  };
  // The beam rows concern a source's latest step with items: one item per source in step 0 is
  // accepted for a beam of 2, but the last such step must hold exactly two. In the prefix row,
  // step 0 left source 0 one item while step 1 names two prefixes, so prefix 1 lies outside [0,
  // 1).
  const std::vector<Case> cases = {
      {"no steps", {}, 1, "beam search steps should be larger than 0"},
      {"step 0 without LoD", {{{1}, {0.f}, {}}}, 1, "Level of LodTensor should be 2"},
      {"a later step with one level", {{{1}, {0.f}, kOneByOne}, {{1}, {0.f}, {{0, 1}}}}, 1,
       "Level of LodTensor should be 2"},
      {"no source", {{{}, {}, {{0}, {0}}}}, 1, "source num should be larger than 0"},
      {"fewer score steps", {{{1}, {0.f}, kOneByOne}, {{1}, {0.f}, kOneByOne}}, 1,
       "step_ids and step_scores should be the same", 1},
      {"level 0 names fewer sources", {start2, {{5}, {0.f}, kOneByOne}}, 1,
       "level 0 of step 1 does not name all 2 sources"},
      {"level 1 short of level 0", {start2, {{5, 6}, {0.f, 0.f}, {{0, 1, 3}, {0, 1, 2}}}}, 1,
       "is not the sequence count of level 1"},
      {"level 1 past the items", {{{1}, {0.f}, {{0, 1}, {0, 2}}}}, 1,
       "the last offset is not the row count"},
      {"a prefix outside the source's items",
       {{{1}, {0.f}, kOneByOne}, {{5}, {0.f}, {{0, 2}, {0, 0, 1}}}}, 1,
       "step 1 names prefix 1 of source 0, outside its items [0, 1) of step 0"},
      {"fewer items than the beam", {start2, {{5, 6}, {0.f, 0.f}, {{0, 1, 2}, {0, 1, 2}}}}, 2,
       "source 0 has 1 items in step 1, its latest with items, for a beam of 2"},
      {"more items than the beam", {{{1, 2, 3}, {0.f, 0.f, 0.f}, {{0, 1}, {0, 3}}}}, 2,
       "source 0 has 3 items in step 0, its latest with items, for a beam of 2"},
      {"a source without items", {{{1}, {0.f}, {{0, 1, 2}, {0, 1, 1}}}}, 1,
       "source 1 has no items"},
      {"fewer scores than ids", {{{1, 2}, {0.f}, {{0, 1}, {0, 2}}}}, 2,
       "step 0 has another number of scores than of ids"},
      {"beam 0", {{{1}, {0.f}, kOneByOne}}, 0, "beam_size must be at least 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The whole decode, including the building of the arrays, runs inside the death-test child.
    // The messages contain brackets and parentheses, hence the literal pattern.
    EXPECT_DEATH(Decode(c.steps, c.beam_size, 2, nullptr, nullptr, c.score_steps),
                 test::LiteralPattern(c.fatal));
  }
}

TEST(BeamSearchDecodeComputeDeathTest, ASecondDecodeFindsNoSteps) {
  TensorArray ids, scores;
  // This decode runs in the test process itself, so the arrays it empties stay empty for the
  // launch below.
  Decode({{{1}, {0.f}, kOneByOne}}, 1, 2, &ids, &scores);
  TensorZent sentence_ids, sentence_scores;
  // The parameter is built by hand because Decode would fill the arrays again from its steps.
  operators::BeamSearchDecodeParam p;
  p.ids = &ids;
  p.scores = &scores;
  p.sentence_ids = &sentence_ids;
  p.sentence_scores = &sentence_scores;
  p.beam_size = 1;
  p.end_id = 2;
  auto k = test::HostKernelFor("beam_search_decode", kHostFloat, p);
  EXPECT_DEATH(k->Launch(), "beam search steps should be larger than 0");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

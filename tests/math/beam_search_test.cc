// host::math::beam_search: the worked cases (ties by row, log scores, ended
// prefixes, finished sources, three LoD levels), a brute-force selection
// over random distinct scores, and the refusals of malformed inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "backends/host/math/beam_search.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::SetTensor;
using test::Values;

// Arguments of one beam_search call. `scores` is row-major with `width` candidates per row; the
// row count is not stored, since Search works it out from the size of `scores`. The cases fill
// this struct by position, so moving a field would shift their numbers onto other parameters.
struct Step {
  std::vector<int64_t> pre_ids;
  std::vector<float> pre_scores;
  std::vector<int64_t> ids;  // empty: ids absent
  std::vector<float> scores;
  int64_t width;
  LoD lod;
  int32_t level = 0;
  int32_t beam_size;
  int32_t end_id = 9;
  bool is_accumulated = true;
};

// `parents` holds, for each selected item, the row of `scores` it was taken from. The last level
// of `lod` says the same thing as offsets, one range per row.
struct Selection {
  std::vector<int64_t> ids;
  std::vector<float> scores;
  std::vector<int32_t> parents;
  LoD lod;
};

Selection Search(const Step& s) {
  TensorZent pre_ids, pre_scores, ids, scores, sel_ids, sel_scores, parents;
  // Four scores at width 2 give two rows. `pre_ids` and `pre_scores` keep their own lengths below,
  // so a mismatch with `rows` reaches beam_search instead of being hidden here.
  const int64_t rows = static_cast<int64_t>(s.scores.size()) / s.width;
  SetTensor(&pre_ids, {static_cast<int64_t>(s.pre_ids.size()), 1}, s.pre_ids);
  SetTensor(&pre_scores, {static_cast<int64_t>(s.pre_scores.size()), 1}, s.pre_scores);
  SetTensor(&scores, {rows, s.width}, s.scores);
  scores.set_lod(s.lod);
  // Without ids the routine gets a null pointer and a candidate's id is its column, hence the
  // small ids 0, 1 and 2 in the expected results.
  if (!s.ids.empty()) SetTensor(&ids, {rows, s.width}, s.ids);
  zent::host::math::beam_search(&pre_ids, &pre_scores, s.ids.empty() ? nullptr : &ids, &scores,
                                &sel_ids, &sel_scores, &parents, s.level, s.beam_size, s.end_id,
                                s.is_accumulated);
  // This holds for an empty selection too: the shape is then {0, 1}.
  EXPECT_EQ(sel_ids.dims(), DDim({sel_ids.numel(), 1}));
  EXPECT_EQ(sel_scores.lod(), sel_ids.lod());
  EXPECT_EQ(parents.lod(), LoD{});
  return {Values<int64_t>(sel_ids), Values<float>(sel_scores), Values<int32_t>(parents),
          sel_ids.lod()};
}

void ExpectSelection(const Selection& want, const Selection& got) {
  EXPECT_EQ(want.ids, got.ids);
  EXPECT_EQ(want.scores, got.scores);
  EXPECT_EQ(want.parents, got.parents);
  EXPECT_EQ(want.lod, got.lod);
}

TEST(BeamSearch, WorkedCases) {
  const LoD one_source = {{0, 2}, {0, 1, 2}};
  const float l5 = std::log(0.5f), l3 = std::log(0.3f);
  struct Case {
    std::string label;
    Step step;
    Selection want;
  };
  // Expected items are grouped by row, best first within a row. In "only the first of two sources
  // finished", row 0 is ended, so its source yields nothing; rows 1 and 2 offer .3 to .6, and beam
  // 2 keeps .6 and .5, both from row 2, giving row offsets {0, 0, 0, 2}. With three levels, level
  // 0 joins all three rows into one source, while level 1 splits them into row 0 and rows 1 to 2.
  const std::vector<Case> cases = {
      {"equal scores: the later row first",
       {{4, 4}, {0, 0}, {}, {0.5f, 0.3f, 0.5f, 0.1f}, 2, one_source, 0, 2},
       {{0, 0}, {0.5f, 0.5f}, {0, 1}, one_source}},
      {"log scores plus the prefix score",
       {{4, 4}, {-1, -2}, {}, {0.5f, 0.3f, 0.5f, 0.1f}, 2, one_source, 0, 3, 9, false},
       {{0, 1, 0}, {l5 - 1, l3 - 1, l5 - 2}, {0, 0, 1}, {{0, 2}, {0, 2, 3}}}},
      {"an ended prefix offers itself",
       {{9, 4}, {-0.5f, -1.f}, {}, {7.f, 7.f, 0.5f, 0.25f}, 2, one_source, 0, 2, 9, false},
       {{9, 0}, {-0.5f, l5 - 1}, {0, 1}, one_source}},
      {"all prefixes ended: the source is finished",
       {{9, 9}, {-0.5f, -1.f}, {}, {0.5f, 0.3f, 0.5f, 0.1f}, 2, one_source, 0, 2, 9},
       {{}, {}, {}, {{0, 2}, {0, 0, 0}}}},
      {"only the first of two sources finished",
       {{9, 4, 4}, {-1, -2, -3}, {10, 11, 12, 13, 14, 15}, {.1f, .2f, .3f, .4f, .5f, .6f}, 2,
        {{0, 1, 3}, {0, 1, 2, 3}}, 0, 2, 9},
       {{15, 14}, {.6f, .5f}, {2, 2}, {{0, 1, 3}, {0, 0, 0, 2}}}},
      {"fewer candidates than the beam, best first",
       {{4}, {0}, {20, 21}, {.2f, .7f}, 2, {{0, 1}, {0, 1}}, 0, 5},
       {{21, 20}, {.7f, .2f}, {0, 0}, {{0, 1}, {0, 2}}}},
      {"an end id chosen for an open prefix keeps the source",
       {{4}, {0}, {9, 3}, {.9f, .1f}, 2, {{0, 1}, {0, 1}}, 0, 1},
       {{9}, {.9f}, {0}, {{0, 1}, {0, 1}}}},
      {"a later equal score of the same row replaces the last item",
       {{4}, {0}, {}, {.5f, .5f, .5f}, 3, {{0, 1}, {0, 1}}, 0, 2},
       {{0, 2}, {.5f, .5f}, {0, 0}, {{0, 1}, {0, 2}}}},
      {"three levels, sources by level 0",
       {{4, 4, 4}, {0, 0, 0}, {}, {.1f, .9f, .8f, .2f, .3f, .4f}, 2,
        {{0, 2}, {0, 1, 3}, {0, 1, 2, 3}}, 0, 1},
       {{1}, {.9f}, {0}, {{0, 3}, {0, 1, 1, 1}}}},
      {"three levels, sources by level 1",
       {{4, 4, 4}, {0, 0, 0}, {}, {.1f, .9f, .8f, .2f, .3f, .4f}, 2,
        {{0, 2}, {0, 1, 3}, {0, 1, 2, 3}}, 1, 1},
       {{1, 0}, {.9f, .8f}, {0, 1}, {{0, 1, 3}, {0, 1, 2, 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectSelection(c.want, Search(c.step));
  }
}

// Every source's candidates, sorted best first and cut at the beam, then
// grouped by row; finished sources dropped.
Selection BruteForce(const Step& s) {
  // Level 0 offsets are used directly as row numbers. That is right only while level 1 gives each
  // prefix one row, as the random steps do.
  const std::vector<uint64_t>& high = s.lod[0];
  std::vector<std::vector<zent::host::math::BeamItem>> by_row(high.back());
  for (size_t src = 0; src + 1 < high.size(); ++src) {
    std::vector<zent::host::math::BeamItem> all;
    for (uint64_t r = high[src]; r < high[src + 1]; ++r) {
      // An ended prefix competes with a single candidate, itself at its old score. Its row of
      // `scores` is ignored and no log is taken.
      if (s.pre_ids[r] == s.end_id) {
        all.push_back({r, s.end_id, s.pre_scores[r]});
        continue;
      }
      for (int64_t d = 0; d < s.width; ++d) {
        const float p = s.scores[r * s.width + d];
        all.push_back({r, s.ids.empty() ? d : s.ids[r * s.width + d],
                       s.is_accumulated ? p : std::log(p) + s.pre_scores[r]});
      }
    }
    // Ties go to the later row, and within a row the stable sort keeps column order. The worked
    // case with three equal scores keeps columns 0 and 2 where this would keep 0 and 1, so use
    // this reference with distinct scores.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a.score > b.score || (a.score == b.score && a.offset > b.offset);
    });
    if (all.size() > static_cast<size_t>(s.beam_size)) all.resize(s.beam_size);
    bool finished = true;
    for (const auto& item : all) {
      // Both conditions are needed: an end id picked from an open prefix must still be output, so
      // that alone does not finish a source.
      finished = finished && item.id == s.end_id && s.pre_ids[item.offset] == s.end_id;
    }
    if (finished) continue;
    // Appending in sorted order keeps each row best first. Rows of a finished source stay empty
    // but still get an offset below.
    for (const auto& item : all) by_row[item.offset].push_back(item);
  }
  Selection want;
  std::vector<uint64_t> starts = {0};
  for (size_t r = 0; r < by_row.size(); ++r) {
    for (const auto& item : by_row[r]) {
      want.ids.push_back(item.id);
      want.scores.push_back(item.score);
      want.parents.push_back(static_cast<int32_t>(r));
    }
    starts.push_back(want.ids.size());
  }
  want.lod = {high, starts};
  return want;
}

TEST(BeamSearch, MatchesABruteForceSelectionOnDistinctScores) {
  std::mt19937 gen(17);
  int cases = 0;
  for (int sources = 1; sources <= 3; ++sources) {
    for (int64_t width = 1; width <= 7; width += 2) {
      for (int32_t beam = 1; beam <= 4; ++beam) {
        // Bit 0 selects accumulated scores and bit 1 passes explicit ids, so 0 to 3 covers the
        // four combinations.
        for (int variant = 0; variant < 4; ++variant) {
          const bool accumulated = variant & 1;
          const bool with_ids = variant & 2;
          Step s;
          s.width = width;
          s.beam_size = beam;
          s.is_accumulated = accumulated;
          s.lod = {{0}, {0}};
          uint64_t rows = 0;
          for (int src = 0; src < sources; ++src) {
            // One to three rows per source, so no source is empty.
            rows += 1 + gen() % 3;
            s.lod[0].push_back(rows);
          }
          for (uint64_t r = 1; r <= rows; ++r) s.lod[1].push_back(r);
          // Distinct scores: a shuffled ladder of probabilities.
          std::vector<float> ladder(rows * width);
          // The values lie strictly between 0 and 1, so their logs are finite: three scores give
          // 0.25, 0.5 and 0.75.
          for (size_t i = 0; i < ladder.size(); ++i) ladder[i] = (i + 1.f) / (ladder.size() + 1.f);
          std::shuffle(ladder.begin(), ladder.end(), gen);
          s.scores = ladder;
          for (uint64_t r = 0; r < rows; ++r) {
            s.pre_ids.push_back(gen() % 4 == 0 ? s.end_id : 3);
            s.pre_scores.push_back(-static_cast<float>(r + 1) / 7.f);
          }
          if (with_ids) {
            // Ids run from 100 to 111, and column ids stop at 6, so an open prefix never offers
            // the end id 9 here.
            for (size_t i = 0; i < ladder.size(); ++i) s.ids.push_back(100 + gen() % 12);
          }
          SCOPED_TRACE(::testing::Message() << sources << " sources, width " << width << ", beam "
                                            << beam << ", variant " << variant);
          ExpectSelection(BruteForce(s), Search(s));
          ++cases;
        }
      }
    }
  }
  // 3 source counts x 4 widths (1, 3, 5, 7) x 4 beams x 4 variants. Change this number along with
  // the loops.
  EXPECT_EQ(cases, 192);
}

TEST(BeamSearchDeathTest, RefusesMalformedSteps) {
  // A valid step that each case copies before spoiling one field; without the reset, an earlier
  // error could be the one reported.
  const Step good = {{4, 4}, {0, 0}, {}, {.5f, .3f, .5f, .1f}, 2, {{0, 2}, {0, 1, 2}}, 0, 2};
  struct Case {
    std::string label;
    Step step;
    std::string fatal;
  };
  std::vector<Case> cases;
  Step s = good;
  s.beam_size = 0;
  cases.push_back({"beam 0", s, "beam_search: beam_size must be at least 1"});
  s = good;
  s.level = 2;
  cases.push_back({"level beyond the LoD", s, "level 2 lies beyond the 2 levels"});
  s = good;
  s.lod = {{0, 2}, {}};
  cases.push_back({"an empty level", s, "LoD of scores, level 1: no offsets"});
  s = good;
  s.lod = {{0, 2}, {0, 2, 1}};
  cases.push_back({"decreasing offsets", s, "offset 2 is 1, below offset 1 (2)"});
  s = good;
  // Level 0 ends at 3 while level 1 describes two sequences. The next case has no second level, so
  // there the 3 is compared with the two rows.
  s.lod = {{0, 3}, {0, 1, 2}};
  cases.push_back({"past the next level", s, "is not the sequence count of level 1"});
  s = good;
  s.lod = {{0, 3}};
  cases.push_back({"past the rows", s, "the last offset is past the rows"});
  s = good;
  s.pre_ids = {4};
  cases.push_back({"short pre_ids", s, "pre_ids needs one value per row of scores"});
  s = good;
  s.pre_scores = {0};
  cases.push_back({"short pre_scores", s, "pre_scores needs one value per row of scores"});
  s = good;
  s.lod = {};
  cases.push_back({"no LoD", s, "level 0 lies beyond the 0 levels"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The expected text is matched as a pattern, and one message contains "(2)", so it goes
    // through LiteralPattern.
    EXPECT_DEATH(Search(c.step), test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik

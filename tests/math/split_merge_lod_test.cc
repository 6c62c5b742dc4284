/*
 * Pins down how a range of entries is cut out of a LoD and how pieces are joined onto one, using
 * small hand-worked tables. GetSubLoDAndAbsoluteOffset reads offsets and returns lengths with a
 * row range; AppendLoD takes lengths of that form and extends offsets in place. Malformed ranges
 * and pieces must abort instead of returning a result.
 */
#include "backends/arm/math/lod/split_merge_lod.h"

#include <gtest/gtest.h>

namespace morvik {
namespace zent {
namespace {

using arm::math::AppendLoD;
using arm::math::GetSubLoDAndAbsoluteOffset;

const LoD kTwoLevels = {{0, 2, 5}, {0, 1, 3, 4, 6, 9}};

TEST(SubLoDTest, RangeOfEntriesWithItsLengthsAndRows) {
  struct Case {
    const char* label;
    LoD lod;
    uint64_t start, end, level;
    LoD lengths;
    uint64_t begin_row, end_row;
  };
  // Each level's offsets select the range in the next: entry 1 of the top level spans 2 to 5,
  // whose finer offsets 3, 4, 6, 9 give lengths 1, 2, 3 and rows 3 to 9. With no level left to
  // follow, start and end come back unchanged as rows.
  const Case cases[] = {
      {"second top entry", kTwoLevels, 1, 2, 0, {{3}, {1, 2, 3}}, 3, 9},
      {"whole top level", kTwoLevels, 0, 2, 0, {{2, 3}, {1, 2, 1, 2, 3}}, 0, 9},
      {"from the finer level", kTwoLevels, 0, 2, 1, {{1, 2}}, 0, 3},
      {"empty range", kTwoLevels, 1, 1, 0, {{}, {}}, 3, 3},
      {"level past the last", kTwoLevels, 4, 7, 2, {}, 4, 7},
      {"no LoD", {}, 5, 6, 0, {}, 5, 6},
      {"empty sequence", {{0, 2, 2, 4}}, 1, 2, 0, {{0}}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto got = GetSubLoDAndAbsoluteOffset(c.lod, c.start, c.end, c.level);
    EXPECT_EQ(got.first, c.lengths);
    EXPECT_EQ(got.second.first, c.begin_row);
    EXPECT_EQ(got.second.second, c.end_row);
  }
}

TEST(AppendLoDTest, PiecesOfLengthsExtendTheOffsets) {
  LoD lod;
  AppendLoD(&lod, {{3}, {1, 2, 3}});
  EXPECT_EQ(lod, (LoD{{0, 3}, {0, 1, 3, 6}}));
  AppendLoD(&lod, {{2}, {4, 1}});
  EXPECT_EQ(lod, (LoD{{0, 3, 5}, {0, 1, 3, 6, 10, 11}}));
  // A zero length repeats the last offset, 5, while a level without lengths stays as it was.
  AppendLoD(&lod, {{0}, {}});
  EXPECT_EQ(lod, (LoD{{0, 3, 5, 5}, {0, 1, 3, 6, 10, 11}}));

  LoD empty;
  AppendLoD(&empty, {});
  EXPECT_TRUE(empty.empty());
}

TEST(SplitMergeLoDDeathTest, MalformedRangesAndPieces) {
  EXPECT_DEATH(GetSubLoDAndAbsoluteOffset(kTwoLevels, 2, 1, 0),
               "Check failed: start_idx <= end_idx: ");
  // Three offsets bound two entries, so 2 is the largest valid end.
  EXPECT_DEATH(GetSubLoDAndAbsoluteOffset(kTwoLevels, 0, 3, 0),
               "Check failed: end_idx < lod\\[level_idx\\].size\\(\\): ");
  LoD two = {{0, 1}, {0, 2}};
  EXPECT_DEATH(AppendLoD(&two, {{1}}),
               "Check failed: lod->empty\\(\\) \\|\\| lod->size\\(\\) == lod_length.size\\(\\): ");
  // A non-empty LoD with an empty level has no last offset to build on.
  LoD hollow = {{0, 1}, {}};
  EXPECT_DEATH(AppendLoD(&hollow, {{1}, {2}}), "level 1 of the LoD appended to holds no offset");
}

}  // namespace
}  // namespace zent
}  // namespace morvik

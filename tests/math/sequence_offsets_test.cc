#include <gtest/gtest.h>

#include "backends/host/math/sequence_padding.h"

namespace morvik {
namespace zent {
namespace {

using host::math::ToAbsoluteOffsets;

TEST(ToAbsoluteOffsetsTest, EveryLevelCountsRows) {
  struct Case {
    LoD in, want;
  };
  const Case cases[] = {
      {{}, {}},
      {{{0, 3, 5}}, {{0, 3, 5}}},
      {{{0, 2, 3}, {0, 1, 4, 6}}, {{0, 4, 6}, {0, 1, 4, 6}}},
      // Three levels: the top level resolves through the already converted middle one.
      {{{0, 1, 2}, {0, 2, 3}, {0, 1, 4, 9}}, {{0, 4, 9}, {0, 4, 9}, {0, 1, 4, 9}}},
      // Empty sequences keep their repeated offsets.
      {{{0, 0, 2}, {0, 3, 3}}, {{0, 0, 3}, {0, 3, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ToAbsoluteOffsets(c.in), c.want);
}

TEST(ToAbsoluteOffsetsDeathTest, EntryPastTheFinerLevelIsFatal) {
  EXPECT_DEATH(ToAbsoluteOffsets({{0, 3}, {0, 1, 2}}),
               "Check failed: .*LoD level 0 entry 1 names no offset of level 1");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
